/*
 * Exercises a list of ignored paths kept as a JSON array in one file, and the check whether a path
 * lies at or below a listed one. Tests either change the list through a store and inspect the
 * file, or write the file by hand and load it, so both the format and the tolerance to damage are
 * pinned. Reading leaves the file alone. A change that would lose damaged content keeps the
 * original under another name, reports where, and writes a new list from the entries that could be
 * read.
 */
#include "SorvikCore/Safety/IgnoreListStore.h"

#include "VornKit/Platform/XdgDirectories.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/Iso8601.h"

#include "support/AccessControlList.h"
#include "support/ConcurrentWriters.h"
#include "support/TemporaryFolder.h"
#include "support/FileFixtures.h"
#include "support/WorkingFolderScope.h"
#include "SorvikCore/support/IgnoreListFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace sorvik {
namespace {

using sorvik::testing::TemporaryFolder;
using sorvik::testing::contentsOf;
using sorvik::testing::hasShape;
using sorvik::testing::MountedTmpfs;
using sorvik::testing::WriterKind;

// Replacing a file by a new one changes its inode, so an equal number means the list was not
// replaced. A missing file gives 0 from the zeroed struct.
ino_t inodeOf(const std::filesystem::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_ino;
}

// Keeps order and duplicates, so comparing the result also pins the newest-first order and shows
// an entry listed twice.
std::vector<std::string> paths(const std::vector<IgnoredPathEntry>& entries) {
  std::vector<std::string> result;
  for (const auto& entry : entries) {
    result.push_back(entry.path);
  }
  return result;
}

// The members are built in the order they are declared: the folder, the path below it, then the
// store that takes the path. Moving one up would use another before it exists. The folders in the
// path are not made here, so the first add has to create them.
class IgnoreListStoreTest : public ::testing::Test {
 protected:
  TemporaryFolder folder_;
  std::filesystem::path file_ = folder_ / "Velmora/Sorvik/ignore-list.json";
  IgnoreListStore store_{file_};
};

TEST(IgnoreListStoreDefaultTest, LivesInTheApplicationsDataFolder) {
  EXPECT_EQ(IgnoreListStore().fileURL(), vorn::dataHomeDirectory() / "Velmora/Sorvik/ignore-list.json");
}

struct NormalizeCase {
  std::string name;
  std::string path;
  std::string normalized;
  std::string label;
};

class IgnoredPathNormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(IgnoredPathNormalizeTest, NormalisesPathAndLabel) {
  // No label is given, so the entry takes it from the normalized path: "/data/projects/" gives
  // "projects", and the root, which has no last name, gives "/".
  const IgnoredPathEntry entry(GetParam().path, std::nullopt, vorn::Date{});
  EXPECT_EQ(entry.path, GetParam().normalized);
  EXPECT_EQ(entry.id, GetParam().normalized);
  EXPECT_EQ(entry.label, GetParam().label);
}

// Called while the parameter values are built, not in the test body, so the expected texts hold
// only if the working folder is the same at both times.
std::string workingFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer);
}

// None of these paths is created by the test, so "notes/.." has to vanish without a notes folder.
// A tilde is not expanded to the home folder but stays a name below the working folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, IgnoredPathNormalizeTest,
    ::testing::Values(NormalizeCase{"TrailingSlash", "/data/projects/", "/data/projects", "projects"},
                      NormalizeCase{"DotAndDotDot", "/a/./b/../c", "/a/c", "c"},
                      NormalizeCase{"Root", "/", "/", "/"},
                      NormalizeCase{"RedundantSlashes", "//a//b//", "/a/b", "b"},
                      NormalizeCase{"Relative", "notes/../todo.txt", workingFolder() + "/todo.txt", "todo.txt"},
                      NormalizeCase{"TildeIsAName", "~/x", workingFolder() + "/~/x", "x"}),
    [](const ::testing::TestParamInfo<NormalizeCase>& info) { return info.param.name; });

