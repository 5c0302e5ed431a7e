#pragma once
// The application identifiers that the junk rules speak of, for the names
// Linux gives the same programs: a process's command name or executable
// name, and the folder name an application keeps its cache under
// ("google-chrome" and "chrome" are both com.google.chrome). Stateless;
// safe from any thread.

#include <optional>
#include <string_view>

namespace sorvik::LinuxProgramAliases {

// The lower-cased identifier for a lower-cased program or cache folder name,
// or nothing for a name the table does not know.
std::optional<std::string_view> bundleIdentifier(std::string_view lowercasedName);

}  // namespace sorvik::LinuxProgramAliases
