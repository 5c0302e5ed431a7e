// The folder-level duplicate selections (safe copies, a master folder, one
// copy kept per group) and which item the preview window shows.

#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikWorkspace/support/WorkspaceTestBed.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvik {
namespace {

using testing::WorkspaceTestBed;

// Records what the view model asks of the preview window.
class RecordingPreviewPanel final : public PreviewPanel {
 public:
  // The verb goes in front of the path, so a test that expects "toggle /r/n" fails if the view
  // model calls preview for the same path. Calls are kept in the order they arrive.
  void preview(const std::string& path) override { calls.push_back("preview " + path); }
  void toggle(const std::string& path) override { calls.push_back("toggle " + path); }
  std::vector<std::string> calls;
};

// Fixture with three duplicate groups laid over sibling folders: g1 has copies in Projects,
// Projects2 and Other, g2 in Projects/sub and Other, g3 in Projects2 and Other. The expected
// selections and counts below are worked out from this layout, so changing a path here changes
// them too.
class WorkspaceDuplicateSelectionTest : public ::testing::Test {
 protected:
  // The recording panel must be in the services before the view model is built from them. It
  // already exists at that point, because the member initializers run before this body.
  WorkspaceDuplicateSelectionTest() {
    WorkspaceServices services = bed.services();
    services.previewPanel = panel;
    viewModel = std::make_unique<CleanWorkspaceViewModel>(services);
    bed.finishWork();
    // "Projects2" begins with the name "Projects" but is not inside it.
    viewModel->duplicateGroups.set({
        DuplicateGroup("g1", 100, {"/u/Projects/a.txt", "/u/Projects2/a.txt", "/u/Other/a.txt"}),
        DuplicateGroup("g2", 100, {"/u/Projects/sub/b.txt", "/u/Other/b.txt"}),
        DuplicateGroup("g3", 100, {"/u/Projects2/c.txt", "/u/Other/c.txt"}),
    });
  }

  // Gives an empty string when no toast is up, so a missing toast shows as a text mismatch instead
  // of dereferencing an empty optional.
  std::string toastText() const { return viewModel->toast.get() ? testing::toastShown(*viewModel)->first : ""; }

  // Declared first so that it is destroyed last: members go in reverse order, the view model
  // before the panel and the bed.
  WorkspaceTestBed bed;
  std::shared_ptr<RecordingPreviewPanel> panel = std::make_shared<RecordingPreviewPanel>();
  std::unique_ptr<CleanWorkspaceViewModel> viewModel;
};

// Groups with a copy inside the master get their copies elsewhere selected and those inside
// deselected; groups with no copy there keep whatever was selected. For /u/Projects, g1 gives
// Projects2/a and Other/a and g2 gives Other/b, which makes the 3 of the toast.
TEST_F(WorkspaceDuplicateSelectionTest, AMasterFolderKeepsItsOwnCopiesAndSelectsTheCopiesElsewhere) {
  struct Case {
    const char* master;
    std::set<std::string> selected;
    const char* toast;
  };
  // Chosen to cover each effect for /u/Projects: sub/b.txt lies inside the master and must be
  // dropped, Projects2/c.txt belongs to a group the master has no part in and must stay, and
  // Other/a.txt is selected already yet still counts among the 3.
  const std::set<std::string> before{"/u/Projects/sub/b.txt", "/u/Projects2/c.txt", "/u/Other/a.txt"};
  // The spelling with ".." must act as /u/Projects2 and be named so in the toast. A master that
  // holds no copy leaves the selection as it was and reports 0.
  const std::vector<Case> cases{
      {"/u/Projects",
       {"/u/Projects2/a.txt", "/u/Other/a.txt", "/u/Other/b.txt", "/u/Projects2/c.txt"},
       "Protected 'Projects' as master — selected 3 copy(s) in other folders."},
      {"/u/Projects2",
       {"/u/Projects/sub/b.txt", "/u/Projects/a.txt", "/u/Other/a.txt", "/u/Other/c.txt"},
       "Protected 'Projects2' as master — selected 3 copy(s) in other folders."},
      {"/u/Projects/../Projects2",
       {"/u/Projects/sub/b.txt", "/u/Projects/a.txt", "/u/Other/a.txt", "/u/Other/c.txt"},
       "Protected 'Projects2' as master — selected 3 copy(s) in other folders."},
      {"/u/Elsewhere", before, "Protected 'Elsewhere' as master — selected 0 copy(s) in other folders."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.master);
    // Each call rewrites the selection, so every case starts again from the same one.
    viewModel->selectedDuplicateURLs.set(before);
    viewModel->protectMasterFolderInDuplicateTree(test.master);
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), test.selected);
    EXPECT_EQ(toastText(), test.toast);
    // Holds for the master with no copies too: a count of 0 is still an ordinary message.
    EXPECT_FALSE(viewModel->toast.get()->isError);
  }
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->protectMasterFolderInDuplicateTree("/u/Projects");
  EXPECT_EQ(toastText(), "'Projects' orijinal korundu — diğer klasörlerdeki 3 kopya seçildi.");
}

