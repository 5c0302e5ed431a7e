// sorvik-sha256 FILE...: the kit's checksum beside sha256sum (see the
// description below).

#include "VornKit/Utilities/VornChecksum.h"
#include "ToolArguments.h"

#include <cstdio>
#include <exception>
#include <string>
#include <system_error>

namespace {

// Hashes the operands one after another in the order given and prints each digest as soon as it is
// known. A failure is caught per file, so it sets the final status without stopping the loop.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-sha256",
    .usage = "FILE...",
    .description =
        "Prints \"<digest>  <file>\" per file, as sha256sum does, using the kit's checksum, so that the two\n"
        "can be timed side by side. A file that cannot be read is named on standard error with the reason;\n"
        "the others are still printed. Exits 1 when a file could not be read, 2 on a usage error.\n",
    .minimumOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  int status = 0;
  for (const std::string& file : arguments.operands()) {
    // The system_error handler has to come first, as that type derives from std::exception and the
    // general handler would take it. Its code gives the bare reason, without the extra text what()
    // may carry.
    try {
      const std::string digest = vorn::VornChecksum::sha256(file);
      std::printf("%s  %s\n", digest.c_str(), file.c_str());
    } catch (const std::system_error& error) {
      arguments.report(file, error.code().message());
      status = 1;
    } catch (const std::exception& error) {
      arguments.report(file, error.what());
      status = 1;
    }
  }
  // Buffered lines may fail only when written, for example on a full disk, so success is claimed
  // only after this flush.
  if (std::fflush(stdout) != 0) {
    std::perror("sorvik-sha256: standard output");
    return 1;
  }
  return status;
}
