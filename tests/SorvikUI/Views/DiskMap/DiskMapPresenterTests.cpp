/*
 * Checks how a scanned folder is put into words, colours and hover state for the disk map. The
 * presentation tests build a small DiskNode, pass it through a static function and compare the
 * result with literal English or Turkish text, so they share no state. The hover tests call
 * qtApplication first, then feed pointer events to a DiskHoverMonitor and count its
 * objectWillChange signals. That count matters as much as the hovered id, because an event that
 * changes nothing must not publish anything.
 */
#include "SorvikApp/ViewModels/DiskHoverMonitor.h"
#include "SorvikApp/Views/DiskMap/DiskBreakdownChildRow.h"
#include "SorvikApp/Views/DiskMap/DiskBreakdownList.h"
#include "SorvikApp/Views/DiskMap/DiskMapParts.h"
#include "SorvikApp/Views/DiskMap/DiskMapTexts.h"
#include "SorvikApp/Views/DiskMap/SunburstHoverState.h"
#include "SorvikUI/QtTestApplication.h"
#include "SorvikUI/Views/DiskMap/DiskMapFixtures.h"
#include "VornKit/Localization/VornNumberText.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using testing::diskFile;
using testing::diskFolder;
using testing::diskFolderOfFiles;

// The share is held between 0.02 and 1, while the percentage text keeps the true ratio. So 1 of
// 1000 bytes gives a share of 0.02 beside "0.1%", and 1500 of 1000 gives a full share beside
// "150.0%". The two must not be derived from one another.
TEST(DiskBreakdownRowTest, ShareAndPercentageAgainstTheFolderTotal) {
  struct Case {
    const char* name;
    int64_t size;
    int64_t parentTotal;
    double share;
    const char* percentage;
  };
  const Case cases[] = {
      {"empty child", 0, 1000, 0.02, "0.0%"},
      {"the whole folder", 1000, 1000, 1, "100.0%"},
      {"more than the folder", 1500, 1000, 1, "150.0%"},
      {"an empty folder counts as 1", 0, 1, 0.02, "0.0%"},
      {"a quarter", 250, 1000, 0.25, "25.0%"},
      {"a sliver", 1, 1000, 0.02, "0.1%"},
  };
  for (const Case& test : cases) {
    const DiskBreakdownRowPresentation row =
        DiskBreakdownChildRow::present(diskFile("/r/x", test.size), 0, test.parentTotal, vorn::VornLanguage::en);
    EXPECT_DOUBLE_EQ(row.share, test.share) << test.name;
    EXPECT_EQ(row.percentageText, test.percentage) << test.name;
  }
}

TEST(DiskBreakdownRowTest, ColourIconAndButtonsByKindAndIndex) {
  // Index 10 gets the colour that index 0 has in the chart's inner ring, since the palette repeats
  // after ten entries. The row and its sector match only as long as both count children the same
  // way.
  const DiskBreakdownRowPresentation folder =
      DiskBreakdownChildRow::present(diskFolderOfFiles("/r/d", 2, 10), 10, 100, vorn::VornLanguage::en);
  EXPECT_EQ(folder.color, vorn::vornColor(0x47E6C1));
  EXPECT_EQ(folder.symbol, "folder.fill");
  EXPECT_EQ(folder.symbolColor, folder.color);
  EXPECT_EQ(folder.actions, (std::vector<DiskBreakdownAction>{DiskBreakdownAction::reveal, DiskBreakdownAction::trash}));

  // A file's icon takes the secondary text colour, where a folder's icon shares its row colour.
  // Quick look is offered for the file alone, and the order of the actions is part of the
  // comparison.
  const DiskBreakdownRowPresentation file = DiskBreakdownChildRow::present(diskFile("/r/f", 10), 3, 100, vorn::VornLanguage::en);
  EXPECT_EQ(file.color, vorn::vornColor(0x34D399));
  EXPECT_EQ(file.symbol, "doc.fill");
  EXPECT_EQ(file.symbolColor, vorn::VornGlassTokens::textSecondary);
  EXPECT_EQ(file.actions, (std::vector<DiskBreakdownAction>{DiskBreakdownAction::quickLook,
                                                            DiskBreakdownAction::reveal, DiskBreakdownAction::trash}));
  EXPECT_EQ(file.sizeText, "10 B");
}