// A copy is picked only while its group keeps another one. Inside /u/Projects, g1 and g2 each have
// one copy and others outside, so both are picked; g3 has none there.
TEST_F(WorkspaceDuplicateSelectionTest, SafeCopiesInsideAFolderAreAddedToTheSelection) {
  struct Case {
    const char* folder;
    std::set<std::string> selected;
    const char* toast;
  };
  // The toast counts what the call picks, not the size of the selection. For /u that is 2 of g1, 1
  // of g2 and 1 of g3, so 4, while the selection holds 5 paths with the one set beforehand.
  const std::vector<Case> cases{
      {"/u/Projects", {"/u/Other/c.txt", "/u/Projects/a.txt", "/u/Projects/sub/b.txt"},
       "Safely selected 2 duplicate copy(s) inside 'Projects'."},
      {"/u/Empty", {"/u/Other/c.txt"}, "Safely selected 0 duplicate copy(s) inside 'Empty'."},
      // Every group lies wholly under /u: each keeps one copy (undated: the first by path).
      {"/u",
       {"/u/Other/c.txt", "/u/Projects/a.txt", "/u/Projects2/a.txt", "/u/Projects/sub/b.txt", "/u/Projects2/c.txt"},
       "Safely selected 4 duplicate copy(s) inside 'u'."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.folder);
    // This path is not picked by any of the calls, so finding it afterwards shows that the call
    // adds to the selection and does not replace it.
    viewModel->selectedDuplicateURLs.set({"/u/Other/c.txt"});
    viewModel->selectSafeCopiesInFolder(test.folder);
    EXPECT_EQ(viewModel->selectedDuplicateURLs.get(), test.selected);
    EXPECT_EQ(toastText(), test.toast);
  }
  // The last case left both copies of Projects selected, and the count is still 2: copies already
  // selected are counted again.
  viewModel->language.set(vorn::VornLanguage::tr);
  viewModel->selectSafeCopiesInFolder("/u/Projects");
  EXPECT_EQ(toastText(), "'Projects' içindeki 2 kopya güvenle seçildi.");
}

TEST_F(WorkspaceDuplicateSelectionTest, EveryGroupKeepsOneCopyAndFullySelectedGroupsAreNamed) {
  // All three copies of g1, one of the two of g2 and both of g3.
  viewModel->selectedDuplicateURLs.set(
      {"/u/Projects/a.txt", "/u/Projects2/a.txt", "/u/Other/a.txt", "/u/Projects/sub/b.txt", "/u/Projects2/c.txt",
       "/u/Other/c.txt"});
  EXPECT_EQ(viewModel->fullySelectedDuplicateHashes(), (std::unordered_set<std::string>{"g1", "g3"}));
  // Cleared first, so the check for no toast below speaks of the next call alone.
  viewModel->toast.set(std::nullopt);
  // Only the full groups give a copy back, here the first by path: Projects/a.txt of g1 and
  // Projects2/c.txt of g3. The partly selected g2 is left alone.
  viewModel->preserveAtLeastOneOriginalPerGroup();
  EXPECT_EQ(viewModel->selectedDuplicateURLs.get(),
            (std::set<std::string>{"/u/Projects2/a.txt", "/u/Other/a.txt", "/u/Projects/sub/b.txt", "/u/Other/c.txt"}));
  EXPECT_TRUE(viewModel->fullySelectedDuplicateHashes().empty());
  EXPECT_EQ(viewModel->toast.get(), std::nullopt);

  // The selection still holds paths here, but with no groups there is nothing to name.
  viewModel->duplicateGroups.set({});
  EXPECT_TRUE(viewModel->fullySelectedDuplicateHashes().empty());
}

