#pragma once
// Reads launch items out of the files that hold them. Each reader takes the
// file's standardised path and its bytes and never fails: a file that is
// not of its kind gives nothing. `home` decides the user-scope flag. Bare
// command names (no "/") are looked for in the standard program folders
// (and, for the user's own items, ~/.local/bin), as systemd and the session
// would; a name found nowhere stays as it is. Pure apart from that lookup;
// safe from any thread.

#include "SorvikCore/Protection/LaunchItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::LaunchItemReader {

// A launchd property list: "Label" (else the file name), "Program",
// "ProgramArguments" (only when every element is a text).
std::optional<LaunchItem> propertyList(const std::string& path, std::string_view bytes, const std::string& home);

// A systemd unit: the commands of its [Service] section (ExecStart and the
// other Exec keys, in file order), without their "-@:+!" prefixes.
std::optional<LaunchItem> systemdUnit(const std::string& path, std::string_view text, const std::string& home);

// An XDG autostart entry: Exec= of its [Desktop Entry] group, with the
// field codes ("%u", "%F") taken out.
std::optional<LaunchItem> autostartEntry(const std::string& path, std::string_view text, const std::string& home);

// A crontab: one item per command line (schedules and variables skipped),
// labelled "crontab:" and the line number.
std::vector<LaunchItem> crontab(const std::string& path, std::string_view text, const std::string& home);

// A shell start-up file: one item per line that runs `exec` or `eval`
// (comments skipped), labelled with the file name, ":" and the line number.
std::vector<LaunchItem> shellStartupFile(const std::string& path, std::string_view text, const std::string& home);

// The words of a command as a shell or systemd splits them: blanks
// separate, single and double quotes group, a backslash escapes.
std::vector<std::string> splitCommand(std::string_view command);

}  // namespace sorvik::LaunchItemReader
