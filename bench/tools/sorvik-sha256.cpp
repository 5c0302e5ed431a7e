// sorvik-sha256 FILE...: prints "<digest>  <file>" per file, as sha256sum
// does, using the kit's checksum, so that the two can be timed side by side.

#include "VornKit/Utilities/VornChecksum.h"

#include <cstdio>
#include <system_error>

int main(int argc, char** argv) {
  int status = 0;
  for (int index = 1; index < argc; ++index) {
    try {
      const std::string digest = vorn::VornChecksum::sha256(argv[index]);
      std::printf("%s  %s\n", digest.c_str(), argv[index]);
    } catch (const std::system_error& error) {
      std::fprintf(stderr, "sorvik-sha256: %s: %s\n", argv[index], error.what());
      status = 1;
    }
  }
  return status;
}
