// sorvik-verify [--root DIR] [--concurrency N] [PACKAGE...]
//
// Verifies every file of the installed Debian packages (or of the named
// ones) below DIR (default "/") against the MD5 sums the packages recorded,
// as `debsums -s` does, and prints one line per problem in debsums' words:
// "changed file PATH (from PACKAGE package)", "missing file PATH (from
// PACKAGE package)", "can't check PACKAGE file PATH (REASON)". A summary
// "files=… bytes=… changed=… missing=… unreadable=… seconds=…" goes to
// standard error. Exits 2 when a problem was found, like debsums.

#include "SorvikCore/Platform/PackageFileVerifier.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::string root = "/";
  int concurrency = 0;
  std::vector<std::string> packages;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--root" && index + 1 < argc) {
      root = argv[++index];
    } else if (argument == "--concurrency" && index + 1 < argc) {
      concurrency = std::atoi(argv[++index]);
    } else if (argument.starts_with("--")) {
      std::fprintf(stderr, "usage: sorvik-verify [--root DIR] [--concurrency N] [PACKAGE...]\n");
      return 64;
    } else {
      packages.push_back(argument);
    }
  }
  const std::string shownRoot = root == "/" ? "" : root;

  const auto start = std::chrono::steady_clock::now();
  const sorvik::PackageFileVerifier::Summary summary = sorvik::PackageFileVerifier::verify(root, packages, concurrency);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int64_t counts[3] = {0, 0, 0};
  for (const sorvik::PackageFileVerifier::Problem& problem : summary.problems) {
    ++counts[static_cast<int>(problem.kind)];
    const std::string path = shownRoot + problem.path;
    switch (problem.kind) {
      case sorvik::PackageFileVerifier::ProblemKind::changed:
        std::printf("changed file %s (from %s package)\n", path.c_str(), problem.package.c_str());
        break;
      case sorvik::PackageFileVerifier::ProblemKind::missing:
        std::printf("missing file %s (from %s package)\n", path.c_str(), problem.package.c_str());
        break;
      case sorvik::PackageFileVerifier::ProblemKind::unreadable:
        std::printf("can't check %s file %s (%s)\n", problem.package.c_str(), path.c_str(), problem.reason.c_str());
        break;
    }
  }
  std::fprintf(stderr, "files=%lld bytes=%lld changed=%lld missing=%lld unreadable=%lld seconds=%.3f\n",
               static_cast<long long>(summary.filesChecked), static_cast<long long>(summary.bytesRead),
               static_cast<long long>(counts[0]), static_cast<long long>(counts[1]),
               static_cast<long long>(counts[2]), seconds);
  return summary.problems.empty() ? 0 : 2;
}