TEST_F(WorkspaceDuplicateSelectionTest, FullySelectedGroupsAndSelectedBytesFollowEveryWriteOfTheSelectionAndTheGroups) {
  // The answers are kept between writes: each step writes one of the two
  // fields in its own way and both answers must follow it at once. Every
  // copy is 100 bytes; a copy counts its bytes only under its listed
  // spelling.
  struct Step {
    const char* what;
    std::function<void(CleanWorkspaceViewModel&)> write;
    std::unordered_set<std::string> fullySelected;
    int64_t selectedBytes;
  };
  const std::vector<DuplicateGroup> groups = viewModel->duplicateGroups.get();
  // A separate copy, so the view model sees the longer g2 only when a step sets it.
  std::vector<DuplicateGroup> grown = groups;
  std::vector<std::string> grownFiles = grown[1].files.toVector();
  grownFiles.push_back("/u/Third/b.txt");
  grown[1].files = grownFiles;
  // The steps build on each other: each starts from the fields the one before left, so their order
  // and the expected numbers belong together.
  const std::vector<Step> steps{
      {"a selection set whole",
       [](CleanWorkspaceViewModel& vm) { vm.selectedDuplicateURLs.set({"/u/Projects/sub/b.txt", "/u/Other/b.txt"}); },
       {"g2"},
       200},
      {"a copy taken out in place",
       [](CleanWorkspaceViewModel& vm) {
         // Changes the set inside the field instead of assigning a new one, the other way a write
         // can reach it.
         vm.selectedDuplicateURLs.mutate([](std::set<std::string>& chosen) { chosen.erase("/u/Other/b.txt"); });
       },
       {},
       100},
      {"the same copy put back in place",
       [](CleanWorkspaceViewModel& vm) {
         vm.selectedDuplicateURLs.mutate([](std::set<std::string>& chosen) { chosen.insert("/u/Other/b.txt"); });
       },
       {"g2"},
       200},
      {"as many groups again, one with a copy more",
       [&](CleanWorkspaceViewModel& vm) { vm.duplicateGroups.set(grown); },
       {},
       200},
      {"the copy more selected under another spelling",
       [](CleanWorkspaceViewModel& vm) {
         // Whether a group is full ignores the spelling, so g2 with its three files is full again.
         // The bytes do not: only the two copies selected as listed count, 2 x 100 = 200.
         vm.selectedDuplicateURLs.mutate([](std::set<std::string>& chosen) { chosen.insert("/u/Third/./b.txt"); });
       },
       {"g2"},
       200},
      {"the groups changed in place",
       [](CleanWorkspaceViewModel& vm) {
         // The number of groups stays at three again. g2 gets a fourth, unselected file and is no
         // longer full; g3 becomes cheaper, but none of its copies is selected yet, so the bytes
         // stay at 200.
         vm.duplicateGroups.mutate([](std::vector<DuplicateGroup>& all) {
           std::vector<std::string> files = all[1].files.toVector();
           files.push_back("/u/Fourth/b.txt");
           all[1].files = files;
           all[2].freedBytesEach = 50;  // what removing a copy frees
         });
       },
       {},
       200},
      {"a copy of the cheaper group selected",
       [](CleanWorkspaceViewModel& vm) {
         // Adds one copy at the new 50 bytes, 200 + 50 = 250. The other copy of g3 is unselected,
         // so the group is not full.
         vm.selectedDuplicateURLs.mutate([](std::set<std::string>& chosen) { chosen.insert("/u/Other/c.txt"); });
       },
       {},
       250},
      {"no groups", [](CleanWorkspaceViewModel& vm) { vm.duplicateGroups.set({}); }, {}, 0},
      {"no selection", [](CleanWorkspaceViewModel& vm) { vm.selectedDuplicateURLs.set({}); }, {}, 0},
  };
  // Asking before the first write means there are already empty answers that the first step has to
  // replace.
  EXPECT_TRUE(viewModel->fullySelectedDuplicateHashes().empty());
  EXPECT_EQ(viewModel->selectedDuplicateBytes(), 0);
  for (const Step& step : steps) {
    step.write(*viewModel);
    EXPECT_EQ(viewModel->fullySelectedDuplicateHashes(), step.fullySelected) << step.what;
    EXPECT_EQ(viewModel->selectedDuplicateBytes(), step.selectedBytes) << step.what;
    // Asked again without a write: the same answers.
    EXPECT_EQ(viewModel->fullySelectedDuplicateHashes(), step.fullySelected) << step.what;
    EXPECT_EQ(viewModel->selectedDuplicateBytes(), step.selectedBytes) << step.what;
  }
}

