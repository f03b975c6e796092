#!/usr/bin/env python3
"""Makes the built page into one HTML file that a browser opens from file://, where a page may fetch
nothing: the style and the scripts go inside it, and the program (the WebAssembly, with the data
files in it) goes in as base64 in a script element that page.js reads.

  host/web/page/one_file.py SITE_FOLDER OUT.html
"""
import base64
import os
import pathlib
import sys
import tempfile


def inline(page, tag, replacement):
    if page.count(tag) != 1:
        raise SystemExit(f'one_file.py: index.html should hold {tag!r} once, and holds it {page.count(tag)} times')
    return page.replace(tag, replacement)


def script(text, name):
    # An inline script ends at the first "</script" in it, wherever that stands.
    if '</script' in text.lower():
        raise SystemExit(f'one_file.py: {name} holds "</script", which would end its inline script')
    return f'<script>\n{text}\n</script>'


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.strip())
    site, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    try:
        page = (site / 'index.html').read_text()
        style = (site / 'page.css').read_text()
        page_js = (site / 'page.js').read_text()
        program_js = (site / 'virdanix.js').read_text()
        program = base64.b64encode((site / 'virdanix.wasm').read_bytes()).decode('ascii')
    except OSError as error:
        raise SystemExit(f'one_file.py: {error}')
    page = inline(page, '<link rel="stylesheet" href="page.css">', f'<style>\n{style}</style>')
    page = inline(page, '<script src="page.js"></script>',
                  f'<script id="virdanix-wasm" type="application/octet-stream">{program}</script>\n'
                  + script(page_js, 'page.js'))
    page = inline(page, '<script src="virdanix.js" async></script>', script(program_js, 'virdanix.js'))
    # A temporary file of this run's own beside the page (created exclusively, never through a link),
    # put in place complete; a failure removes it and nothing else.
    descriptor, part = tempfile.mkstemp(dir=out.parent, prefix=out.name + '.', suffix='.part')
    try:
        with os.fdopen(descriptor, 'w') as file:
            file.write(page)
        os.chmod(part, 0o644)
        os.replace(part, out)
    except BaseException:
        os.unlink(part)
        raise


if __name__ == '__main__':
    main()