// A file of several names shows what it takes, and says beside it that
// moving it frees that only with its last name; a folder and a file of one
// name say nothing of names.
TEST(DiskBreakdownRowTest, AFileOfSeveralNamesSaysSoBesideItsSize) {
  const DiskBreakdownRowPresentation twoNames =
      DiskBreakdownChildRow::present(diskFile("/r/f", 62'900'000), 0, 100'000'000, vorn::VornLanguage::en, 2);
  EXPECT_EQ(twoNames.sizeText, "62.9 MB");
  EXPECT_EQ(twoNames.note, "one file of 2 names: freed only with its last name");
  EXPECT_EQ(DiskBreakdownChildRow::present(diskFile("/r/f", 10), 0, 100, vorn::VornLanguage::tr, 3).note,
            "3 adlı tek dosya: yalnızca son adıyla boşalır");
  // Without a name count the file is taken to have one name. The folder below is passed a count of
  // 2 and still gets no note.
  EXPECT_EQ(DiskBreakdownChildRow::present(diskFile("/r/f", 10), 0, 100, vorn::VornLanguage::en).note, "");
  EXPECT_EQ(DiskBreakdownChildRow::present(diskFolderOfFiles("/r/d", 2, 10), 0, 100, vorn::VornLanguage::en, 2).note,
            "");

  // The list's model learns each row's names from the scan's table.
  DiskBreakdownListModel model;
  // Until a table of linked files is set, a row counts as having one name, even if the file has
  // more on disk.
  model.setFolder(DiskNode(std::nullopt, "r", "/r", true, 30, 30, 2,
                           {diskFile("/r/linked", 20), diskFile("/r/plain", 10)}));
  EXPECT_EQ(model.linkCountOf(0), 1u);
  // One of the two names lies outside the shown folder and still counts, so row 0 goes from 1 to
  // 2. Row 1 is not in the table and stays at 1. The accessible text must carry the note as well.
  model.setLinkedFiles(std::make_shared<const LinkedFileNames>(
      std::vector<LinkedFile>{{1, 7, 2, 20, 20, {"/r/linked", "/elsewhere/linked"}, 0}}));
  EXPECT_EQ(model.linkCountOf(0), 2u);
  EXPECT_EQ(model.linkCountOf(1), 1u);
  EXPECT_TRUE(model.data(model.index(0), Qt::AccessibleTextRole).toString().contains("one file of 2 names"));
}

