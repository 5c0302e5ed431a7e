/*
 * Checks how a file comes by its signature verdict, from the cached front down to the two checks
 * that can stand behind it. The inspector tests put a counting check behind the cache, so a cache
 * hit shows as a call count that did not move. StaticCodeSignatureCheck gets its signatures from a
 * fixture reader, so no signed file is needed. PackageFileCheck and DebianPackageIndex read a
 * small dpkg database built in a temporary root; there a test installs first and overwrites files
 * afterwards, because installing records the sums of the contents it is given. The last test asks
 * the real system's database and skips itself where there is none.
 */
#include "SorvikCore/Protection/CodeSignatureInspector.h"
#include "SorvikCore/Protection/PackageFileCheck.h"
#include "SorvikCore/Protection/StaticCodeSignatureCheck.h"

#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;

// Answers from a table and counts how often it was asked.
class CountingCheck final : public CodeSignatureCheck {
 public:
  // The size is ignored and the call is counted before the lookup, so a path missing from the
  // table still counts as asked. Such a path is reported as unsigned.
  CodeSignatureStatus verdict(const std::string& path, int64_t) const override {
    ++calls;
    const auto found = verdicts.find(path);
    return found == verdicts.end() ? CodeSignatureStatus::unsigned_() : found->second;
  }
  // Tests raise this number by hand to play a check whose underlying data has changed.
  uint64_t generation() const override { return generationNumber; }

  std::map<std::string, CodeSignatureStatus> verdicts;
  uint64_t generationNumber = 0;
  // Mutable because verdict() is const and still has to count.
  mutable std::atomic<int> calls = 0;
};

