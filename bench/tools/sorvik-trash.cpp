// sorvik-trash FILE...
//
// Moves the given items into the freedesktop.org Trash through the safe Trash
// executor (guard, measuring, .trashinfo, no-replace rename), as the
// benchmark scripts time it against `gio trash`. The home Trash follows
// $XDG_DATA_HOME, so the scripts point it into their work folder.

#include "SorvikCore/Safety/SafeTrashExecutor.h"
#include "VornKit/Platform/XdgDirectories.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Command-line paths may be relative; the executor takes absolute ones.
  std::vector<std::string> items;
  for (int index = 1; index < argc; ++index) {
    items.push_back(std::filesystem::absolute(argv[index]).string());
  }
  const sorvik::SafeTrashExecutor executor(vorn::homeDirectory().string());
  const sorvik::CleanupOutcome outcome = executor.trashItems(items);
  for (const sorvik::CleanupFailure& failure : outcome.failures) {
    std::fprintf(stderr, "%s: %s\n", failure.url.c_str(), failure.reason.c_str());
  }
  return outcome.failures.empty() ? 0 : 1;
}
