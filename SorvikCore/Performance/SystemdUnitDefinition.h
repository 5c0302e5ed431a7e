#pragma once
// What a systemd service unit file says about the program it runs: the
// program of its first "ExecStart=" (after the last empty assignment, which
// resets the list), whether its [Install] section lets it be started at
// login or boot, and whether systemd restarts it. Drop-in files are not
// read. Pure.

#include <string>
#include <string_view>

namespace sorvik {

struct SystemdUnitDefinition {
  // Without systemd's "@-:+!" prefixes and quotes; behind env, the program
  // env starts; may be empty.
  std::string executablePath;
  bool hasInstallTarget = false;  // "WantedBy=", "RequiredBy=" or "UpheldBy=" in [Install]
  bool restarts = false;          // "Restart=" of [Service] set to anything but "no"

  static SystemdUnitDefinition parse(std::string_view contents);
};

}  // namespace sorvik
