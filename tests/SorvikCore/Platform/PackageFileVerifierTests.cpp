/*
 * Feeds handwritten dpkg database text to the parsers, then runs the verifier over a temporary
 * directory that acts as the system root. VerifiedRoot writes the database parts that give special
 * treatment to some paths: a conffile, a diversion, a documentation exclusion and a linked /bin.
 * The test adds packages and installed files to that root before calling verify. Problems are
 * compared as whole records, so kind, path, package, reason and order all count.
 */
#include "SorvikCore/Platform/DpkgDatabase.h"
#include "SorvikCore/Platform/PackageFileVerifier.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using PackageFileVerifier::Problem;
using PackageFileVerifier::ProblemKind;

}  // namespace

namespace PackageFileVerifier {
// GoogleTest finds this through argument-dependent lookup when it prints a failed comparison, so
// it has to stay in the namespace that declares Problem; in the unnamed namespace it would not be
// found.
void PrintTo(const Problem& problem, std::ostream* out) {
  *out << static_cast<int>(problem.kind) << " " << problem.path << " (" << problem.package << ") " << problem.reason;
}
}  // namespace PackageFileVerifier

namespace {

// MD5 sums of the contents the fixtures use.
constexpr const char* originalSum = "919c8b643b7133116b02fc0d9bb7df3f";  // "original"
constexpr const char* otherSum = "795f3202b17cb6bc3d4b771d8c6c9eaf";     // "other"

TEST(DpkgDatabaseTest, ParsesTheDatabaseFiles) {
  // Both accepted paths come out absolute, whether written bare or with "./", and the space in "a
  // b" stays part of the name. The "xyz" line is dropped without ending the parse, since the
  // record after it is still expected.
  EXPECT_EQ(DpkgDatabase::parseChecksums(std::string(originalSum) + "  usr/bin/a b\n" + "xyz  usr/bin/bad\n" +
                                         otherSum + "  ./etc/x\n"),
            (std::vector<DpkgDatabase::ChecksumRecord>{{originalSum, "/usr/bin/a b"}, {otherSum, "/etc/x"}}));
  // Records are groups of three lines, so "/dangling", which has no target or package after it,
  // yields nothing. The ":" is kept as it stands in the package field.
  EXPECT_EQ(DpkgDatabase::parseDiversions("/usr/bin/a\n/usr/bin/a.real\nwrapper\n/b\n/b.local\n:\n/dangling\n"),
            (std::vector<DpkgDatabase::Diversion>{{"/usr/bin/a", "/usr/bin/a.real", "wrapper"},
                                                  {"/b", "/b.local", ":"}}));
  // The list ends at the next field: the indented line under Description looks like a conffile
  // entry but does not count. An entry marked obsolete is still included, without its sum or
  // marker.
  EXPECT_EQ(DpkgDatabase::parseConffiles("Package: a\nConffiles:\n /etc/a.conf 0123 \n /etc/old 4567 obsolete\n"
                                         "Description: x\n /etc/not-a-conffile\n"),
            (std::set<std::string>{"/etc/a.conf", "/etc/old"}));
  DpkgDatabase::PathFilter filter;
  DpkgDatabase::addPathFilters("# docs\npath-exclude=/usr/share/doc/*\npath-include /usr/share/doc/*/copyright\n",
                               filter);
  EXPECT_TRUE(filter.excludes("/usr/share/doc/bash/README"));
  EXPECT_FALSE(filter.excludes("/usr/share/doc/bash/copyright"));
  EXPECT_FALSE(filter.excludes("/usr/bin/bash"));
}

TEST(DpkgDatabaseTest, AListFileReadInPiecesGivesWhatItsWholeTextGives) {
  const TemporaryFolder folder;
  // Lines across the pieces' boundaries, one longer than a piece, blank and
  // relative lines, no line break at the end.
  std::string text = "/.\n\n/usr\nrelative\n";
  for (int index = 0; text.size() < 200'000; ++index) {
    text += "/usr/share/doc/package-" + std::to_string(index) + "/changelog.Debian.gz\n";
  }
  text += "/" + std::string(70'000, 'x') + "\n/usr/bin/last";
  folder.writeFile("tools.list", text);

  std::vector<std::string> inPieces;
  EXPECT_TRUE(DpkgDatabase::forEachListedPathInFile((folder.path() / "tools.list").string(),
                                                    [&](std::string_view path) { inPieces.emplace_back(path); }));
  // The whole-text parser serves as the reference here; the next check pins one literal value, so
  // a final line lost by both readers would still be noticed.
  EXPECT_EQ(inPieces, DpkgDatabase::parseFileList(text));
  EXPECT_EQ(inPieces.back(), "/usr/bin/last");
  EXPECT_FALSE(DpkgDatabase::forEachListedPathInFile((folder.path() / "missing.list").string(),
                                                     [](std::string_view) {}));
}

// A root holding a package database and its files.
class VerifiedRoot {
 public:
  VerifiedRoot() {
    std::filesystem::create_directories(folder_ / "usr/bin");
    std::filesystem::create_symlink("/usr/bin", folder_ / "bin");  // absolute: resolved inside the root
    folder_.writeFile("var/lib/dpkg/status", "Package: tools\nConffiles:\n /etc/tools.conf abc\n\n");
    folder_.writeFile("var/lib/dpkg/diversions", "/usr/bin/diverted\n/usr/bin/diverted.distrib\nwrapper\n");
    folder_.writeFile("etc/dpkg/dpkg.cfg.d/excludes", "path-exclude=/usr/share/doc/*\n");
  }

  // Writes the file list and the sums from the same pairs. Paths must be absolute: the sums file
  // drops the first character, so "/usr/bin/intact" is written there as "usr/bin/intact".
  void package(const std::string& name, const std::vector<std::pair<std::string, std::string>>& sums) const {
    std::string list;
    std::string text;
    for (const auto& [path, sum] : sums) {
      list += path + "\n";
      text += sum + "  " + path.substr(1) + "\n";
    }
    folder_.writeFile("var/lib/dpkg/info/" + name + ".list", list);
    folder_.writeFile("var/lib/dpkg/info/" + name + ".md5sums", text);
  }
  void file(std::string_view relative, std::string_view contents) const { folder_.writeFile(relative, contents); }
  std::string root() const { return folder_.path().string(); }

 private:
  TemporaryFolder folder_;
};

TEST(PackageFileVerifierTest, FindsWhatDebsumsFinds) {
  VerifiedRoot root;
  // Only "changed" and "gone" may be reported. README is never written but falls under the
  // exclusion, tools.conf differs but is a conffile, and through-link is listed under /bin while
  // its file is written to usr/bin, reached through the link.
  root.package("tools", {{"/usr/bin/intact", originalSum},
                         {"/usr/bin/changed", originalSum},
                         {"/usr/bin/gone", originalSum},
                         {"/usr/share/doc/tools/README", originalSum},
                         {"/etc/tools.conf", originalSum},
                         {"/bin/through-link", originalSum},
                         {"/usr/bin/diverted", originalSum},
                         {"/usr/bin/shared", originalSum}});
  root.package("newer", {{"/usr/bin/shared", otherSum}});
  root.file("usr/bin/intact", "original");
  root.file("usr/bin/changed", "other");
  root.file("etc/tools.conf", "edited by the administrator");
  root.file("usr/bin/through-link", "original");
  // Another package's file occupies the diverted path. The contents belonging to tools lie under
  // the .distrib name, and those are what must match its sum.
  root.file("usr/bin/diverted", "the wrapper's own");
  root.file("usr/bin/diverted.distrib", "original");
  // This matches the sum in newer but not the one in tools, and no problem is expected for either
  // package.
  root.file("usr/bin/shared", "other");

  const PackageFileVerifier::Summary summary = PackageFileVerifier::verify(root.root(), {}, 2);
  // In package order, then in the order of the package's sums.
  EXPECT_EQ(summary.problems, (std::vector<Problem>{{ProblemKind::changed, "/usr/bin/changed", "tools", ""},
                                                   {ProblemKind::missing, "/usr/bin/gone", "tools", ""}}));
  // The two packages list nine sums between them, so not every listed sum adds to this count.
  EXPECT_EQ(summary.filesChecked, 8);

  // Naming a package narrows the run to it: the two problems of tools disappear and a single sum
  // is counted.
  const PackageFileVerifier::Summary onlyNewer = PackageFileVerifier::verify(root.root(), {"newer"}, 1);
  EXPECT_TRUE(onlyNewer.problems.empty());
  EXPECT_EQ(onlyNewer.filesChecked, 1);
}

}  // namespace
}  // namespace sorvik
