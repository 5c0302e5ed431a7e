#include "SorvikCore/Models/CompactPathList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sorvik {
namespace {

using Paths = std::vector<std::string>;

// Every spelling a list may be given: absolute and relative, at the root,
// the root itself, with a trailing "/", with no "/" at all, empty, with
// doubled slashes, and names that are no UTF-8 (a lone continuation byte,
// an overlong form, Latin-1).
const Paths& everyKindOfPath() {
  static const Paths paths{
      "/home/u/Photos/a.jpg", "/home/u/Photos/b.jpg", "/home/u/a.jpg", "/x", "/", "/home/u/Photos/",
      "name only", "", "relative/path/c.txt", "//twice//over", "/home/u/\x80\xff.bin", "/home/\xc0\xaf/f",
      "/home/u/caf\xe9.txt", "/home/u/Photos/a.jpg"};
  return paths;
}

// What a list gives by every way of reading it, each against the paths.
void expectReadsBack(const CompactPathList& list, const Paths& paths) {
  ASSERT_EQ(list.size(), paths.size());
  EXPECT_EQ(list.empty(), paths.empty());
  EXPECT_EQ(list.toVector(), paths);
  EXPECT_EQ(Paths(list.begin(), list.end()), paths);
  EXPECT_EQ(list, paths);
  std::string buffer;
  for (size_t index = 0; index < paths.size(); ++index) {
    SCOPED_TRACE(paths[index]);
    EXPECT_EQ(list[index], paths[index]);
    EXPECT_EQ(list.readPath(index, buffer), paths[index]);
    EXPECT_TRUE(list.isPath(index, paths[index]));
    EXPECT_FALSE(list.isPath(index, paths[index] + "x"));
    EXPECT_FALSE(list.isPath(index, "x" + paths[index]));
    const size_t slash = paths[index].rfind('/');
    EXPECT_EQ(list.hasFolder(index), slash != std::string::npos);
    EXPECT_EQ(list.nameOf(index), slash == std::string::npos ? paths[index] : paths[index].substr(slash + 1));
    EXPECT_EQ(list.folderOf(index), slash == std::string::npos ? std::string() : paths[index].substr(0, slash));
  }
  if (!paths.empty()) {
    EXPECT_EQ(list.front(), paths.front());
    EXPECT_EQ(list.back(), paths.back());
  }
}

TEST(CompactPathListTest, ReadsBackEveryPathByteForByteAndKeepsEachFolderOnce) {
  const Paths& paths = everyKindOfPath();
  const CompactPathList list(paths);
  expectReadsBack(list, paths);
  // "/home/u/Photos" is the folder of four paths, "/home/u" of three, ""
  // of two ("/x", "/"): the table holds each once.
  ASSERT_NE(list.folders(), nullptr);
  std::vector<std::string> folders;
  for (uint32_t folder = 0; folder < list.folders()->size(); ++folder) {
    folders.emplace_back((*list.folders())[folder]);
  }
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end());
  EXPECT_EQ(folders, (Paths{"", "//twice/", "/home/u", "/home/u/Photos", "/home/\xc0\xaf", "relative/path"}));

  expectReadsBack(CompactPathList(), {});
  expectReadsBack(CompactPathList{"/a/b", "c"}, {"/a/b", "c"});
}

// A list looks a path up by its pieces: a path of the same bytes split
// elsewhere, or the same pieces joined otherwise, is no match.
TEST(CompactPathListTest, ComparesPathsAndListsByTheirBytesWhateverTableHoldsThem) {
  const CompactPathList list(Paths{"/a/b/c", "/a/bc", "ab/c"});
  EXPECT_FALSE(list.isPath(0, "/a/bc"));
  EXPECT_FALSE(list.isPath(0, "/a/b/c/"));
  EXPECT_FALSE(list.isPath(1, "/a/b/c"));
  EXPECT_FALSE(list.isPath(2, "a/b/c"));
  EXPECT_FALSE(list.isPath(2, "abc"));

  // The same paths made over a table that holds other folders too, in
  // another order, are the same list, with the same hash.
  PathFolderTable::Builder folders;
  const uint32_t other = folders.add("/elsewhere");
  const uint32_t ab = folders.add("ab");
  const uint32_t a = folders.add("/a");
  const uint32_t abFolder = folders.add("/a/b");
  EXPECT_EQ(folders.add("/a"), a);
  CompactPathList::Builder built(folders.finish());
  built.add(abFolder, "c");
  built.add(a, "bc");
  built.add(ab, "c");
  const CompactPathList same = built.finish();
  EXPECT_FALSE(same.sharesStorageWith(list));
  EXPECT_EQ(same, list);
  EXPECT_EQ(std::hash<CompactPathList>{}(same), std::hash<CompactPathList>{}(list));
  EXPECT_NE(other, a);

  EXPECT_NE(list, CompactPathList(Paths{"/a/b/c", "/a/bc"}));
  EXPECT_NE(list, CompactPathList(Paths{"/a/b/c", "/a/bc", "ab/d"}));
  EXPECT_NE(list, (Paths{"/a/b/c", "/a/bc", "abc"}));
  EXPECT_EQ(CompactPathList(), CompactPathList(Paths{}));
}

