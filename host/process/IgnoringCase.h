#pragma once
// Names compared as a user means them, whatever the case of their ASCII letters: a key typed in a
// script, a GL renderer's name. (A DOS file name has a rule of its own: machine::SameDosName.)
#include <string_view>

namespace virdanix::host::process {

bool SameIgnoringCase(std::string_view a, std::string_view b);

// Whether `word` stands anywhere in `text`.
bool ContainsIgnoringCase(std::string_view text, std::string_view word);

}  // namespace virdanix::host::process
