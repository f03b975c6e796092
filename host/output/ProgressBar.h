#pragma once
// The bar of a progress line on a terminal, as every program draws it.
#include <cstddef>
#include <string>

namespace virdanix::host::output {

// "[#######-----------]": `width` cells between the brackets, filled for `fraction` (0 to 1) of them.
std::string ProgressBar(double fraction, size_t width);

}  // namespace virdanix::host::output