TEST_F(IgnoreListStoreTest, AddingTheSamePathAgainChangesNothing) {
  const auto first = store_.add("/data/projects/");
  ASSERT_TRUE(first.saved());
  ASSERT_EQ(first.value.size(), 1u);
  EXPECT_EQ(first.value[0].path, "/data/projects");
  EXPECT_EQ(first.value[0].label, "projects");
  const ino_t written = inodeOf(file_);

  // Both the slash and the label differ from the first add. The match is made on the normalized
  // path alone, so the label stored first is the one that stays.
  const auto second = store_.add("/data/projects", "Another label");
  EXPECT_TRUE(second.saved());
  EXPECT_EQ(second.value, first.value);
  EXPECT_EQ(inodeOf(file_), written);  // not rewritten
  EXPECT_EQ(store_.loadEntries(), first.value);
}

TEST_F(IgnoreListStoreTest, FileIsAnIndentedNewestFirstArrayWithWholeSecondDates) {
  store_.add("/data/old", std::string("Old things"));
  // Added second, so it has to come out as element 0.
  store_.add("/data/new", std::string(""));
  const std::string text = contentsOf(file_);
  const auto document = nlohmann::json::parse(text);
  ASSERT_TRUE(document.is_array());
  ASSERT_EQ(document.size(), 2u);
  EXPECT_EQ(document[0]["path"], "/data/new");
  EXPECT_EQ(document[0]["label"], "");  // an empty label stays empty
  EXPECT_EQ(document[1]["label"], "Old things");
  for (const auto& element : document) {
    EXPECT_EQ(element.size(), 4u);
    EXPECT_EQ(element["id"], element["path"]);
    // The shape has Z directly after the seconds, so a fraction such as ".250" would not fit.
    EXPECT_TRUE(hasShape(element["addedAt"].get<std::string>(), "9999-99-99T99:99:99Z")) << element["addedAt"];
  }
  // The order of keys is looked up in the raw text, because a parsed nlohmann::json object sorts
  // its keys and would hide the order they were written in.
  EXPECT_LT(text.find("\"addedAt\""), text.find("\"id\""));
  EXPECT_LT(text.find("\"label\""), text.find("\"path\""));
  // A line break followed by two spaces shows the indentation; a compact dump would contain none.
  EXPECT_NE(text.find("\n  "), std::string::npos);
}

TEST_F(IgnoreListStoreTest, RemoveKeepsOrderAndAlwaysRewrites) {
  store_.add("/a");
  store_.add("/b");
  store_.add("/c");
  // The argument is normalized before it is compared, so "/b/" takes out "/b".
  auto removed = store_.remove("/b/");
  ASSERT_TRUE(removed.saved());
  EXPECT_EQ(paths(removed.value), (std::vector<std::string>{"/c", "/a"}));

  const ino_t before = inodeOf(file_);
  // Unlike adding a path that is already listed, removing one that is not still writes the file
  // again, with the same entries in the same order.
  removed = store_.remove("/not-listed");
  EXPECT_EQ(paths(removed.value), (std::vector<std::string>{"/c", "/a"}));
  EXPECT_NE(inodeOf(file_), before);

  EXPECT_TRUE(store_.clearAll().value.empty());
  // Clearing leaves a file with an empty array in it; the file is not deleted.
  EXPECT_EQ(nlohmann::json::parse(contentsOf(file_)), nlohmann::json::array());
  EXPECT_TRUE(store_.loadPathSet().empty());
}

TEST_F(IgnoreListStoreTest, CanonicallyEquivalentSpellingsAreOnePath) {
  // One visible name in two Unicode forms: the composed letter takes two bytes, the letter with
  // its combining accent three. A plain comparison of bytes would see two different folders.
  const std::string composed = "/data/caf\xC3\xA9";     // é
  const std::string decomposed = "/data/cafe\xCC\x81";  // e + combining acute
  store_.add(composed);
  EXPECT_EQ(store_.add(decomposed).value.size(), 1u);
  // The list holds the composed spelling, yet the decomposed one is covered below it and, on the
  // next line, removes it.
  EXPECT_TRUE(IgnoreListStore::isIgnored(decomposed + "/menu.txt", store_.loadPathSet()));
  EXPECT_TRUE(store_.remove(decomposed).value.empty());
}

