// sorvik-shred [--mode singleZero|dod3Pass|gutmann7Pass] FILE...: the secure
// shredder as a command-line tool (see the description below).

#include "SorvikCore/Safety/SecureFileShredder.h"
#include "VornKit/Platform/XdgDirectories.h"
#include "ToolArguments.h"

#include <cstdio>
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
        "left in place is named on standard error with the reason. Exits 1 when an item was left in\n"
        "place, 2 on a usage error. Put \"--\" before a file whose name begins with \"-\".\n",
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
  return outcome.failures.empty() ? 0 : 1;
}