// What the list says of a folder without listed children, by what the scan
// knew of it.
TEST(DiskMapPartsTest, AFolderWithoutListedChildrenIsToldByWhatTheScanKnew) {
  using vorn::VornLanguage;
  // The children are left empty, so the text can rest only on the name, the bytes, the file count
  // and the unreadable flag.
  const auto folder = [](const char* name, int64_t bytes, int64_t files, bool unreadable) {
    return DiskNode(std::nullopt, name, std::string("/p/") + name, true, bytes, bytes, files, {}, std::nullopt,
                    unreadable);
  };
  struct Case {
    const char* name;
    DiskNode node;
    VornLanguage language;
    std::string text;
  };
  // With files counted, the unreadable flag only adds a second part to the summary. With none
  // counted, the flag decides between "Could not be read" and an empty folder. Sizes use decimal
  // units, 48'200'000 bytes being 48.2 MB, and Turkish writes 2,0 KB with a comma.
  const Case cases[] = {
      {"a build folder", folder("node_modules", 48'200'000, 2, false), VornLanguage::en,
       "Build folder: 2 files (48.2 MB), summarised"},
      {"a build folder read in part", folder("target", 2'000, 225, true), VornLanguage::tr,
       "Derleme klasörü: 225 dosya (2,0 KB), özetlendi · Tamamı okunamadı"},
      {"a folder summarised for its depth", folder("d", 2'000, 3, true), VornLanguage::en,
       "Summarised: 3 files (2.0 KB) · Could not be read completely"},
      {"a folder that could not be read", folder("locked", 0, 0, true), VornLanguage::en, "Could not be read"},
      {"an empty folder", folder("empty", 0, 0, false), VornLanguage::tr, "Boş klasör"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DiskMapParts::childlessFolderText(test.node, test.language), test.text) << test.name;
  }
  // A folder whose files are all listed has no unlisted part.
  EXPECT_FALSE(DiskMapParts::unlistedPart(diskFolderOfFiles("/r", 3, 10)));
  // Neither a plain path nor an id with the "cluster:" prefix may be taken for an unlisted part.
  EXPECT_FALSE(DiskMapParts::isUnlistedPart("/r"));
  EXPECT_FALSE(DiskMapParts::isUnlistedPart("cluster:/r"));
}

TEST(DiskBreakdownRowTest, ButtonTextsInBothLanguages) {
  using vorn::VornLanguage;
  EXPECT_EQ(DiskBreakdownChildRow::actionText(DiskBreakdownAction::quickLook, VornLanguage::tr),
            "Hızlı Önizleme (Space)");
  EXPECT_EQ(DiskBreakdownChildRow::actionText(DiskBreakdownAction::trash, VornLanguage::tr), "Çöp Sepetine Taşı");
  EXPECT_EQ(DiskBreakdownChildRow::actionText(DiskBreakdownAction::trash, VornLanguage::en), "Move to Trash");
  EXPECT_EQ(DiskBreakdownChildRow::actionText(DiskBreakdownAction::reveal, VornLanguage::tr),
            "Dosya Yöneticisinde Göster");
}

TEST(DiskBreakdownRowTest, LeavingARowClearsOnlyItsOwnHover) {
  testing::qtApplication();
  DiskHoverMonitor monitor;
  int changes = 0;
  // A functor connected without a receiver object runs inside the emit itself, so the count is up
  // to date as soon as the call returns.
  QObject::connect(&monitor, &ObservableObject::objectWillChange, [&] { ++changes; });
  DiskBreakdownChildRow::pointerEntered(monitor, "/r/a");
  DiskBreakdownChildRow::pointerEntered(monitor, "/r/a");
  EXPECT_EQ(changes, 1);
  // Entering /r/b replaces /r/a directly, as the second change. The late leave of /r/a no longer
  // matches the hovered id and is ignored; otherwise it would wipe the hover of the row now under
  // the pointer. Leaving /r/b is the third change.
  DiskBreakdownChildRow::pointerEntered(monitor, "/r/b");
  DiskBreakdownChildRow::pointerLeft(monitor, "/r/a");  // late, out of order
  EXPECT_EQ(monitor.hoveredNodeID.get(), "/r/b");
  DiskBreakdownChildRow::pointerLeft(monitor, "/r/b");
  EXPECT_EQ(monitor.hoveredNodeID.get(), std::nullopt);
  EXPECT_EQ(changes, 3);
}

TEST(DiskMapTextsTest, CountsGroupByTheInterfaceLanguage) {
  using vorn::VornLanguage;
  EXPECT_EQ(DiskMapTexts::fileCount(0, VornLanguage::en), "0 files");
  EXPECT_EQ(DiskMapTexts::fileCount(999, VornLanguage::en), "999 files");
  EXPECT_EQ(DiskMapTexts::fileCount(1234567, VornLanguage::en), "1,234,567 files");
  EXPECT_EQ(DiskMapTexts::fileCount(1234567, VornLanguage::tr), "1.234.567 dosya");
  // The minus sign is not counted as a digit when grouping.
  EXPECT_EQ(vorn::vornGroupedCount(-12345, VornLanguage::en), "-12,345");
  EXPECT_EQ(DiskMapTexts::entryCount(12345, VornLanguage::en), "12,345 entries");
  EXPECT_EQ(DiskMapTexts::entryCount(12345, VornLanguage::tr), "12.345 öğe");
  EXPECT_EQ(DiskMapTexts::entryCount(200, VornLanguage::tr), "200 öğe");
}

TEST(SunburstHoverStateTest, HubSectorAndLeavingWriteOnlyChanges) {
  testing::qtApplication();
  DiskHoverMonitor monitor;
  int changes = 0;
  QObject::connect(&monitor, &ObservableObject::objectWillChange, [&] { ++changes; });
  const auto segments =
      SunburstLayoutCache::buildSegments(diskFolder("/r", {diskFile("/r/a", 10), diskFile("/r/b", 10)}));
  SunburstHoverState state;

  // The return value tells whether the hub's hover changed, not whether the monitor did: this move
  // publishes /r/a and still returns false.
  EXPECT_FALSE(state.pointerMoved({SunburstHitKind::segment, 0}, segments, monitor));
  EXPECT_EQ(monitor.hoveredNodeID.get(), "/r/a");
  EXPECT_FALSE(state.pointerMoved({SunburstHitKind::segment, 0}, segments, monitor));
  EXPECT_EQ(changes, 1);  // within one sector: nothing more

  EXPECT_TRUE(state.pointerMoved({SunburstHitKind::hub, 0}, segments, monitor));
  EXPECT_TRUE(state.isHubHovered());
  EXPECT_EQ(monitor.hoveredNodeID.get(), std::nullopt);
  EXPECT_FALSE(state.pointerMoved({SunburstHitKind::hub, 0}, segments, monitor));
  EXPECT_EQ(changes, 2);

  EXPECT_TRUE(state.pointerMoved({SunburstHitKind::none, 0}, segments, monitor));
  EXPECT_FALSE(state.isHubHovered());
  EXPECT_EQ(changes, 2);  // none and none publish nothing

  // Publishes /r/b, and the leave then clears it. The hub was not hovered, so that leave returns
  // false.
  state.pointerMoved({SunburstHitKind::segment, 1}, segments, monitor);
  EXPECT_EQ(monitor.hoveredNodeID.get(), "/r/b");
  EXPECT_FALSE(state.pointerLeft(monitor));
  EXPECT_EQ(monitor.hoveredNodeID.get(), std::nullopt);
  // A second leave finds nothing hovered and must stay silent.
  const int before = changes;
  state.pointerLeft(monitor);
  EXPECT_EQ(changes, before);
}

}  // namespace
}  // namespace sorvik
