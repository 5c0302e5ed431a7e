#pragma once
// What the kit needs to know of the running application: its name ("Sorvik"),
// which names its settings, data and log folders under the suite's "Velmora"
// folders, and its resources folder. The application sets the name first
// thing in main(); until then it is the name of the running executable.

#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

std::string applicationName();
void setApplicationName(std::string name);

// The application's resources folder: "Resources" beside the executable, else
// "../share/<application name in lower case>" of an installed program; nothing
// when neither exists.
std::optional<std::filesystem::path> applicationResourcesDirectory();

}  // namespace vorn
