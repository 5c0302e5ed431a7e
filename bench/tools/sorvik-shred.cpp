// sorvik-shred [--mode singleZero|dod3Pass|gutmann7Pass] FILE...
//
// Overwrites and removes the given items with the secure shredder, as the
// benchmark scripts time it against coreutils' `shred -u`.

#include "SorvikCore/Safety/SecureFileShredder.h"
#include "VornKit/Platform/XdgDirectories.h"

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  sorvik::ShredPassMode mode = sorvik::ShredPassMode::dod3Pass;
  std::vector<std::string> items;
  for (int index = 1; index < argc; ++index) {
    if (std::strcmp(argv[index], "--mode") == 0 && index + 1 < argc) {
      const auto parsed = sorvik::shredPassModeFromRawValue(argv[++index]);
      if (!parsed) {
        std::fprintf(stderr, "unknown mode %s\n", argv[index]);
        return 2;
      }
      mode = *parsed;
    } else {
      // Command-line paths may be relative; the shredder takes absolute ones.
      items.push_back(std::filesystem::absolute(argv[index]).string());
    }
  }
  const sorvik::SecureFileShredder shredder(vorn::homeDirectory().string());
  const sorvik::ShredOutcome outcome = shredder.shred(items, mode, false);
  for (const sorvik::CleanupFailure& failure : outcome.failures) {
    std::fprintf(stderr, "%s: %s\n", failure.url.c_str(), failure.reason.c_str());
  }
  return outcome.failures.empty() ? 0 : 1;
}
