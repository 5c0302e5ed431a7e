// sorvik-shred [--mode singleZero|dod3Pass|gutmann7Pass] FILE...: the secure
// shredder as a command-line tool (see the description below).

#include "SorvikCore/Safety/SecureFileShredder.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "ToolArguments.h"

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-shred",
    .usage = "[--mode singleZero|dod3Pass|gutmann7Pass] [--] FILE...",
    .description =
        "Overwrites and removes the given items with the secure shredder (three passes unless --mode says\n"
        "otherwise), as the benchmark scripts time it against coreutils' `shred -u`. Each item that is\n"
        "left in place, or that names nothing, is named on standard error with the reason. Exits 1 when\n"
        "an item was left in place or named nothing, 2 on a usage error. Put \"--\" before a file whose\n"
        "name begins with \"-\".\n",
    .options = {{"--mode", ToolValue::choice, {"singleZero", "dod3Pass", "gutmann7Pass"}}},
    .minimumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const sorvik::ShredPassMode mode = *sorvik::shredPassModeFromRawValue(arguments.text("--mode", "dod3Pass"));
  // Command-line paths may be relative; the shredder takes absolute ones.
  std::vector<std::string> items;
  for (const std::string& item : arguments.operands()) {
    items.push_back(std::filesystem::absolute(item).string());
  }
  const sorvik::SecureFileShredder shredder(vorn::homeDirectory().string());
  const sorvik::ShredOutcome outcome = shredder.shred(items, mode, false);
  for (const sorvik::CleanupFailure& failure : outcome.failures) {
    arguments.report(failure.url, failure.reason);
  }
  // An item that was not there is named too: on the command line a path
  // given that names nothing is a mistake of the caller's.
  for (const std::string& gone : outcome.alreadyGone) {
    arguments.report(gone, std::strerror(ENOENT));
  }
  return outcome.failures.empty() && outcome.alreadyGone.empty() ? 0 : 1;
}