// The first entry is the access time, the second the modification time, and only the latter takes
// the nanoseconds. The assertion leaves just this helper when it fails; the calling test runs on.
void setModificationSecond(const std::filesystem::path& file, time_t second, long nanoseconds = 0) {
  const timespec times[2] = {{second, 0}, {second, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(CodeSignatureInspectorTest, VerdictsAreCachedByPathSecondAndSize) {
  TemporaryFolder folder;
  const auto tool = folder.writeFile("bin/tool", "#!/bin/sh\n");
  setModificationSecond(tool, 1'700'000'000);
  CountingCheck check;
  // The table is keyed by the absolute path, so the expected verdict comes back only if the
  // inspector hands the check that same spelling.
  check.verdicts.insert_or_assign(tool.string(), CodeSignatureStatus::appleSigned("tools"));
  CodeSignatureCache cache;

  EXPECT_EQ(CodeSignatureInspector::inspect(tool.string(), check, cache), CodeSignatureStatus::appleSigned("tools"));
  // Joining paths keeps the "." as written, so the inspector really gets a second spelling of the
  // same file. The count of 1 below shows that it was answered from the cache.
  EXPECT_EQ(CodeSignatureInspector::inspect((folder / "bin/./tool").string(), check, cache),
            CodeSignatureStatus::appleSigned("tools"));
  EXPECT_EQ(check.calls, 1) << "the standardised path is the key";

  folder.writeFile("bin/tool", "#!/bin/sh\nexit 0\n");  // a new size
  // The old time is put back so that it cannot explain the new call: the size went from 10 to 17
  // bytes while the modification second stayed the same.
  setModificationSecond(tool, 1'700'000'000);
  CodeSignatureInspector::inspect(tool.string(), check, cache);
  EXPECT_EQ(check.calls, 2);

  // The file itself is untouched here. Only the generation moves from 0 to 7, and the verdict
  // stored under the old one must no longer be used.
  check.generationNumber = 7;  // the database behind the check changed
  CodeSignatureInspector::inspect(tool.string(), check, cache);
  EXPECT_EQ(check.calls, 3);

  // The table still lists this path as signed, so a missing file must be noticed before the cache
  // or the check is consulted. The count stays at 3.
  std::filesystem::remove(tool);
  EXPECT_EQ(CodeSignatureInspector::inspect(tool.string(), check, cache), CodeSignatureStatus::missingBinary());
  EXPECT_EQ(check.calls, 3);
}

// A file swapped for another of the same size and modification time, or
// rewritten in place with both put back, is another file: what was said of
// the first is not said of it.
TEST(CodeSignatureInspectorTest, AFileForgedToTheSizeAndTimeOfACheckedOneIsCheckedAgain) {
  TemporaryFolder folder;
  const auto tool = folder.writeFile("bin/tool", "#!/bin/sh\n");
  setModificationSecond(tool, 1'700'000'000);
  CountingCheck check;
  check.verdicts.insert_or_assign(tool.string(), CodeSignatureStatus::appleSigned("tools"));
  CodeSignatureCache cache;
  CodeSignatureInspector::inspect(tool.string(), check, cache);
  ASSERT_EQ(check.calls, 1);

  // One letter differs, so the contents are again 10 bytes long, and the time is set alike. After
  // the rename the path, size and modification time all match the cached file, and only something
  // finer, such as the file's identity, can tell the two apart.
  const auto impostor = folder.writeFile("impostor", "#!/bin/sX\n");
  setModificationSecond(impostor, 1'700'000'000);
  std::filesystem::rename(impostor, tool);
  CodeSignatureInspector::inspect(tool.string(), check, cache);
  EXPECT_EQ(check.calls, 2) << "a file put in its place";

  {
    // Opened without O_TRUNC so that the same inode keeps its length. Offset 8 is the letter after
    // "#!/bin/s", so one byte changes and the file stays 10 bytes long.
    const int file = ::open(tool.c_str(), O_WRONLY);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::pwrite(file, "Y", 1, 8), 1);
    ::close(file);
  }
  // utimensat can set the modification time back, but not the inode's change time, which the
  // kernel moves on with the write and with this very call.
  setModificationSecond(tool, 1'700'000'000);
  CodeSignatureInspector::inspect(tool.string(), check, cache);
  EXPECT_EQ(check.calls, 3) << "rewritten in place, its size and time put back";
}

TEST(CodeSignatureInspectorTest, TheCacheIsEmptiedWhenItHoldsMoreThan1024Verdicts) {
  TemporaryFolder folder;
  CountingCheck check;
  CodeSignatureCache cache;
  // Each file has its own path and so its own entry. The limit is tested before an entry is added:
  // the 1025th file finds 1024 entries, which is not more than 1024, and is simply added.
  for (int index = 0; index < 1025; ++index) {
    CodeSignatureInspector::inspect(folder.writeFile("f" + std::to_string(index), "x").string(), check, cache);
  }
  EXPECT_EQ(cache.size(), 1025u);
  // This call finds 1025 entries, empties the cache and then stores its own verdict, which leaves
  // 1 and not 0.
  CodeSignatureInspector::inspect(folder.writeFile("one-more", "x").string(), check, cache);
  EXPECT_EQ(cache.size(), 1u);
}

// A signature reader answering from parsed fixtures, remembering the flags
// it was asked to validate with.
class FixtureReader final : public StaticCodeReader {
 public:
  bool canOpen(const std::string&) const override { return opens; }
  // The flags are kept for the test to read back; they do not influence the answer.
  int32_t checkValidity(const std::string&, uint32_t flags) const override {
    lastFlags = flags;
    return validity;
  }
  std::optional<StaticCodeSigningInformation> signingInformation(const std::string&) const override {
    return information;
  }

  bool opens = true;
  int32_t validity = 0;
  // Empty means that the signature was readable but yielded no information, which is a case of its
  // own in the table of verdicts.
  std::optional<StaticCodeSigningInformation> information;
  mutable uint32_t lastFlags = 0;
};

TEST(StaticCodeSignatureCheckTest, ValidationFlagsFollowTheFileSize) {
  FixtureReader reader;
  const StaticCodeSignatureCheck check(reader);
  // The limit is inclusive: 16 × 1024 × 1024 = 16'777'216 bytes still gets flags 4, and one byte
  // more gets 6, which is 4 with bit 2 added. The size is the argument given here, so no file of
  // that size has to exist.
  check.verdict("/Applications/A.app/Contents/MacOS/A", 16'777'216);
  EXPECT_EQ(reader.lastFlags, 4u);
  check.verdict("/Applications/A.app/Contents/MacOS/A", 16'777'217);
  EXPECT_EQ(reader.lastFlags, 6u);
}

// The rows follow the order of the decisions. Code that cannot be opened, or validity -67062, is
// unsigned; another non-zero validity is a broken signature carrying that number. Only with
// validity 0 do the details count: the ad-hoc flag first, then the certificate names, and without
// any certificate the result is ad-hoc.
TEST(StaticCodeSignatureCheckTest, VerdictsFromParsedSignatures) {
  using Names = std::vector<std::optional<std::string>>;
  // The identifier and the team have the same type, so swapping them would compile and quietly
  // test something else. Their order here is the one the structure is filled in.
  const auto info = [](std::optional<std::string> identifier, std::optional<std::string> team,
                       std::optional<uint32_t> flags, std::optional<Names> names, bool appleRoot) {
    return StaticCodeSigningInformation{std::move(identifier), std::move(team), flags, std::move(names), appleRoot};
  };
  struct Case {
    const char* label;
    bool opens;
    int32_t validity;
    std::optional<StaticCodeSigningInformation> information;
    CodeSignatureStatus expected;
  };
  // The first name in a list is the leaf, and only it is searched for "Apple": "Software Signing"
  // followed by "Apple Code Signing CA" remains a developer's. An appleSigned verdict takes three
  // things together: Apple in the leaf's name, Apple's root and no team, where an empty team
  // counts as none. That row has no identifier and expects "A", the last part of the path passed
  // below.
  const Case cases[] = {
      {"no static code", false, 0, std::nullopt, CodeSignatureStatus::unsigned_()},
      {"no signature", true, -67062, std::nullopt, CodeSignatureStatus::unsigned_()},
      {"invalid signature", true, -67061, std::nullopt, CodeSignatureStatus::brokenSignature(-67061)},
      {"unreadable information", true, 0, std::nullopt, CodeSignatureStatus::adHocSigned(std::nullopt)},
      {"ad-hoc flag wins over certificates", true, 0,
       info("com.example.a", "TEAM1", 0x2, Names{"Developer ID Application: Example"}, false),
       CodeSignatureStatus::adHocSigned("com.example.a")},
      {"a leaf named without Apple is a developer's", true, 0,
       info("com.apple.ls", std::nullopt, 0, Names{"Software Signing", "Apple Code Signing CA"}, true),
       CodeSignatureStatus::developerSigned("Software Signing", std::nullopt, "com.apple.ls")},
      {"Apple name in the leaf, Apple root", true, 0,
       info(std::nullopt, "", 0, Names{"Apple Mac OS Application Signing"}, true),
       CodeSignatureStatus::appleSigned("A")},
      {"Apple name with a team is a developer", true, 0,
       info("com.example.a", "TEAM1", 0, Names{"Apple Development: someone"}, true),
       CodeSignatureStatus::developerSigned("Apple Development: someone", "TEAM1", "com.example.a")},
      {"Apple name without Apple's root is a developer", true, 0,
       info("com.apple.fake", std::nullopt, 0, Names{"Apple Inc"}, false),
       CodeSignatureStatus::developerSigned("Apple Inc", std::nullopt, "com.apple.fake")},
      {"leaf without a common name", true, 0, info("com.example.a", "T", 0, Names{std::nullopt}, false),
       CodeSignatureStatus::developerSigned("", "T", "com.example.a")},
      {"an Apple identifier alone earns no trust", true, 0, info("com.apple.helper", std::nullopt, 0, Names{}, false),
       CodeSignatureStatus::adHocSigned("com.apple.helper")},
      {"no certificates, no identifier", true, 0, info(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false),
       CodeSignatureStatus::adHocSigned(std::nullopt)},
  };
  for (const Case& test : cases) {
    FixtureReader reader;
    reader.opens = test.opens;
    reader.validity = test.validity;
    reader.information = test.information;
    EXPECT_EQ(StaticCodeSignatureCheck(reader).verdict("/Applications/A.app/Contents/MacOS/A", 1000), test.expected)
        << test.label;
  }
}

// A root folder holding a package database and the files it names.
class PackageRoot {
 public:
  // /bin is a relative link to usr/bin, as on a system with merged folders, so a file can be
  // reached by a path its package never listed. The status text names /etc/tools/hook as a
  // configuration file of "tools".
  PackageRoot() {
    std::filesystem::create_directories(folder_ / "usr/bin");
    std::filesystem::create_symlink("usr/bin", folder_ / "bin");
    folder_.writeFile("var/lib/dpkg/status",
                      "Package: tools\nStatus: install ok installed\nConffiles:\n /etc/tools/hook abc123\n\n");
    folder_.writeFile("var/lib/dpkg/diversions", "");
  }

  std::string root() const { return folder_.path().string(); }
  std::string path(std::string_view relative) const { return (folder_ / relative).string(); }

  // Installs `files` (path → contents) as `package`, recording their sums
  // unless `withSums` is false.
  void install(const std::string& package, const std::map<std::string, std::string>& files, bool withSums = true) {
    // The parent folders head each list, as dpkg writes them. Several packages therefore own the
    // same folders, which the index test relies on.
    std::string list = "/.\n/usr\n/usr/bin\n";
    std::string sums;
    // Paths are given with a leading slash and listed that way, but the sums file names them
    // without it: "/usr/bin/owned" is recorded as "usr/bin/owned". The same cut keeps the file
    // below the temporary root.
    for (const auto& [path, contents] : files) {
      folder_.writeFile(path.substr(1), contents);
      list += path + "\n";
      sums += md5(contents) + "  " + path.substr(1) + "\n";
    }
    folder_.writeFile("var/lib/dpkg/info/" + package + ".list", list);
    // Without sums the file is left out altogether rather than written empty.
    if (withSums) {
      folder_.writeFile("var/lib/dpkg/info/" + package + ".md5sums", sums);
    }
  }

  // Sums come from a fixed table, so the fixture does not depend on an MD5 routine. Contents that
  // are not listed make at() throw; a test with new contents needs a new entry.
  static std::string md5(const std::string& contents) {
    const std::map<std::string, std::string> known{
        {"original", "919c8b643b7133116b02fc0d9bb7df3f"},
        {"other", "795f3202b17cb6bc3d4b771d8c6c9eaf"},
        {"hook", "5a582ef17d6a088d9cb644e4c1ea3cdd"},
    };
    return known.at(contents);
  }

  TemporaryFolder folder_;
};

TEST(PackageFileCheckTest, VerdictsFromThePackageDatabase) {
  PackageRoot root;
  // install() writes a sum for the hook as well. The hook is still expected to be judged as having
  // none, because the status text lists it as a configuration file, which its user may edit.
  root.install("tools", {{"/usr/bin/owned", "original"}, {"/usr/bin/modified", "original"},
                         {"/etc/tools/hook", "hook"}});
  root.install("nosums", {{"/usr/bin/plain", "other"}}, false);
  // Written after the installation, so the recorded sum is still that of "original" and no longer
  // matches.
  root.folder_.writeFile("usr/bin/modified", "other");
  // The contents equal those of a packaged file, but no list names this path: matching contents
  // alone earn nothing.
  root.folder_.writeFile("usr/local/bin/stray", "original");
  std::filesystem::create_symlink("owned", root.path("usr/bin/alias"));

  const PackageFileCheck check(root.root());
  struct Case {
    const char* label;
    std::string path;
    CodeSignatureStatus expected;
  };
  const Case cases[] = {
      {"owned and matching", root.path("usr/bin/owned"), CodeSignatureStatus::appleSigned("tools")},
      {"through the merged /bin", root.path("bin/owned"), CodeSignatureStatus::appleSigned("tools")},
      {"a link judged by its target", root.path("usr/bin/alias"), CodeSignatureStatus::appleSigned("tools")},
      {"owned and modified", root.path("usr/bin/modified"),
       CodeSignatureStatus::brokenSignature(PackageFileCheck::checksumMismatch)},
      {"owned by no package", root.path("usr/local/bin/stray"), CodeSignatureStatus::unsigned_()},
      {"a configuration file carries no sum", root.path("etc/tools/hook"), CodeSignatureStatus::adHocSigned("tools")},
      {"a package without sums", root.path("usr/bin/plain"), CodeSignatureStatus::adHocSigned("nosums")},
      {"outside the root", "/usr/bin/env", CodeSignatureStatus::unsigned_()},
  };
  for (const Case& test : cases) {
    // Every row passes 8, the length of "original", although /usr/bin/plain holds the 5 bytes of
    // "other". The expected verdicts rest on ownership and sums.
    EXPECT_EQ(check.verdict(test.path, 8), test.expected) << test.label;
  }
}

TEST(PackageFileCheckTest, ADivertedFileIsFoundWhereItReallyLies) {
  PackageRoot root;
  root.install("tools", {{"/usr/bin/editor", "original"}});
  root.install("wrapper", {{"/usr/bin/editor.real", "other"}});
  // "wrapper" ships its own /usr/bin/editor and moves tools' one aside.
  root.folder_.writeFile("var/lib/dpkg/diversions", "/usr/bin/editor\n/usr/bin/editor.distrib\nwrapper\n");
  // The sums of "tools" still name usr/bin/editor, not the place the file was moved to. To verify
  // this file the check must follow the diversion back to the old name, while the same name asked
  // for directly has to lead to the sum of "wrapper".
  root.folder_.writeFile("usr/bin/editor.distrib", "original");
  root.folder_.writeFile("var/lib/dpkg/info/wrapper.list", "/usr/bin/editor.real\n/usr/bin/editor\n");
  root.folder_.writeFile("var/lib/dpkg/info/wrapper.md5sums", PackageRoot::md5("other") +
                                                                  "  usr/bin/editor.real\n" +
                                                                  PackageRoot::md5("other") + "  usr/bin/editor\n");
  root.folder_.writeFile("usr/bin/editor", "other");

  const PackageFileCheck check(root.root());
  EXPECT_EQ(check.verdict(root.path("usr/bin/editor"), 5), CodeSignatureStatus::appleSigned("wrapper"));
  EXPECT_EQ(check.verdict(root.path("usr/bin/editor.distrib"), 8), CodeSignatureStatus::appleSigned("tools"));
}

TEST(PackageFileCheckTest, TheIndexIsReadAgainOnlyWhenTheDatabaseChanges) {
  PackageRoot root;
  root.install("tools", {{"/usr/bin/owned", "original"}});
  const PackageFileCheck check(root.root());
  // Holding the pointer lets the test tell a reused index from one read again with equal contents.
  const auto first = check.index();
  EXPECT_EQ(check.index(), first);
  EXPECT_EQ(check.verdict(root.path("usr/bin/later"), 5), CodeSignatureStatus::unsigned_());

  const uint64_t before = check.generation();
  // dpkg writes a new list into the info folder, which changes the folder.
  std::filesystem::remove(root.path("var/lib/dpkg/info/tools.list"));
  root.install("tools", {{"/usr/bin/owned", "original"}, {"/usr/bin/later", "other"}});
  // The access time is left alone. The folder's modification time is set explicitly because the
  // rewrite may fall so close to the first read that the clock shows no difference.
  timespec times[2] = {{0, UTIME_OMIT}, {1'800'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, root.path("var/lib/dpkg/info").c_str(), times, 0), 0);
  EXPECT_NE(check.generation(), before);
  EXPECT_NE(check.index(), first);
  // The same check object gives the new answer, so a caller need not build another after a package
  // is installed.
  EXPECT_EQ(check.verdict(root.path("usr/bin/later"), 5), CodeSignatureStatus::appleSigned("tools"));
}

TEST(DebianPackageIndexTest, OwnersOfATableOfPathsFromSharedFoldersSumsLinksAndADiversion) {
  PackageRoot root;
  root.install("tools", {{"/usr/bin/owned", "original"}, {"/usr/bin/editor", "original"},
                         {"/usr/share/doc/tools/README", "other"}, {"/etc/tools/hook", "hook"}});
  root.install("extra", {{"/usr/bin/owned-too", "other"}, {"/usr/share/doc/extra/README", "other"}}, false);
  root.install("wrapper", {{"/usr/bin/editor.real", "other"}});
  root.folder_.writeFile("var/lib/dpkg/info/wrapper.list", "/.\n/usr\n/usr/bin\n/usr/bin/editor.real\n/usr/bin/editor\n");
  // The sum recorded for the wrapper's editor is that of "hook", different from the "original" of
  // "tools". A lookup that mixes up the two owners of this name then shows a wrong sum.
  root.folder_.writeFile("var/lib/dpkg/info/wrapper.md5sums", PackageRoot::md5("other") + "  usr/bin/editor.real\n" +
                                                                  PackageRoot::md5("hook") + "  usr/bin/editor\n");
  root.folder_.writeFile("var/lib/dpkg/diversions", "/usr/bin/editor\n/usr/bin/editor.distrib\nwrapper\n");
  root.folder_.writeFile("var/lib/dpkg/status", "Package: tools\nStatus: install ok installed\nConffiles:\n"
                                                " /etc/tools/hook abc123\n\nPackage: extra\nStatus: install ok "
                                                "installed\n\nPackage: wrapper\nStatus: install ok installed\n\n");
  const std::shared_ptr<const DebianPackageIndex> index = DebianPackageIndex::read(root.root());
  ASSERT_EQ(index->packageCount(), 3u);

  // Each owner with the sum its package recorded for the file.
  using Owner = std::pair<std::string, std::optional<std::string>>;
  const std::string original = PackageRoot::md5("original");
  const std::string other = PackageRoot::md5("other");
  const std::string hook = PackageRoot::md5("hook");
  // Rows with no owners are near misses: "/usr/bin/own" is the beginning of a listed name and
  // "/usr/bin/owned/more" continues one. Only a complete path may match.
  const struct {
    const char* path;
    std::vector<Owner> owners;
  } cases[] = {
      {"/usr/bin/owned", {{"tools", original}}},
      {"/bin/owned", {{"tools", original}}},  // the merged /bin
      {"/usr/bin/owned-too", {{"extra", std::nullopt}}},
      {"/usr/bin", {{"extra", std::nullopt}, {"tools", std::nullopt}, {"wrapper", std::nullopt}}},
      {"/usr", {{"extra", std::nullopt}, {"tools", std::nullopt}, {"wrapper", std::nullopt}}},
      {"/.", {{"extra", std::nullopt}, {"tools", std::nullopt}, {"wrapper", std::nullopt}}},
      {"/usr/share/doc/tools/README", {{"tools", other}}},
      {"/usr/share/doc/extra/README", {{"extra", std::nullopt}}},
      {"/etc/tools/hook", {{"tools", std::nullopt}}},  // a configuration file: no sum
      {"/usr/bin/editor", {{"wrapper", hook}}},        // the diverting package's own file
      {"/usr/bin/editor.distrib", {{"tools", original}}},
      {"/usr/bin/editor.real", {{"wrapper", other}}},
      {"/usr/bin/own", {}},
      {"/usr/bin/owned/more", {}},
      {"/usr/share/doc/README", {}},
      {"/usr/local/bin/owned", {}},
      {"/", {}},
      {"", {}},
  };
  // The vectors are compared in order. "tools" is installed first, yet "extra" is expected before
  // it, so shared folders list their owners by name.
  for (const auto& test : cases) {
    std::vector<Owner> owners;
    for (const DebianPackageIndex::Owner& owner : index->owners(test.path)) {
      owners.emplace_back(owner.package, index->recordedSum(owner));
    }
    EXPECT_EQ(owners, test.owners) << test.path;
  }
  // "/.", "/usr", "/usr/bin", three in /usr/bin owned by tools, extra and
  // wrapper plus the diverted one, two READMEs, the hook.
  EXPECT_EQ(index->pathCount(), 11u);
}

TEST(PackageFileCheckTest, ThisSystemsOwnToolsAreVerifiedPackages) {
  if (!std::filesystem::exists("/var/lib/dpkg/status")) {
    GTEST_SKIP() << "no package database on this system";
  }
  // Called without a check and a cache, so the inspector's own defaults are used against the real
  // system.
  const CodeSignatureStatus verdict = CodeSignatureInspector::inspect("/usr/bin/env");
  EXPECT_EQ(verdict.kind(), CodeSignatureStatus::Kind::appleSigned) << verdict.summary(vorn::VornLanguage::en);
  EXPECT_EQ(verdict.identifier(), "coreutils");
}

}  // namespace
}  // namespace sorvik
