// sorvik-verify [--root DIR] [--concurrency N] [PACKAGE...]: the package-file
// verification as a command-line tool (see the description below).

#include "SorvikCore/Platform/PackageFileVerifier.h"
#include "ToolArguments.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using sorvik::tools::ToolValue;

// Passes the root and the package names to the verifier, times that one call, and then goes
// through the returned problems, printing and counting each by kind. Problem lines go to standard
// output and the totals to standard error, so the former can be compared with the output of
// debsums. The status separates a root that cannot be listed from a check that found problems.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-verify",
    .usage = "[--root DIR] [--concurrency N] [PACKAGE...]",
    .description =
        "Verifies every file of the installed Debian packages (or of the named ones) below DIR (default\n"
        "\"/\") against the MD5 sums the packages recorded, as `debsums -s` does, and prints one line per\n"
        "problem in debsums' words: \"changed file PATH (from PACKAGE package)\", \"missing file PATH\n"
        "(from PACKAGE package)\", \"can't check PACKAGE file PATH (REASON)\". A summary\n"
        "\"files=… bytes=… changed=… missing=… unreadable=… seconds=…\" goes to standard error. Exits 2\n"
        "when a problem was found, like debsums, 1 when DIR cannot be listed, 64 on a usage error.\n",
    .options = {{"--root", ToolValue::text}, {"--concurrency", ToolValue::amount}},
    .usageStatus = 64,  // 2 tells that problems were found, as debsums's does
};

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const std::string root = arguments.text("--root", "/");
  const auto concurrency = static_cast<int>(arguments.integer("--concurrency", 0));
  const std::vector<std::string>& packages = arguments.operands();
  if (!arguments.checkFolder(root)) {
    return 1;
  }
  // Used only for display, while the verifier gets the root as given. Problem paths are joined on
  // without a separator, so "/" must become empty: "/usr/bin/env" then prints as it is instead of
  // as "//usr/bin/env", and below "/mnt/sys" it prints as "/mnt/sys/usr/bin/env".
  const std::string shownRoot = root == "/" ? "" : root;

  const auto start = std::chrono::steady_clock::now();
  const sorvik::PackageFileVerifier::Summary summary = sorvik::PackageFileVerifier::verify(root, packages, concurrency);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Indexed by the numeric value of the problem kind, and the summary reads 0 as changed, 1 as
  // missing and 2 as unreadable, so the enumerators must keep that order. A further kind needs a
  // larger array, its own case below and a field in the summary.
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
  // Unreadable files count as problems too, so a single one is enough for status 2.
  return summary.problems.empty() ? 0 : 2;
}