// The order of precedence is the remembered preview, the hovered node, the selected node, a
// selected duplicate, then the first selected large file that the list shows.
TEST_F(WorkspaceDuplicateSelectionTest, TheSpaceBarPreviewsTheFirstItemThatHasTheFocus) {
  constexpr int64_t mib = 1'048'576;
  const auto big = [&](const char* path, int64_t mebibytes) {
    return LargeFileItem(path, "f", mebibytes * mib, mebibytes * mib, std::nullopt);
  };
  // With disk.img and movie.mkv both selected, movie.mkv (900 MiB) must win over disk.img (80
  // MiB), although disk.img comes first in the selection's own path order. The 10 MiB file falls
  // below the size filter in force.
  viewModel->diskScanResult.set(DiskScanResult{DiskNode(std::nullopt, "r", "/r", true, 1, 1, 0),
                                               {big("/r/small.iso", 10), big("/r/movie.mkv", 900),
                                                big("/r/disk.img", 80)},
                                               {},
                                               0,
                                               0});
  struct Case {
    const char* name;
    std::optional<std::string> focused;
    std::optional<std::string> hovered;
    std::optional<std::string> selectedNode;
    std::set<std::string> duplicates;
    std::set<std::string> largeFiles;
    std::string search;
    std::optional<std::string> shown;
  };
  const std::vector<Case> cases{
      {"nothing", {}, {}, {}, {}, {}, "", std::nullopt},
      {"the previewed item first", "/r/seen.png", "/r/h", "/r/n", {"/r/d"}, {"/r/disk.img"}, "", "/r/seen.png"},
      {"hover over a selected node", {}, "/r/h", "/r/n", {"/r/d"}, {}, "", "/r/h"},
      {"a selected node over copies and files", {}, {}, "/r/n", {"/r/d"}, {"/r/disk.img"}, "", "/r/n"},
      {"a selected copy over files", {}, {}, {}, {"/r/d"}, {"/r/disk.img"}, "", "/r/d"},
      {"the first large file in display order", {}, {}, {}, {}, {"/r/disk.img", "/r/movie.mkv"}, "", "/r/movie.mkv"},
      {"a file hidden by the size filter", {}, {}, {}, {}, {"/r/small.iso", "/r/disk.img"}, "", "/r/disk.img"},
      {"a file hidden by the search", {}, {}, {}, {}, {"/r/disk.img"}, "movie", std::nullopt},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The panel and the view model are shared by the cases, so the calls are cleared and every
    // source of focus is set anew, empty ones included.
    panel->calls.clear();
    viewModel->focusedPreviewURL.set(test.focused);
    viewModel->hoverMonitor.hoveredNodeID.set(test.hovered);
    viewModel->selectedDiskNodeID.set(test.selectedNode);
    viewModel->selectedDuplicateURLs.set(test.duplicates);
    viewModel->selectedLargeFileIDs.set(test.largeFiles);
    viewModel->largeFileSearchText.set(test.search);
    viewModel->toggleQuickLookForFocusedItem();
    // With nothing to show, the panel must not be called at all.
    const std::vector<std::string> expected =
        test.shown ? std::vector<std::string>{"toggle " + *test.shown} : std::vector<std::string>{};
    EXPECT_EQ(panel->calls, expected);
  }
}

TEST_F(WorkspaceDuplicateSelectionTest, AnExplicitPreviewIsRememberedForTheSpaceBar) {
  // A selected node that Space would otherwise show, so the toggles below prove that the
  // remembered file comes before it.
  viewModel->selectedDiskNodeID.set("/r/n");
  // The panel gets the path as given, while the remembered one is normalized; the later Space
  // presses therefore send /r/photo.png.
  viewModel->previewWithQuickLook("/r/x/../photo.png");
  EXPECT_EQ(viewModel->focusedPreviewURL.get(), "/r/photo.png");
  viewModel->toggleQuickLookForFocusedItem();
  viewModel->toggleQuickLookForFocusedItem();
  EXPECT_EQ(panel->calls,
            (std::vector<std::string>{"toggle /r/x/../photo.png", "toggle /r/photo.png", "toggle /r/photo.png"}));
}

// A row's eye pressed a second time closes the window it opened, as Space
// does: each press is a toggle, which closes the window showing that file.
TEST_F(WorkspaceDuplicateSelectionTest, TheEyePressedAgainClosesThePreview) {
  viewModel->previewWithQuickLook("/r/photo.png");
  viewModel->previewWithQuickLook("/r/photo.png");
  // A different file goes out as a plain toggle as well: the view model sends the same call
  // whatever was shown before.
  viewModel->previewWithQuickLook("/r/other.png");
  EXPECT_EQ(panel->calls,
            (std::vector<std::string>{"toggle /r/photo.png", "toggle /r/photo.png", "toggle /r/other.png"}));
}

}  // namespace
}  // namespace sorvik
