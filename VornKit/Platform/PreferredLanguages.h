#pragma once
// The user's preferred interface languages, most preferred first, as locale
// tags. Linux keeps them in the environment: LANGUAGE (a colon-separated
// list), then LC_ALL, LC_MESSAGES and LANG. Encodings (".UTF-8") and
// modifiers ("@euro") are stripped; "C" and "POSIX" name no language and are
// left out. Read from the environment on every call.

#include <string>
#include <vector>

namespace vorn {

std::vector<std::string> preferredLanguageTags();

}  // namespace vorn
