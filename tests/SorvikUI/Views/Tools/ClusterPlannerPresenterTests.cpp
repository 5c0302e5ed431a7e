/*
 * Checks the decisions behind the cluster planner as pure functions: which mode it opens in, which
 * list counts, which footer buttons show and what a scan is started with. Most tests run a table
 * of named cases and print the name when one fails. The two modes keep separate cluster lists, and
 * much of what is checked is that neither list nor root leaks from one mode into the other.
 */
#include "SorvikApp/Views/Tools/ClusterPlannerPresenter.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

namespace C = ClusterPlannerPresenter;
using Mode = C::ClusterPlannerMode;
using vorn::VornLanguage;

ScanCluster cluster(const std::string& id, std::vector<std::string> urls, bool selected) {
  ScanCluster made;
  made.id = id;
  made.title = id;
  made.urls = std::move(urls);
  made.isSelected = selected;
  return made;
}

TEST(ClusterPlannerPresenterTest, ModeOnAppearance) {
  // Either argument being true is enough for the split mode; smart is the fallback when both are
  // false.
  EXPECT_EQ(C::modeOnAppearance(false, false), Mode::smart);
  EXPECT_EQ(C::modeOnAppearance(false, true), Mode::subfolderSplit);
  EXPECT_EQ(C::modeOnAppearance(true, false), Mode::subfolderSplit);
  EXPECT_EQ(C::modeOnAppearance(true, true), Mode::subfolderSplit);
}

TEST(ClusterPlannerPresenterTest, SummaryAndFooterFollowTheCurrentModesSelection) {
  const std::vector<ScanCluster> smart{cluster("smart:a", {"/h/A"}, false), cluster("smart:b", {"/h/B"}, false)};
  // Three selected clusters of four folders make the expected 3 and 12. The fourth is unselected
  // and has one folder, so counting it by mistake would give 4 and 13.
  const std::vector<ScanCluster> subfolders{cluster("sub:1", {"/p/1", "/p/2", "/p/3", "/p/4"}, true),
                                            cluster("sub:2", {"/p/5", "/p/6", "/p/7", "/p/8"}, true),
                                            cluster("sub:3", {"/p/9", "/p/10", "/p/11", "/p/12"}, true),
                                            cluster("sub:4", {"/p/13"}, false)};
  struct Case {
    const char* name;
    Mode mode;
    bool scanning;
    VornLanguage language;
    const char* summary;
    // The three flags are, in order: the sequential button shown, that button enabled, and the
    // parallel button enabled. A scan clears the last two but leaves the first, so the button
    // stays in place while it is disabled.
    C::Footer footer;
  };
  for (const Case& c : {
           Case{"split, three selected", Mode::subfolderSplit, false, VornLanguage::en,
                "Selected: 3 cluster(s) · 12 folder(s)", {true, true, true}},
           Case{"split in Turkish", Mode::subfolderSplit, false, VornLanguage::tr, "Seçili: 3 küme · 12 klasör",
                {true, true, true}},
           Case{"smart with nothing selected", Mode::smart, false, VornLanguage::en,
                "Selected: 0 cluster(s) · 0 folder(s)", {false, false, false}},
           Case{"while scanning", Mode::subfolderSplit, true, VornLanguage::en,
                "Selected: 3 cluster(s) · 12 folder(s)", {true, false, false}},
       }) {
    const std::vector<ScanCluster> selected = C::selectedActiveClusters(c.mode, smart, subfolders);
    EXPECT_EQ(C::selectionSummary(selected, c.language), QString::fromUtf8(c.summary)) << c.name;
    EXPECT_EQ(C::footer(selected.size(), c.scanning), c.footer) << c.name;
  }
  EXPECT_EQ(C::footer(1, false), (C::Footer{false, false, true}));  // one: only the parallel button
}

TEST(ClusterPlannerPresenterTest, ScanArgumentsPerButton) {
  const ScanCluster home = cluster("smart:home", {"/h/Documents", "/h/Desktop"}, false);
  const ScanCluster emptySmart = cluster("smart:none", {}, true);
  const ScanCluster part = cluster("sub:1", {"/p/a", "/p/b"}, false);
  const std::optional<std::string> parent = "/p";
  struct Case {
    const char* name;
    // Holds the clusters, the root the scan is anchored at, and whether they run one after
    // another. A row's scan takes the cluster it is given even though it is not selected, and
    // never runs sequentially in these cases.
    C::ScanArguments got;
    C::ScanArguments expected;
  };
  for (const Case& c : {
           Case{"footer, split, sequential", C::footerScan(Mode::subfolderSplit, {part}, parent, "/h", true),
                {{part}, parent, true}},
           Case{"footer, smart: the home, not the split folder", C::footerScan(Mode::smart, {home}, parent, "/h", false),
                {{home}, "/h", false}},
           Case{"row, smart: its first folder", C::rowScan(home, true, parent), {{home}, "/h/Documents", false}},
           Case{"row, smart without folders: no root", C::rowScan(emptySmart, true, parent),
                {{emptySmart}, std::nullopt, false}},
           Case{"row, subfolder: the parent", C::rowScan(part, false, parent), {{part}, parent, false}},
       }) {
    EXPECT_EQ(c.got, c.expected) << c.name;
  }
}

TEST(ClusterPlannerPresenterTest, BatchButtonsAndParentRow) {
  // The stored size may be one that no button offers. 5 and 10 light up exactly one button each,
  // while 12 lights up none rather than the nearest.
  for (const int64_t stored : {int64_t{5}, int64_t{10}, int64_t{12}}) {
    int active = 0;
    for (const int64_t size : C::batchSizeOptions) {
      active += C::isBatchActive(size, stored) ? 1 : 0;
    }
    EXPECT_EQ(active, stored == 12 ? 0 : 1) << stored;
  }
  EXPECT_EQ(C::parentRow(std::nullopt, VornLanguage::en),
            (C::ParentRow{"No folder chosen", "Pick a parent folder (e.g. ~/develop) to auto-split subfolders."}));
  // The trailing slash matters: the last part of such a path is empty if taken naively, yet the
  // name must be "develop". The full path is shown unchanged beneath it.
  EXPECT_EQ(C::parentRow("/home/u/develop/", VornLanguage::en), (C::ParentRow{"develop", "/home/u/develop/"}));
  EXPECT_EQ(C::emptySplitText(false, VornLanguage::en), "Choose a folder to partition its subfolders into fast clusters.");
  EXPECT_EQ(C::emptySplitText(true, VornLanguage::tr), QString::fromUtf8("Bu klasörde görünür alt klasör bulunamadı."));
}

}  // namespace
}  // namespace sorvik
