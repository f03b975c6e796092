#!/bin/sh
# The page's tests as ctest runs them: skipped (exit 77) with the reason when what they need is missing.
# Usage: page_tests.sh SITE VIRDANIX CONTENT
site=$1
for need in /usr/bin/chromium /usr/bin/chromedriver; do
  [ -x "$need" ] || { echo "skipped: $need is not installed (scripts/deps.sh installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import selenium, PIL' 2>/dev/null ||
  { echo "skipped: Debian's python3-selenium and python3-pil are not installed (scripts/deps.sh installs them)"; exit 77; }
[ -f "$site/index.html" ] || { echo "skipped: no page in $site; scripts/web.sh builds it"; exit 77; }
exec /usr/bin/python3 "$(dirname "$0")/test_page.py" --site "$site" --virdanix "$2" --content "$3"