TEST(IsIgnoredSpellingTest, EitherSpellingOfAMemberCoversChildrenWhoseNamesAreNotUtf8) {
  const std::string composed = "/data/proj\xC3\xA9";     // é
  const std::string decomposed = "/data/proje\xCC\x81";  // e + combining acute
  for (const std::string& member : {composed, decomposed}) {
    for (const std::string& parent : {composed, decomposed}) {
      // The bytes FE and FF never occur in UTF-8, so a path holding them cannot be converted as
      // one piece of Unicode text. The part that names the member must match all the same, in each
      // of the four pairings of member and parent.
      for (const std::string child : {"notes.txt", "\xFF.txt", "sub/\xFE\xFF/x"}) {
        EXPECT_TRUE(IgnoreListStore::isIgnored(parent + "/" + child, {member}))
            << (member == composed ? "composed" : "decomposed") << " member, "
            << (parent == composed ? "composed" : "decomposed") << " parent, child " << ::testing::PrintToString(child);
      }
    }
    // Tolerance for odd bytes must not loosen the match: "proje" without its accent is another
    // folder, and so is a bad byte standing where the member's own name belongs.
    EXPECT_FALSE(IgnoreListStore::isIgnored("/data/proje/\xFF.txt", {member}));
    EXPECT_FALSE(IgnoreListStore::isIgnored("/data/\xFF/notes.txt", {member}));
  }
}

struct IgnoredCase {
  std::string name;
  std::string path;
  bool ignored;
};

class IsIgnoredTest : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IsIgnoredTest, CoversThePathAndEverythingBelowIt) {
  EXPECT_EQ(IgnoreListStore::isIgnored(GetParam().path, {"/data/projects", "/srv/cache"}), GetParam().ignored);
}

