// sorvik-trash FILE...: the safe Trash executor as a command-line tool (see
// the description below).

#include "SorvikCore/Safety/SafeTrashExecutor.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "ToolArguments.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Makes every operand absolute, hands them all to the executor in a single call, and reports the
// failures it returns. Nothing is printed for items that were moved, so a silent run with status 0
// means no failure was returned.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-trash",
    .usage = "[--] FILE...",
    .description =
        "Moves the given items into the freedesktop.org Trash through the safe Trash executor (guard,\n"
        "measuring, .trashinfo, no-replace rename), as the benchmark scripts time it against `gio trash`.\n"
        "The home Trash follows $XDG_DATA_HOME, so the scripts point it into their work folder. Each item\n"
        "that is left in place is named on standard error with the reason. Exits 1 when an item was left\n"
        "in place, 2 on a usage error. Put \"--\" before a file whose name begins with \"-\".\n",
    .minimumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  // Command-line paths may be relative; the executor takes absolute ones.
  std::vector<std::string> items;
  // std::filesystem::absolute puts the current folder before a relative path without following
  // symbolic links, so a link given as operand is passed on as the link, not as its target. With
  // /work as current folder, "a.txt" becomes "/work/a.txt".
  for (const std::string& item : arguments.operands()) {
    items.push_back(std::filesystem::absolute(item).string());
  }
  const sorvik::SafeTrashExecutor executor(vorn::homeDirectory().string());
  const sorvik::CleanupOutcome outcome = executor.trashItems(items);
  for (const sorvik::CleanupFailure& failure : outcome.failures) {
    arguments.report(failure.url, failure.reason);
  }
  return outcome.failures.empty() ? 0 : 1;
}
