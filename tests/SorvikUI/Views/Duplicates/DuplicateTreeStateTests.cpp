/*
 * Checks the state behind the duplicate tree, meaning which folders and copy lists are open and
 * which rows result, and then the presenter's colours, insets and texts. A test hands a tree to
 * syncAndFlatten, which resets or keeps the open folders by the root's id and stores the rows that
 * rowIDs reads back. Folders and files are known by id, not by node, so a tree built again with
 * the same ids keeps what was open. After a change of the filter text, the tests call
 * syncAndFlatten again before they read the rows.
 */
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreeUIState.h"
#include "SorvikUI/Views/Duplicates/DuplicateFixtures.h"

#include <gtest/gtest.h>


namespace sorvik {
namespace {

using testing::fileNode;
using testing::folderNode;

// Writes each visible row as its id, @ and its depth, with a + when it is open, so one comparison
// covers order, nesting and open folders. The root has no row of its own; its children are at
// depth 0.
std::vector<std::string> rowIDs(const DuplicateTreeUIState& state) {
  std::vector<std::string> ids;
  for (const FlattenedDuplicateRow& row : state.visibleRows.get()) {
    ids.push_back(row.id() + "@" + std::to_string(row.depth) + (row.isExpanded ? "+" : ""));
  }
  return ids;
}

// The two expected flags are reset and remember. A reset comes from force or from a root id other
// than the last one; remembering goes with a reset and also happens when just the copy count
// changed. A tree pruned from 4 copies to 3 gives {false, true}: the new count is kept and the
// open folders are left alone.
TEST(DuplicateTreeSyncTest, DecidesBetweenResetRememberAndNothing) {
  struct Case {
    const char* name;
    std::string rootID;
    int64_t rootCount;
    std::string lastID;
    int64_t lastCount;
    bool force;
    DuplicateTreeSyncDecision expected;
  };
  // A fresh state holds an empty id and the count -1. A tree whose id is empty too is not another
  // tree, yet its count of 0 differs from -1 and is remembered.
  const std::vector<Case> cases{
      {"fresh state meets a tree", "dir:/r", 4, "", -1, false, {true, true}},
      {"fresh state, forced", "dir:/r", 4, "", -1, true, {true, true}},
      {"another tree", "dir:/s", 4, "dir:/r", 4, false, {true, true}},
      {"same tree pruned", "dir:/r", 3, "dir:/r", 4, false, {false, true}},
      {"same tree, same count", "dir:/r", 4, "dir:/r", 4, false, {false, false}},
      {"same tree, forced", "dir:/r", 4, "dir:/r", 4, true, {true, true}},
      {"a tree with an empty id on a fresh state", "", 0, "", -1, false, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DuplicateTreeUIState::decideSync(c.rootID, c.rootCount, c.lastID, c.lastCount, c.force), c.expected);
  }
}

// A root of 14 children: files at 0-11 but folder d3 at 3, and folder d13 at
// 13 (past the first twelve).
DuplicateTreeNode wideRoot(int64_t extraCopies = 0) {
  std::vector<DuplicateTreeNodeRef> children;
  for (int index = 0; index < 14; ++index) {
    const std::string path = "/r/n" + std::to_string(index);
    if (index == 3 || index == 13) {
      children.push_back(folderNode("/r/d" + std::to_string(index), {fileNode("/r/d" + std::to_string(index) + "/x", "h")}));
    } else {
      children.push_back(fileNode(path, "h"));
    }
  }
  // Extras come after the first 14 children, so they raise the copy count without changing the
  // root's id or its first twelve children. wideRoot(2) and wideRoot(1) can thus stand for one
  // tree before and after a prune, with 16 and 15 copies.
  for (int64_t extra = 0; extra < extraCopies; ++extra) {
    children.push_back(fileNode("/r/extra" + std::to_string(extra), "h"));
  }
  return *folderNode("/r", std::move(children));
}

TEST(DuplicateTreeSyncTest, AResetOpensTheRootAndTheFoldersAmongItsFirstTwelveChildren) {
  DuplicateTreeUIState state;
  state.syncAndFlatten(wideRoot(), false);
  EXPECT_EQ(state.expandedDirIDs.get().ids(), (std::unordered_set<std::string>{"dir:/r", "dir:/r/d3"}));
  EXPECT_EQ(state.lastRootID(), "dir:/r");
  EXPECT_EQ(state.lastRootCount(), 14);
  // d3 shows its copy, d13 starts closed.
  const std::vector<std::string> ids = rowIDs(state);
  // 14 children and the one file in d3 make 15 rows, which moves d13 from index 13 to 14.
  ASSERT_EQ(ids.size(), 15U);
  EXPECT_EQ(ids[3], "dir:/r/d3@0+");
  EXPECT_EQ(ids[4], "file:/r/d3/x@1");
  EXPECT_EQ(ids[14], "dir:/r/d13@0");
}

TEST(DuplicateTreeSyncTest, APrunedTreeKeepsWhatIsOpenAndAnotherTreeResetsTheFoldersOnly) {
  DuplicateTreeUIState state;
  state.syncAndFlatten(wideRoot(2), false);
  state.toggleDirectory("dir:/r/d13", wideRoot(2));
  state.toggleSiblingList("file:/r/n0");
  state.searchText.set("  ");

  // Same id, fewer copies: folders and copy lists stay, the rows follow the tree.
  state.syncAndFlatten(wideRoot(1), false);
  EXPECT_TRUE(state.expandedDirIDs.get().contains("dir:/r/d13"));
  EXPECT_TRUE(state.expandedSiblingFileIDs.get().contains("file:/r/n0"));
  EXPECT_EQ(state.lastRootCount(), 15);
  EXPECT_EQ(state.visibleRows.get().size(), 17U);  // a filter of spaces is no filter

  // Another tree: folders reset; copy lists and the filter stay.
  const DuplicateTreeNode other = *folderNode("/s", {folderNode("/s/a", {fileNode("/s/a/x", "h")})});
  state.syncAndFlatten(other, false);
  // The new root id resets the folders, but the list of n0 stays open although this tree has no
  // such file.
  EXPECT_EQ(state.expandedDirIDs.get().ids(), (std::unordered_set<std::string>{"dir:/s", "dir:/s/a"}));
  EXPECT_TRUE(state.expandedSiblingFileIDs.get().contains("file:/r/n0"));
  EXPECT_EQ(state.searchText.get(), "  ");
}

// The limit of twelve counts children, not folders. The files take up all twelve places, so late,
// the thirteenth child, stays closed even on a forced reset.
TEST(DuplicateTreeSyncTest, ARootWhoseFirstTwelveChildrenAreFilesOpensNoFolder) {
  std::vector<DuplicateTreeNodeRef> children;
  for (int index = 0; index < 12; ++index) {
    children.push_back(fileNode("/r/f" + std::to_string(index), "h"));
  }
  children.push_back(folderNode("/r/late", {fileNode("/r/late/x", "h")}));
  DuplicateTreeUIState state;
  state.syncAndFlatten(*folderNode("/r", children), true);
  EXPECT_EQ(state.expandedDirIDs.get().ids(), (std::unordered_set<std::string>{"dir:/r"}));
  EXPECT_EQ(rowIDs(state).back(), "dir:/r/late@0");
}

TEST(DuplicateTreeStateTest, FilterOpensTheFilteredTreeAndClearingItBringsBackTheOpenFolders) {
  const DuplicateTreeNode root = testing::treeOf(testing::plantedGroups());
  DuplicateTreeUIState state;
  state.syncAndFlatten(root, true);
  // The first sync opened backup and photos; collapsing leaves the root alone open. The filters
  // below must not disturb that set, because clearing the filter goes back to it.
  state.collapseAll(root);
  const std::vector<std::string> collapsed = rowIDs(state);
  EXPECT_EQ(collapsed, (std::vector<std::string>{"dir:/r/backup@0", "dir:/r/photos@0", "file:/r/c.txt@0"}));

  // A folder's name: that folder whole, every folder open.
  state.searchText.set("BACKUP\n");
  state.syncAndFlatten(root, false);
  EXPECT_EQ(rowIDs(state),
            (std::vector<std::string>{"dir:/r/backup@0+", "dir:/r/backup/old@1+", "file:/r/backup/old/a.jpg@2",
                                      "file:/r/backup/a.jpg@1", "file:/r/backup/b.jpg@1", "file:/r/backup/c.txt@1"}));
  // A hash: the copies of that group only.
  state.searchText.set("bbbb");
  state.syncAndFlatten(root, false);
  EXPECT_EQ(rowIDs(state), (std::vector<std::string>{"dir:/r/backup@0+", "file:/r/backup/b.jpg@1",
                                                      "dir:/r/photos@0+", "file:/r/photos/b.jpg@1"}));
  // Toggling under a filter changes the set, not what is shown.
  state.toggleDirectory("dir:/r/photos", root);
  EXPECT_EQ(rowIDs(state).size(), 4U);
  // Nothing matches: no rows.
  state.searchText.set("zzz");
  state.syncAndFlatten(root, false);
  EXPECT_TRUE(state.visibleRows.get().empty());
  // Cleared: the folders open before, plus the one toggled meanwhile.
  state.searchText.set("");
  state.syncAndFlatten(root, false);
  EXPECT_EQ(rowIDs(state), (std::vector<std::string>{"dir:/r/backup@0", "dir:/r/photos@0+", "file:/r/photos/a.jpg@1",
                                                      "file:/r/photos/b.jpg@1", "file:/r/c.txt@0"}));
}

TEST(DuplicateTreeStateTest, CollapseClosesCopyListsExpandKeepsThemAndATwiceToggledFolderIsAsBefore) {
  const DuplicateTreeNode root = testing::treeOf(testing::plantedGroups());
  DuplicateTreeUIState state;
  state.syncAndFlatten(root, true);
  state.toggleSiblingList("file:/r/c.txt");
  state.expandAll(root);
  EXPECT_TRUE(state.expandedSiblingFileIDs.get().contains("file:/r/c.txt"));
  EXPECT_EQ(state.visibleRows.get().size(), 10U);  // 3 folders and 7 copies

  const std::vector<std::string> before = rowIDs(state);
  state.toggleDirectory("dir:/r/backup", root);
  // Closing backup hides old and the four copies below it, 5 of the 10 rows.
  EXPECT_EQ(state.visibleRows.get().size(), 5U);
  state.toggleDirectory("dir:/r/backup", root);
  // old comes back open as well: closing a folder takes its own id out of the set and leaves those
  // of the folders inside it.
  EXPECT_EQ(rowIDs(state), before);

  state.collapseAll(root);
  EXPECT_TRUE(state.expandedSiblingFileIDs.get().empty());
  EXPECT_EQ(state.expandedDirIDs.get().ids(), (std::unordered_set<std::string>{"dir:/r"}));
  // The sibling toggle itself never makes rows.
  state.toggleSiblingList("file:/r/c.txt");
  EXPECT_EQ(state.visibleRows.get().size(), 3U);
}

TEST(DuplicateTreeStateTest, ObserversHearBeforeEveryChange) {
  const DuplicateTreeNode root = testing::treeOf(testing::plantedGroups());
  DuplicateTreeUIState state;
  // Each announcement overwrites this, so what remains is the row count the last one saw. Starting
  // at 99 makes the final 0 proof that the slot ran. A listener that reads the state inside the
  // slot gets the values from before the change.
  size_t rowsSeen = 99;
  QObject::connect(&state, &ObservableObject::objectWillChange, [&] { rowsSeen = state.visibleRows.get().size(); });
  state.syncAndFlatten(root, true);
  // The last announcement came before the rows were stored.
  EXPECT_EQ(rowsSeen, 0U);
  EXPECT_FALSE(state.visibleRows.get().empty());
}

// The index is h % 8, where h starts at 0 and takes h * 31 + byte for up to eight bytes. For "abc"
// that is 97, then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354, and 96354 % 8 = 2. An empty
// hash leaves h at 0 and gets the first colour.
TEST(DuplicateTreePresenterTest, ColourOfAHashComesFromItsFirstEightBytes) {
  struct Case {
    std::string hash;
    size_t index;
  };
  for (const Case& c : {Case{"", 0}, Case{"abc", 2}, Case{"a", 1}, Case{"ab", (97 * 31 + 98) % 8}}) {
    SCOPED_TRACE(c.hash);
    EXPECT_EQ(DuplicateTreePresenter::hashPaletteIndex(c.hash), c.index);
  }
  // "01234567": 8 bytes of h = h × 31 + b, checked by hand once.
  uint64_t h = 0;
  for (const char byte : std::string("01234567")) {
    // The cast matters where plain char is signed: a byte above 127 would otherwise be added as a
    // negative number.
    h = h * 31 + static_cast<unsigned char>(byte);
  }
  EXPECT_EQ(DuplicateTreePresenter::hashPaletteIndex("01234567"), h % 8);
  // Only the first 8 bytes count.
  EXPECT_EQ(DuplicateTreePresenter::hashPaletteIndex("0123456789abcdef"), h % 8);
  EXPECT_EQ(DuplicateTreePresenter::hashPaletteIndex("01234567ffff"), h % 8);
  EXPECT_EQ(DuplicateTreePresenter::colorForHash(""), vorn::vornColor(0x47E6C1));
  EXPECT_EQ(DuplicateTreePresenter::colorForHash("abc"), vorn::vornColor(0xFBBF24));
  // The order counts as much as the colours, since the index picks the entry: swapping two would
  // recolour the groups that fall on them.
  const std::array<uint32_t, 8> expected{0x47E6C1, 0x38BDF8, 0xFBBF24, 0xF472B6, 0xA78BFA, 0xFB923C, 0xA3E635, 0x60A5FA};
  for (size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(DuplicateTreePresenter::hashPalette()[index], vorn::vornColor(expected[index]));
  }
}

TEST(DuplicateTreePresenterTest, BadgeAndIndentation) {
  // The badge takes at most six characters of the hash. A shorter hash is shown whole, and an
  // empty one leaves a bare #.
  EXPECT_EQ(DuplicateTreePresenter::hashBadge("", 2), QStringLiteral("# • 2×"));
  EXPECT_EQ(DuplicateTreePresenter::hashBadge("abc", 3), QStringLiteral("#abc • 3×"));
  EXPECT_EQ(DuplicateTreePresenter::hashBadge("0123456789", 12), QStringLiteral("#012345 • 12×"));

  using DuplicateTreePresenter::RowPart;
  struct Case {
    int64_t depth;
    RowPart part;
    double inset;
  };
  // The inset is a base for the part, 6 for a folder, 14 for a file and 42 for a copy list, plus
  // 18 a level. Depth is held between 0 and 10: a file at 10 gets 14 + 180 = 194, and so does one
  // at 25, while a folder at -3 gets the plain 6.
  for (const Case& c : {Case{0, RowPart::folderRow, 6}, Case{0, RowPart::fileRow, 14}, Case{0, RowPart::copyList, 42},
                        Case{1, RowPart::fileRow, 32}, Case{10, RowPart::fileRow, 194}, Case{25, RowPart::fileRow, 194},
                        Case{11, RowPart::folderRow, 186}, Case{10, RowPart::copyList, 222},
                        Case{-3, RowPart::folderRow, 6}}) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(DuplicateTreePresenter::leadingInset(c.depth, c.part), c.inset);
  }
}

TEST(DuplicateTreePresenterTest, TextsInEnglishAndTurkish) {
  const vorn::VornLanguage en = vorn::VornLanguage::en;
  const vorn::VornLanguage tr = vorn::VornLanguage::tr;
  EXPECT_EQ(DuplicateTreePresenter::duplicateCountText(7, en), "7 dups");
  EXPECT_EQ(DuplicateTreePresenter::duplicateCountText(7, tr), "7 kopya");
  EXPECT_EQ(DuplicateTreePresenter::otherCopiesText(1, en), "1 other copy");
  // 21 shows that the singular does not go by the last digit.
  EXPECT_EQ(DuplicateTreePresenter::otherCopiesText(21, en), "21 other copies");
  EXPECT_EQ(DuplicateTreePresenter::otherCopiesText(2, tr), "2 diğer kopya");
  EXPECT_EQ(DuplicateTreePresenter::overSelectionWarning(2, en),
            "Warning: All copies of 2 duplicate group(s) are selected. Keep at least 1 original to avoid data loss.");
  EXPECT_EQ(DuplicateTreePresenter::overSelectionWarning(12345, tr),
            "Uyarı: 12.345 kopya grubunun TÜM kopyaları seçili. Veri kaybını önlemek için en az 1 orijinal koruyun.");
  // A count of thousands grouped as beside it in the window ("120,000").
  EXPECT_EQ(DuplicateTreePresenter::duplicateCountText(60000, en), "60,000 dups");
  EXPECT_EQ(DuplicateTreePresenter::duplicateCountText(60000, tr), "60.000 kopya");
  EXPECT_EQ(DuplicateTreePresenter::rowCountText(42, en), "42 rows");
  EXPECT_EQ(DuplicateTreePresenter::rowCountText(42, tr), "42 satır");
  // Grouped as the interface language groups, as the disk map's counts are.
  EXPECT_EQ(DuplicateTreePresenter::rowCountText(1234567, en), "1,234,567 rows");
  EXPECT_EQ(DuplicateTreePresenter::rowCountText(1234567, tr), "1.234.567 satır");
  // Fixed labels come as one set for a language. The texts above are functions of their own
  // because the count decides their grouping and, in English, the plural.
  const DuplicateTreePresenter::Texts turkish = DuplicateTreePresenter::texts(tr);
  EXPECT_EQ(turkish.filterPlaceholder, "Klasör, dosya adı veya SHA-256 ara…");
  EXPECT_EQ(turkish.expandAll, "Tümünü Aç");
  EXPECT_EQ(turkish.collapse, "Daralt");
  EXPECT_EQ(turkish.clearSelection, "Seçimi Temizle");
  EXPECT_EQ(turkish.keepOneEach, "Her Gruptan 1 Orijinal Koru");
  EXPECT_EQ(turkish.selectCopies, "Kopyaları Seç");
  EXPECT_EQ(turkish.keepMaster, "Orijinal Koru");
  EXPECT_EQ(turkish.quickLook, "Hızlı Önizleme (Space)");
  EXPECT_EQ(turkish.noMatch, "Filtrenizle eşleşen kopya dosya yok.");
}

}  // namespace
}  // namespace sorvik