// A match has to end at the border of a path component. "/data/projectsOld" begins with the text
// "/data/projects", but no slash follows, so it is not covered. Dots are resolved first, which is
// how "/data/other/../projects/x" comes to lie below the member.
INSTANTIATE_TEST_SUITE_P(Paths, IsIgnoredTest,
                         ::testing::Values(IgnoredCase{"Itself", "/data/projects", true},
                                           IgnoredCase{"ItselfWithSlash", "/data/projects/", true},
                                           IgnoredCase{"Below", "/data/projects/app/notes.md", true},
                                           IgnoredCase{"ThroughDotDot", "/data/other/../projects/x", true},
                                           IgnoredCase{"Lookalike", "/data/projectsOld", false},
                                           IgnoredCase{"Parent", "/data", false},
                                           IgnoredCase{"SecondMember", "/srv/cache/a", true}),
                         [](const ::testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

TEST(IsIgnoredEdgeTest, EmptySetIgnoresNothingAndRootIgnoresEverything) {
  EXPECT_FALSE(IgnoreListStore::isIgnored("/data", {}));
  // The root already ends in a slash, so looking for the member followed by another slash would
  // search for "//" and miss "/data/x".
  EXPECT_TRUE(IgnoreListStore::isIgnored("/data/x", {"/"}));
}

// Entries stand in the file as they were written, by hand or by another
// program; reading never rewrites them, yet every test of the list takes
// them standardised, and the store knows them again by their standard path.
struct WrittenEntryCase {
  std::string name;
  std::string written;  // below the test folder
  bool sameText;        // standardises to the kept folder's own path

  // GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of
  // the struct.
  friend void PrintTo(const WrittenEntryCase& test, std::ostream* stream) { *stream << test.name; }
};

// The parameter comes in through WithParamInterface, because TestWithParam would add a second
// ::testing::Test base beside the one the fixture already has.
class IgnoreListWrittenEntryTest : public IgnoreListStoreTest,
                                   public ::testing::WithParamInterface<WrittenEntryCase> {};

TEST_P(IgnoreListWrittenEntryTest, IsTestedAsWhatItNames) {
  const std::string kept = folder_.makeFolder("data/projects").string();
  folder_.makeFolder("data/projectsOld");
  // "door" leads to the data folder and "projlink" to data/projects. "projlink/../projects"
  // therefore reaches the kept folder only if the link is followed before ".." is applied:
  // data/projects, up to data, down to projects. Taken as text it would name a projects folder
  // directly below the test folder, which does not exist.
  std::filesystem::create_directory_symlink(folder_ / "data", folder_ / "door");
  std::filesystem::create_directory_symlink(kept, folder_ / "projlink");
  const std::string written = folder_.path().string() + "/" + GetParam().written;
  sorvik::testing::writeIgnoreListAsWritten(file_, {written});
  const std::string before = contentsOf(file_);

  const std::set<std::string> listed = store_.loadPathSet();
  EXPECT_EQ(listed, std::set<std::string>{written});  // as written
  // The matcher is built once from the set and then asked repeatedly. It has to agree with the
  // static check on each path below.
  const IgnoredPathMatcher matcher(listed);
  for (const std::string& path : {kept, kept + "/", kept + "/app/notes.md"}) {
    EXPECT_TRUE(IgnoreListStore::isIgnored(path, listed)) << path;
    EXPECT_TRUE(matcher.isIgnored(path)) << path;
  }
  // The sibling exists and shares the beginning of the name, and the parent contains the kept
  // folder; neither may be covered.
  for (const std::string& path : {kept + "Old", folder_.path().string() + "/data"}) {
    EXPECT_FALSE(IgnoreListStore::isIgnored(path, listed)) << path;
    EXPECT_FALSE(matcher.isIgnored(path)) << path;
  }
  EXPECT_EQ(contentsOf(file_), before);  // reading leaves the file as it was

  // Spellings that go through a link protect the same folder but do not standardise to its path as
  // text, so add and remove are not expected to know them as the same entry.
  if (GetParam().sameText) {
    // The entry counts as already listed, so add returns it in its handwritten spelling and does
    // not write the file.
    EXPECT_EQ(paths(store_.add(kept).value), std::vector<std::string>{written});
    EXPECT_EQ(contentsOf(file_), before);
    EXPECT_TRUE(store_.remove(kept).value.empty());
  }
}

// In the DotDotComponent case the folder "missing" is never created, so the dots must be resolved
// without asking the file system for it.
INSTANTIATE_TEST_SUITE_P(
    Spellings, IgnoreListWrittenEntryTest,
    ::testing::Values(WrittenEntryCase{"TrailingSlash", "data/projects/", true},
                      WrittenEntryCase{"DoubledSlash", "data//projects", true},
                      WrittenEntryCase{"DotComponent", "./data/./projects", true},
                      WrittenEntryCase{"DotDotComponent", "data/missing/../projects", true},
                      WrittenEntryCase{"ThroughALinkedFolder", "door/projects", false},
                      WrittenEntryCase{"ALinkToTheKeptFolder", "projlink", false},
                      WrittenEntryCase{"DotDotAfterALink", "projlink/../projects", false}),
    [](const ::testing::TestParamInfo<WrittenEntryCase>& info) { return info.param.name; });

// A list the user shared with one other user through an ACL, its group
// reading nothing (`ls` shows 0640), stays so when it is rewritten: the
// group's bits do not become the mask's.
TEST_F(IgnoreListStoreTest, ARewriteKeepsTheListsAcl) {
  namespace acl = sorvik::testing;
  ASSERT_TRUE(store_.add("/data/old").saved());
  // Set before the ACL, because chmod on a file that has an extended ACL changes the mask through
  // the group bits.
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  if (const std::error_code error = acl::setAcl(file_, acl::namedReaderAcl(4321))) {
    // Only a file system without ACL support excuses the failure and skips the test; with any
    // other error the test fails.
    ASSERT_EQ(error, std::errc::operation_not_supported) << error.message();
    GTEST_SKIP() << "the file system of " << file_ << " keeps no ACLs";
  }
  ASSERT_TRUE(store_.add("/data/new").saved());
  struct stat written {};
  ASSERT_EQ(::stat(file_.c_str(), &written), 0);
  // The mask leaves the permission and special bits and drops the file type. The mode and the ACL
  // are checked separately, since a rewrite could bring back one without the other.
  EXPECT_EQ(written.st_mode & 07777, 0640u);
  EXPECT_EQ(acl::accessAclOf(file_), acl::namedReaderAcl(4321));
  EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/data/new", "/data/old"}));
}

TEST_F(IgnoreListStoreTest, DamagedFileIsKeptAsideNotOverwritten) {
  // The text breaks off inside its first element, so there is no whole entry to save and the list
  // reads as empty.
  vorn::writeFileAtomically(file_, "[{\"path\": ");
  EXPECT_TRUE(store_.loadEntries().empty());
  EXPECT_EQ(contentsOf(file_), "[{\"path\": ");  // reading alone changes nothing

  const auto update = store_.add("/data/new");
  ASSERT_TRUE(update.saved());
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), "[{\"path\": ");
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the name has this prefix. What follows the prefix is left open.
  EXPECT_EQ(update.damagedFileMovedTo->filename().string().rfind("ignore-list.json.damaged-", 0), 0u);
  EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/data/new"}));
}

