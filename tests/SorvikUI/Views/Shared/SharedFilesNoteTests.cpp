// What a row says of the files it holds names of that other places keep,
// and of the data its files share by reference.

#include "SorvikApp/Views/Shared/SharedFilesNote.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

BulkDirectoryReader::LinkedFileName nameOf(ino_t inode, uint64_t links, uint64_t gone = 0) {
  return {1, inode, links, 8192, 8192, gone};
}

TEST(SharedFilesNoteTest, ARowSaysHowManyOfItsFilesOtherPlacesKeep) {
  struct Case {
    const char* name;
    PlaceBlocks blocks;
    vorn::VornLanguage language;
    std::string line;
  };
  const std::vector<Case> cases{
      {"files of one name", {4096, {}}, vorn::VornLanguage::en, "~/.cache/app"},
      {"both names inside", {0, {nameOf(7, 2), nameOf(7, 2)}}, vorn::VornLanguage::en, "~/.cache/app"},
      {"the other name in a Trash", {0, {nameOf(7, 2, 1)}}, vorn::VornLanguage::en, "~/.cache/app"},
      {"two files kept elsewhere",
       {0, {nameOf(7, 2), nameOf(8, 3), nameOf(8, 3)}},
       vorn::VornLanguage::en,
       "~/.cache/app · shares 2 file(s) with other places"},
      {"in Turkish", {0, {nameOf(7, 2)}}, vorn::VornLanguage::tr, "~/.cache/app · 1 dosyayı başka yerlerle paylaşıyor"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(SharedFilesNote::withNote("~/.cache/app", test.blocks, test.language), test.line);
  }
  EXPECT_EQ(SharedFilesNote::withNote("", {0, {nameOf(7, 2)}}, vorn::VornLanguage::en),
            "shares 1 file(s) with other places");
}

// Files sharing data by reference: one whose data a copy elsewhere keeps is
// a file other places keep, and a file and its copy both in the row free
// their data once, which the row says too.
TEST(SharedFilesNoteTest, ARowSaysWhichOfItsFilesShareDataByReference) {
  const auto holding = [](std::vector<SharedExtent> extents) {
    PlaceBlocks blocks = PlaceBlocks::ofOwnBytes(4096);
    blocks.sharedExtents = std::move(extents);
    return blocks;
  };
  const SharedExtent ofA{1, 7, 0, 65536};
  const SharedExtent ofB{1, 8, 0, 65536};
  struct Case {
    const char* name;
    PlaceBlocks blocks;
    vorn::VornLanguage language;
    std::string line;
  };
  const std::vector<Case> cases{
      {"a copy of a file elsewhere", holding({ofA}), vorn::VornLanguage::en,
       "~/dev · shares 1 file(s) with other places"},
      {"a file and its copy", holding({ofA, ofB}), vorn::VornLanguage::en,
       "~/dev · counts the data 2 file(s) share by reference once"},
      {"in Turkish", holding({ofA, ofB}), vorn::VornLanguage::tr,
       "~/dev · 2 dosyanın başvuruyla paylaştığı veriyi bir kez sayar"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(SharedFilesNote::withNote("~/dev", test.blocks, test.language), test.line);
  }
}

}  // namespace
}  // namespace sorvik