TEST(CompactPathListTest, ALessenedListSharesTheFoldersAndLeavesTheOriginalWhole) {
  const Paths& paths = everyKindOfPath();
  const CompactPathList list(paths);
  std::vector<char> goes(paths.size(), 0);
  EXPECT_TRUE(list.without(goes).sharesStorageWith(list));  // nothing goes: the same list

  Paths kept;
  for (size_t index = 0; index < paths.size(); ++index) {
    goes[index] = index % 3 == 1 ? 1 : 0;
    if (goes[index] == 0) {
      kept.push_back(paths[index]);
    }
  }
  const CompactPathList lessened = list.without(goes);
  expectReadsBack(lessened, kept);
  EXPECT_EQ(lessened.folders(), list.folders());
  expectReadsBack(list, paths);

  // Marks for fewer paths than the list holds leave the rest in.
  const CompactPathList firstGone = list.without(std::vector<char>{1});
  expectReadsBack(firstGone, Paths(paths.begin() + 1, paths.end()));
  EXPECT_TRUE(list.without(std::vector<char>(paths.size(), 1)).empty());
}

// The groups of one search are slices of one block: each reads its own
// paths, compares by them, and lessens into a list of its own.
TEST(CompactPathListTest, SlicesOfOneBlockReadOnlyTheirOwnPaths) {
  const Paths& paths = everyKindOfPath();
  const CompactPathList whole(paths);
  const std::vector<std::pair<size_t, size_t>> cuts{{0, 3}, {3, 0}, {3, 5}, {8, paths.size() - 8}};
  for (const auto& [first, count] : cuts) {
    SCOPED_TRACE(first);
    const CompactPathList part = whole.slice(first, count);
    const Paths expected(paths.begin() + static_cast<ptrdiff_t>(first),
                         paths.begin() + static_cast<ptrdiff_t>(first + count));
    expectReadsBack(part, expected);
    EXPECT_EQ(part, CompactPathList(expected));
    EXPECT_EQ(std::hash<CompactPathList>{}(part), std::hash<CompactPathList>{}(CompactPathList(expected)));
    if (count > 0) {
      EXPECT_EQ(part.holderCount(), 2);  // the whole list's block
      EXPECT_FALSE(part.sharesStorageWith(whole));
    }
    if (count > 1) {
      std::vector<char> goes(count, 0);
      goes[1] = 1;
      Paths kept = expected;
      kept.erase(kept.begin() + 1);
      expectReadsBack(part.without(goes), kept);
      expectReadsBack(part.slice(1, count - 1), Paths(expected.begin() + 1, expected.end()));
    }
  }
  EXPECT_NE(whole.slice(0, 3), whole.slice(1, 3));
  EXPECT_THROW((void)whole.slice(paths.size(), 1), std::out_of_range);
  EXPECT_THROW((void)whole.slice(1, paths.size()), std::out_of_range);
  expectReadsBack(whole.slice(paths.size(), 0), {});
}

// A builder writes into the block it hands on: told too little, nothing or
// too much of what comes, it grows the block as paths come (moving the
// names and their ends) or moves them down at the end, and every path reads
// back whole.
TEST(CompactPathListTest, ABuilderToldTooLittleOrTooMuchStillReadsEveryPathBack) {
  Paths paths;
  for (size_t index = 0; index < 700; ++index) {
    const std::string name = std::string(index % 97, static_cast<char>('a' + index % 26)) + std::to_string(index);
    paths.push_back(index % 11 == 0 ? name : "/folder" + std::to_string(index % 5) + "/" + name);
  }
  size_t nameBytes = 0;
  for (const std::string& path : paths) {
    nameBytes += CompactPathList::nameIn(path).size();
  }
  const std::vector<std::pair<size_t, size_t>> told{
      {0, 0}, {1, 1}, {paths.size() / 3, nameBytes / 7}, {paths.size(), 0}, {0, nameBytes}, {3 * paths.size(), 2 * nameBytes}};
  for (const auto& [count, bytes] : told) {
    SCOPED_TRACE(count);
    SCOPED_TRACE(bytes);
    PathFolderTable::Builder folders;
    std::vector<uint32_t> numbers;
    for (const std::string& path : paths) {
      const size_t end = CompactPathList::folderEnd(path);
      numbers.push_back(end == std::string::npos ? CompactPathList::noFolder : folders.add(path.substr(0, end)));
    }
    CompactPathList::Builder built(folders.finish(), count, bytes);
    for (size_t index = 0; index < paths.size(); ++index) {
      built.add(numbers[index], CompactPathList::nameIn(paths[index]));
      ASSERT_EQ(built.size(), index + 1);
    }
    const CompactPathList list = built.finish();
    expectReadsBack(list, paths);
    expectReadsBack(list.slice(100, 300), Paths(paths.begin() + 100, paths.begin() + 400));
  }
}

// Copies of one list are read and dropped on several threads at once, as a
// group's files are by the window and the workers.
TEST(CompactPathListTest, CopiesAreReadOnSeveralThreadsAtOnce) {
  const Paths& paths = everyKindOfPath();
  const CompactPathList list(paths);
  std::vector<std::thread> readers;
  std::vector<int> matches(4, 0);
  for (size_t reader = 0; reader < matches.size(); ++reader) {
    readers.emplace_back([&, reader] {
      for (int round = 0; round < 200; ++round) {
        const CompactPathList copy = list;
        matches[reader] += copy.toVector() == paths ? 1 : 0;
      }
    });
  }
  for (std::thread& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(matches, std::vector<int>(4, 200));
  EXPECT_EQ(list.holderCount(), 1);
}

}  // namespace
}  // namespace sorvik