TEST_F(IgnoreListStoreTest, OneBadElementIsSkippedAndFractionalDatesAreRead) {
  // Entry "/b" has no label and is the bad one. Entry "/c" has a date with a fraction, which the
  // store does not write itself but has to accept.
  const std::string original = R"([
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/a", "label": "a", "path": "/a"},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/b", "path": "/b"},
    {"addedAt": "2026-03-02T11:30:15.250Z", "id": "/c", "label": "c", "path": "/c"}
  ])";
  vorn::writeFileAtomically(file_, original);
  const auto entries = store_.loadEntries();
  ASSERT_EQ(paths(entries), (std::vector<std::string>{"/a", "/c"}));
  EXPECT_EQ(entries[1].addedAt, *vorn::iso8601::parse("2026-03-02T11:30:15.250Z"));

  // "/b" cannot be carried over into the new list, so the whole original is kept aside, and the
  // new entry goes in front of the two that survive.
  const auto update = store_.add("/d");
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/d", "/a", "/c"}));
}

// A key named twice inside one entry costs that entry, as any other damage
// inside an entry does: the others still read, and still protect.
TEST_F(IgnoreListStoreTest, AKeyNamedTwiceInOneEntryCostsThatEntryOnly) {
  const std::string original = R"([
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/a", "label": "a", "path": "/a"},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/b", "label": "b", "path": "/b", "path": "/elsewhere"},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/c", "label": "c", "path": "/c"},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/d", "path": "/d"}
  ])";
  vorn::writeFileAtomically(file_, original);
  const IgnoreListStore::Contents contents = store_.load();
  EXPECT_EQ(paths(contents.entries), (std::vector<std::string>{"/a", "/c"}));
  EXPECT_FALSE(contents.unreadable);
  // One is "/b" with its repeated key, the other "/d", which has no label.
  EXPECT_EQ(contents.skippedEntries, 2u);
  // Neither value of the repeated key may be used. An ordinary parse would quietly settle on one
  // of them and protect a path that the entry does not clearly name.
  EXPECT_EQ(store_.loadPathSet(), (std::set<std::string>{"/a", "/c"}));

  const auto update = store_.remove("/c");
  ASSERT_TRUE(update.saved());
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  // The rewritten list holds only entries that could be read, so loading it again finds no damage.
  EXPECT_TRUE(store_.load().intact());
  EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/a"}));
}

