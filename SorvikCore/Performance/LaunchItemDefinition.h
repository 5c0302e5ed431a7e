#pragma once
// What a launchd property list says about the job it defines: its label, the
// program it starts and when. Read from the list's bytes (XML or binary),
// guarded as every property list of the system is (PropertyList). Pure.

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct LaunchItemDefinition {
  std::optional<std::string> label;  // "Label" when it is a text
  std::string executablePath;        // "Program", else the first of "ProgramArguments"; may be empty
  bool runAtLoad = false;            // "RunAtLoad" when it is a boolean
  bool keepAlive = false;            // "KeepAlive" as a boolean, or true for launchd's dictionary of conditions
  bool disabled = false;             // "Disabled" when it is a boolean

  // Nothing when the bytes are no well-formed property list within limits
  // or its top level is not a dictionary.
  static std::optional<LaunchItemDefinition> parse(std::string_view bytes);
};

}  // namespace sorvik
