/*
 * Draws a bracketed text progress bar, filled cells first.
 */
#include "host/output/ProgressBar.h"

#include <algorithm>

namespace virdanix::host::output {

std::string ProgressBar(double fraction, size_t width) {
  // Clamping keeps filled within width: 0.49 of 10 truncates to 4.
  const auto filled = static_cast<size_t>(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(width));
  return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
}

}  // namespace virdanix::host::output