// Damage inside one entry costs that entry at most, whatever its kind: a
// byte that is not UTF-8 in one of its texts, a member of a newer version
// nested past the bound (the crafted list: 150,000 levels in 300 KB, which
// overflowed the stack of every reader), a fault of syntax. The entries
// around it still read and still protect, and the list is not unreadable.
TEST_F(IgnoreListStoreTest, DamageOfAnyKindInsideOneEntryCostsThatEntryOnly) {
  const struct {
    const char* name;
    // Owned text rather than a pointer, because the nested case is put together at run time from
    // 150,000 opening and as many closing brackets.
    std::string entry;
  } damaged[] = {
      {"a label that is not UTF-8",
       "{\"addedAt\": \"2026-03-01T10:00:00Z\", \"id\": \"/b\", \"label\": \"caf\xE9\", \"path\": \"/b\"}"},
      {"a path that is not UTF-8",
       "{\"addedAt\": \"2026-03-01T10:00:00Z\", \"id\": \"/b\", \"label\": \"b\", \"path\": \"/b\xFF\"}"},
      {"an unknown key that is not UTF-8",
       "{\"addedAt\": \"2026-03-01T10:00:00Z\", \"id\": \"/b\", \"label\": \"b\", \"path\": \"/b\", \"\xC0\": 1}"},
      {"an unknown member nested 150,000 deep",
       R"({"addedAt": "2026-03-01T10:00:00Z", "id": "/b", "label": "b", "path": "/b", "more": )" +
           std::string(150'000, '[') + std::string(150'000, ']') + "}"},
      {"a fault of syntax", R"({"addedAt": "2026-03-01T10:00:00Z", "id": "/b", "label" "b", "path": "/b"})"},
  };
  for (const auto& test : damaged) {
    SCOPED_TRACE(test.name);
    // Clears what the round before has written. In the first round there is nothing to remove,
    // which is no error.
    std::filesystem::remove_all(file_.parent_path());
    const std::string original =
        "[\n  {\"addedAt\": \"2026-03-01T10:00:00Z\", \"id\": \"/a\", \"label\": \"a\", \"path\": \"/a\"},\n  " +
        test.entry + ",\n  {\"addedAt\": \"2026-03-01T10:00:00Z\", \"id\": \"/c\", \"label\": \"c\", \"path\": \"/c\"}\n]";
    // The writer's result is false when all went well. It also has to make the folder again that
    // was just removed.
    ASSERT_FALSE(vorn::writeFileAtomically(file_, original));
    const IgnoreListStore::Contents contents = store_.load();
    EXPECT_EQ(paths(contents.entries), (std::vector<std::string>{"/a", "/c"}));
    EXPECT_FALSE(contents.unreadable);
    EXPECT_EQ(contents.skippedEntries, 1u);
    // "/c" stands after the damage, so a reader that gave up at the fault would leave it
    // unprotected.
    EXPECT_TRUE(IgnoreListStore::isIgnored("/c/kept.txt", store_.loadPathSet()));

    const auto update = store_.add("/d");
    ASSERT_TRUE(update.saved());
    ASSERT_TRUE(update.damagedFileMovedTo);
    EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
    EXPECT_TRUE(store_.load().intact());
    EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/d", "/a", "/c"}));
  }
}

// The application writes absolute paths only. A path written by hand that
// is not absolute ("docs/keep", "~/keep", "") would name one place when the
// program starts in one folder and another elsewhere: it is damage, left out
// and counted like any other damaged entry, never taken against the
// process's folder.
TEST_F(IgnoreListStoreTest, AnEntryThatIsNotAbsoluteIsDamage) {
  // Both working folders really contain docs/keep.txt, so a relative "docs" resolved against the
  // process's folder would cover a file that exists and show up below.
  folder_.writeFile("run-a/docs/keep.txt", "a");
  folder_.writeFile("run-b/docs/keep.txt", "b");
  const std::string original = R"([
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/data/keep", "label": "keep", "path": "/data/keep"},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "docs", "label": "docs", "path": "docs"},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "~/docs", "label": "docs", "path": "~/docs"},
    {"addedAt": "2026-03-01T10:00:00Z", "id": "", "label": "", "path": ""}
  ])";
  vorn::writeFileAtomically(file_, original);
  for (const char* run : {"run-a", "run-b"}) {
    SCOPED_TRACE(run);
    const sorvik::testing::WorkingFolderScope workingFolder(folder_ / run);
    const IgnoreListStore::Contents contents = store_.load();
    EXPECT_EQ(paths(contents.entries), (std::vector<std::string>{"/data/keep"}));
    // "docs", "~/docs" and the empty path. The tilde does not make a path absolute.
    EXPECT_EQ(contents.skippedEntries, 3u);
    EXPECT_FALSE(IgnoreListStore::isIgnored((folder_ / run / "docs/keep.txt").string(), store_.loadPathSet()));
  }
  const auto update = store_.add("/data/new");
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/data/new", "/data/keep"}));
}

