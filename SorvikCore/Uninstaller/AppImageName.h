#pragma once
// What an AppImage's file name says about it. AppImages carry their desktop
// entry inside their compressed image, so without mounting it the name is
// the file's: "Tool-1.4.2-x86_64.AppImage" is Tool, version 1.4.2. Pure.

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct AppImageName {
  std::string name;
  std::optional<std::string> version;

  // Whether the file name ends in ".AppImage" (any letter case).
  static bool isAppImageFileName(std::string_view fileName);

  // The name without ".AppImage"; parts after "-" or "_" that name a
  // processor or the system ("x86_64", "amd64", "linux") are dropped from the
  // end, and the first later part that begins with a digit (or "v" and a
  // digit) is the version, which ends the name.
  static AppImageName parse(std::string_view fileName);
};

}  // namespace sorvik
