#pragma once
// Random names for files a process makes beside others in a shared folder
// (a write's temporary file, a file taken aside): letters and digits from
// fresh kernel bytes for every name. Safe from any thread.

#include <cstddef>
#include <string>

namespace vorn {

// `length` characters of "a" to "z" and "0" to "9".
std::string randomNameSuffix(size_t length);

}  // namespace vorn