// A file that is there but cannot be read at all is told apart from a
// missing one (an empty list) and from one with a bad entry.
TEST_F(IgnoreListStoreTest, AFileThatCannotBeReadAtAllIsUnreadable) {
  // Each case pairs a state of the file with the expected flag. A valid array is readable even
  // when empty; an object at the top level is not a list, although it is valid JSON.
  const struct {
    const char* name;
    std::function<void()> make;
    bool unreadable;
  } cases[] = {
      {"missing", [] {}, false},
      {"an empty list", [&] { vorn::writeFileAtomically(file_, "[]"); }, false},
      {"not JSON", [&] { vorn::writeFileAtomically(file_, "[{\"path\": "); }, true},
      {"an object", [&] { vorn::writeFileAtomically(file_, R"({"path": "/a"})"); }, true},
      {"a repeated key outside any entry", [&] { vorn::writeFileAtomically(file_, R"({"a": [], "a": []})"); }, true},
      {"a folder", [&] { std::filesystem::create_directories(file_); }, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::remove_all(file_.parent_path());
    // The parent folder is made again, so in the "missing" case only the file itself is absent.
    std::filesystem::create_directories(file_.parent_path());
    test.make();
    const IgnoreListStore::Contents contents = store_.load();
    EXPECT_EQ(contents.unreadable, test.unreadable);
    // The entries are empty in each of these cases, so only the unreadable flag tells a lost list
    // from one that holds nothing.
    EXPECT_TRUE(contents.entries.empty());
    // Skipped entries are counted within a list that could be read as a list, so an unreadable
    // file reports 0 and not some guess.
    EXPECT_EQ(contents.skippedEntries, 0u);
  }
}

TEST_F(IgnoreListStoreTest, FailuresAreReportedAndLoseNothing) {
  folder_.writeFile("blocker", "a file where a folder should be");
  // The parent of this path is a regular file, so no folder can be made there. That holds for root
  // too, whom permission bits would not stop.
  const IgnoreListStore unwritable(folder_ / "blocker/ignore-list.json");
  const auto failed = unwritable.add("/data/x");
  EXPECT_FALSE(failed.saved());
  // When only the writing fails, the value still shows the list as it would have been, so the
  // caller must ask saved() before relying on it.
  EXPECT_EQ(paths(failed.value), (std::vector<std::string>{"/data/x"}));

  store_.add("/data/kept");
  const auto refused = store_.add("/data/caf\xE9");  // not UTF-8: JSON text cannot hold it unaltered
  EXPECT_EQ(refused.writeError, std::errc::illegal_byte_sequence);
  // Unlike the failed write above, the value leaves the new path out: the add is turned down
  // before the list changes.
  EXPECT_EQ(paths(refused.value), (std::vector<std::string>{"/data/kept"}));
  EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/data/kept"}));
}

// Entries written by a newer version, with keys this one does not know.
const nlohmann::json newerEntries = nlohmann::json::parse(R"([
  {"addedAt": "2026-03-01T10:00:00Z", "colour": "blue", "id": "/a", "label": "a", "path": "/a",
   "pinned": {"by": "sync", "since": 3}},
  {"addedAt": "2026-03-02T10:00:00Z", "id": "/b", "label": "b", "path": "/b", "tags": ["one", 2, null, 1.5]}
])");

struct ChangeCase {
  std::string name;
  std::function<StoreUpdate<IgnoreListStore::Entries>(const IgnoreListStore&)> change;
  // The paths expected after the change, in file order.
  std::vector<std::string> paths;
};

class IgnoreListUnknownKeysTest : public IgnoreListStoreTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(IgnoreListUnknownKeysTest, EveryKeptEntryKeepsItsUnknownKeys) {
  vorn::writeFileAtomically(file_, newerEntries.dump());
  const auto update = GetParam().change(store_);
  ASSERT_TRUE(update.saved());
  EXPECT_FALSE(update.damagedFileMovedTo);  // nothing was lost, so nothing is kept aside
  EXPECT_EQ(paths(update.value), GetParam().paths);

  const auto written = nlohmann::json::parse(contentsOf(file_));
  ASSERT_EQ(written.size(), GetParam().paths.size());
  for (const nlohmann::json& element : written) {
    // Looked up by path and not by position, because a change moves the entries: adding "/c"
    // shifts "/a" from element 0 to 1.
    const auto before = std::find_if(newerEntries.begin(), newerEntries.end(),
                                     [&](const nlohmann::json& old) { return old["path"] == element["path"]; });
    if (before != newerEntries.end()) {
      // Comparing whole objects covers the unknown keys at any depth: the nested object, and the
      // array that mixes text, numbers and null.
      EXPECT_EQ(element, *before);
    } else {
      EXPECT_EQ(element.size(), 4u) << element;  // a new entry has the known keys only
    }
  }
}

// Removing a path that is not listed changes no entry but still writes the file, so it tests the
// bare round trip of the unknown keys.
INSTANTIATE_TEST_SUITE_P(
    Changes, IgnoreListUnknownKeysTest,
    ::testing::Values(ChangeCase{"Add", [](const IgnoreListStore& store) { return store.add("/c"); }, {"/c", "/a", "/b"}},
                      ChangeCase{"Remove", [](const IgnoreListStore& store) { return store.remove("/a"); }, {"/b"}},
                      ChangeCase{"RemoveUnlisted", [](const IgnoreListStore& store) { return store.remove("/z"); },
                                 {"/a", "/b"}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST_F(IgnoreListStoreTest, UnknownKeysDoNotStandInForMissingOrWrongKnownOnes) {
  // "/a" spells its label key with a capital, so the known key is missing. "/b" gives its date as
  // a number, and the text beside it under another key does not help. Only "/c" is whole; an
  // additional key is no damage.
  const std::string original = R"([
    {"addedAt": "2026-03-01T10:00:00Z", "id": "/a", "Label": "a", "path": "/a"},
    {"addedAt": 1772359200, "addedAtText": "2026-03-01T10:00:00Z", "id": "/b", "label": "b", "path": "/b"},
    {"addedAt": "2026-03-01T10:00:00Z", "colour": "red", "id": "/c", "label": "c", "path": "/c"}
  ])";
  vorn::writeFileAtomically(file_, original);
  EXPECT_EQ(paths(store_.loadEntries()), (std::vector<std::string>{"/c"}));

  const auto update = store_.add("/d");
  ASSERT_TRUE(update.damagedFileMovedTo);
  EXPECT_EQ(contentsOf(*update.damagedFileMovedTo), original);
  auto written = nlohmann::json::parse(contentsOf(file_));
  ASSERT_EQ(written.size(), 2u);
  // The new entry is element 0, so "/c" has moved to element 1 and must still have its colour.
  EXPECT_EQ(written[1]["colour"], "red");
}

class IgnoreListConcurrentWritersTest : public IgnoreListStoreTest,
                                        public ::testing::WithParamInterface<WriterKind> {};

TEST_P(IgnoreListConcurrentWritersTest, EveryAddIsKept) {
  // On a tmpfs where one can be mounted: the same locks and renames, without
  // waiting on the disk for every write's fsync.
  const MountedTmpfs tmpfs(file_.parent_path());
  // Six writers with five adds each make 30 different paths. No two writers share one, so an
  // update that was overwritten shows as a missing path.
  constexpr int writers = 6;
  constexpr int addsEach = 5;
  const auto pathOf = [](int writer, int index) {
    return "/data/writer-" + std::to_string(writer) + "/" + std::to_string(index);
  };
  const int failed = GetParam().run(writers, [&](int writer) {
    const IgnoreListStore store(file_);  // each writer has its own value, as another process would
    for (int index = 0; index < addsEach; ++index) {
      // A writer stops at its first add that is not saved and reports failure, so an error is told
      // apart from a path lost without notice.
      if (!store.add(pathOf(writer, index)).saved()) {
        return false;
      }
    }
    return true;
  });
  EXPECT_EQ(failed, 0);

  std::vector<std::string> expected;
  for (int writer = 0; writer < writers; ++writer) {
    for (int index = 0; index < addsEach; ++index) {
      expected.push_back(pathOf(writer, index));
    }
  }
  std::vector<std::string> kept = paths(store_.loadEntries());
  // The order in which the writers take turns is not fixed, so both lists are sorted before they
  // are compared. A path listed twice would still show.
  std::sort(expected.begin(), expected.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, expected);
}

INSTANTIATE_TEST_SUITE_P(Writers, IgnoreListConcurrentWritersTest, ::testing::ValuesIn(sorvik::testing::writerKinds()),
                         [](const ::testing::TestParamInfo<WriterKind>& info) { return info.param.name; });

}  // namespace
}  // namespace sorvik
