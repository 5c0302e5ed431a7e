#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"
#include "SorvikUI/Views/Duplicates/DuplicateFixtures.h"

#include <gtest/gtest.h>


#include <limits>
#include <map>
#include <string>

namespace sorvik {
namespace {

namespace P = DuplicatesWorkspacePresenter;
using vorn::VornLanguage;

TEST(DuplicatesWorkspacePresenterTest, ExactContentIsTheFirstThatHolds) {
  struct Case {
    bool analyzing, hasGroups, tree, hasRoot;
    P::ExactContent expected;
    bool deferred = false;
  };
  for (const Case& c : {
           Case{true, false, true, true, P::ExactContent::backgroundAnalysis},
           Case{true, true, true, true, P::ExactContent::folderTree},  // groups held are listed during a pass
           Case{false, false, true, true, P::ExactContent::empty},
           Case{false, true, true, true, P::ExactContent::folderTree},
           Case{false, true, true, false, P::ExactContent::hashGroups},  // tree style without a tree
           Case{false, true, false, true, P::ExactContent::hashGroups},
           // The groups' tree is still being built: said so, in the tree style only.
           Case{false, true, true, false, P::ExactContent::treeBeingBuilt, true},
           Case{true, true, true, false, P::ExactContent::treeBeingBuilt, true},
           Case{false, true, false, false, P::ExactContent::hashGroups, true},
           Case{false, false, true, false, P::ExactContent::empty, true},
       }) {
    EXPECT_EQ(P::exactContent(c.analyzing, c.hasGroups, c.tree, c.hasRoot, c.deferred), c.expected);
  }
}

TEST(DuplicatesWorkspacePresenterTest, FooterAppearsFrom251GroupsWithTheGroupedTotal) {
  EXPECT_EQ(P::listedGroupCount(0), 0U);
  EXPECT_EQ(P::listedGroupCount(250), 250U);
  EXPECT_EQ(P::listedGroupCount(251), 250U);
  EXPECT_FALSE(P::listFooter(250, VornLanguage::en).has_value());
  EXPECT_EQ(P::listFooter(251, VornLanguage::en),
            "Showing top 250 largest duplicate groups of 251. Switch to Folder Tree or Export CSV for all groups.");
  EXPECT_EQ(P::listFooter(251, VornLanguage::tr),
            "En büyük 250 kopya grubu gösteriliyor (toplam 251). Tümü için Klasör Ağacı veya CSV Dışa Aktar kullanın.");
  EXPECT_TRUE(P::listFooter(100000, VornLanguage::en)->contains("of 100,000."));
  EXPECT_TRUE(P::listFooter(100000, VornLanguage::tr)->contains("(toplam 100.000)"));
}

TEST(DuplicatesWorkspacePresenterTest, TrashButtonNamesTheSelectionsSize) {
  EXPECT_EQ(P::trashButtonLabel(false, 0, VornLanguage::en), "Move Selected to Trash");
  EXPECT_EQ(P::trashButtonLabel(false, 0, VornLanguage::tr), "Seçilenleri Çöpe Taşı");
  EXPECT_EQ(P::trashButtonLabel(true, 2500, VornLanguage::en), "Trash (2.5 KB)");
  EXPECT_EQ(P::trashButtonLabel(true, 0, VornLanguage::tr), "Çöpe Taşı (0 B)");
}

TEST(DuplicatesWorkspacePresenterTest, TrashRequestNeverTakesTheLastCopyOfAGroup) {
  const std::vector<DuplicateGroup> groups = testing::plantedGroups();
  struct Case {
    const char* name;
    std::set<std::string> selected;
    std::vector<std::string> urls;
    int64_t estimate;
    std::string title;
  };
  const std::vector<Case> cases{
      {"nothing selected", {}, {}, 0, ""},
      {"one copy of a group", {"/r/backup/b.jpg"}, {"/r/backup/b.jpg"}, 2000, "1 duplicate file(s)"},
      {"every copy of a group: its first stays",
       {"/r/photos/b.jpg", "/r/backup/b.jpg"},
       {"/r/backup/b.jpg"},
       2000,
       "1 duplicate file(s)"},
      {"every copy of two groups, and part of a third",
       {"/r/photos/a.jpg", "/r/backup/a.jpg", "/r/backup/old/a.jpg", "/r/c.txt", "/r/backup/c.txt", "/r/photos/b.jpg"},
       {"/r/backup/a.jpg", "/r/backup/c.txt", "/r/backup/old/a.jpg", "/r/photos/b.jpg"},
       3000 * 2 + 1000 + 2000,
       "4 duplicate file(s)"},
      // It may be what is left of a group that broke up: the last of its
      // content.
      {"a path outside every group is no copy and is never asked for",
       {"/elsewhere/x", "/r/backup/c.txt"},
       {"/r/backup/c.txt"},
       1000,
       "1 duplicate file(s)"},
      {"the only copy of a group of one stays", {"/solo/a"}, {}, 0, ""},
  };
  std::vector<DuplicateGroup> withSolo = groups;
  withSolo.push_back(testing::group("dddd", 50, {"/solo/a"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const P::TrashRequest request = P::duplicateTrashRequest(withSolo, c.selected, VornLanguage::en);
    EXPECT_EQ(request.urls, c.urls);
    EXPECT_EQ(request.estimatedBytes, c.estimate);
    EXPECT_EQ(request.title, c.title);
  }
  EXPECT_EQ(P::duplicateTrashRequest(groups, {"/r/backup/b.jpg", "/r/c.txt"}, VornLanguage::tr).title, "2 kopya dosya");
}

// Copies of one content that free different bytes (a sparse copy, a name of
// a file kept by another name): each item asked for is weighed by its own
// figure, and the first copy a fully selected group keeps takes its own
// figure out of the estimate, not that of another copy.
TEST(DuplicatesWorkspacePresenterTest, TrashRequestWeighsEachCopyByWhatRemovingItFrees) {
  const std::vector<DuplicateGroup> groups{
      DuplicateGroup::withCopies("eeee", 1'000'000, {"/r/sparse.img", "/r/written.img", "/r/linked.img"}, {},
                                 {0, 1'003'520, 0}),
      DuplicateGroup::withCopies("ffff", 5000, {"/r/kept.txt", "/r/small.txt"}, {}, {8192, 8192})};
  struct Case {
    const char* name;
    std::set<std::string> selected;
    std::vector<int64_t> itemBytes;  // in the order the request asks
    int64_t estimate;
  };
  for (const Case& c : std::vector<Case>{
           {"the sparse copy frees nothing", {"/r/sparse.img"}, {0}, 0},
           {"the written copy frees its blocks", {"/r/written.img"}, {1'003'520}, 1'003'520},
           {"every copy: the sparse first stays, the others weigh their own",
            {"/r/sparse.img", "/r/written.img", "/r/linked.img"},
            {0, 1'003'520},
            1'003'520},
           {"small copies by their blocks", {"/r/small.txt"}, {8192}, 8192},
       }) {
    SCOPED_TRACE(c.name);
    const P::TrashRequest request = P::duplicateTrashRequest(groups, c.selected, VornLanguage::en);
    EXPECT_EQ(request.itemBytes, c.itemBytes);
    EXPECT_EQ(request.estimatedBytes, c.estimate);
  }
}

TEST(DuplicatesWorkspacePresenterTest, FunnelAndEmptyTitles) {
  const P::FunnelValues values = P::funnelValues(DuplicateScanStats{1234, 56, 7, 0, 0}, {}, VornLanguage::en);
  EXPECT_EQ(values.filesScanned, "1,234");
  EXPECT_EQ(P::funnelValues(DuplicateScanStats{1234, 56, 7, 0, 0}, {}, VornLanguage::tr).filesScanned, "1.234");
  EXPECT_EQ(values.sizeMatch, "56");
  EXPECT_EQ(values.partialPrint, "7");
  EXPECT_EQ(values.sha256, "0 (0 B)");
  EXPECT_EQ(P::funnelValues(DuplicateScanStats{1, 1, 1, 1, 2'500'000'000},
                            {DuplicateGroup("h", 1'250'000'000, {"/a", "/b", "/c"})}, VornLanguage::en)
                .sha256,
            "1 (2.50 GB)");
  EXPECT_EQ(P::emptyTitle(false, VornLanguage::en), "3-Stage Cryptographic Duplicate Finder");
  EXPECT_EQ(P::emptyTitle(true, VornLanguage::en), "Zero Exact Duplicates Found");
  EXPECT_EQ(P::emptyTitle(true, VornLanguage::tr), "Birebir Kopya Bulunamadı");
}

// The smallest file compared, in the size form of each language.
TEST(DuplicatesWorkspacePresenterTest, TheMinimumSizeNoteNamesTheSizeAsSizesAreShown) {
  struct Case {
    int64_t bytes;
    VornLanguage language;
    const char* note;
  };
  for (const Case& item : {Case{4'096, VornLanguage::en, "Files under 4.1 KB are not compared."},
                           Case{4'096, VornLanguage::tr, "4,1 KB altındaki dosyalar karşılaştırılmaz."},
                           Case{512, VornLanguage::en, "Files under 512 B are not compared."},
                           Case{2'500'000, VornLanguage::tr, "2,5 MB altındaki dosyalar karşılaştırılmaz."}}) {
    EXPECT_EQ(P::minimumSizeNote(item.bytes, item.language), QString::fromUtf8(item.note)) << item.note;
  }
}

// The pass's counters tell how it narrowed the files down; its last pill
// tells what is left: after a move to the Trash took copies away, the groups
// and what they offer now, never what the pass found before the move.
TEST(DuplicatesWorkspacePresenterTest, TheLastPillFollowsTheGroupsLeft) {
  const DuplicateScanStats asScanned{500, 170, 170, 85, 771'900};
  struct Case {
    const char* name;
    std::vector<DuplicateGroup> groups;
    const char* sha256;
  };
  for (const Case& c : std::vector<Case>{
           {"every group moved away", {}, "0 (0 B)"},
           {"one group left", {DuplicateGroup::withCopies("h", 900, {"/a", "/b"}, {}, {4096, 4096})}, "1 (4.1 KB)"},
       }) {
    SCOPED_TRACE(c.name);
    const P::FunnelValues values = P::funnelValues(asScanned, c.groups, VornLanguage::en);
    EXPECT_EQ(values.filesScanned, "500");
    EXPECT_EQ(values.sizeMatch, "170");
    EXPECT_EQ(values.sha256, c.sha256);
  }
}

TEST(DuplicatesWorkspacePresenterTest, GroupCardTexts) {
  EXPECT_EQ(P::copiesLabel(2, VornLanguage::en), "2 identical copies");
  EXPECT_EQ(P::copiesLabel(3, VornLanguage::tr), "3 birebir kopya");
  EXPECT_EQ(P::hashLine("0123456789abcdef"), "SHA-256: 0123456789ab…");
  EXPECT_EQ(P::hashLine("abc"), "SHA-256: abc…");
  EXPECT_EQ(P::sizeEach({1500, 1500}, VornLanguage::en), "1.5 KB each");
  EXPECT_EQ(P::sizeEach({1500, 1500}, VornLanguage::tr), "1,5 KB adet");
  // Copies that free different bytes (a sparse one beside a written one).
  EXPECT_EQ(P::sizeEach({0, 1'003'520}, VornLanguage::en), "0 B–1.0 MB each");
  EXPECT_EQ(P::saving(DuplicateGroup("h", 1000, {"/a", "/b"}).reclaimableBytes(), VornLanguage::en), "Save: 1.0 KB");
  EXPECT_EQ(P::saving(DuplicateGroup("h", 1000, {"/a"}).reclaimableBytes(), VornLanguage::tr), "Kazanç: 0 B");
  EXPECT_EQ(P::parentFolder("/r/photos/a.jpg"), "/r/photos");
  EXPECT_EQ(P::parentFolder("/a.jpg"), "/");
  EXPECT_EQ(P::parentFolder("a.jpg"), "");
}

// A copy that frees nothing (another name of its file, or a copy sharing its
// blocks, keeps its data) says so beside its 0 B; an empty file is only 0 B.
TEST(DuplicatesWorkspacePresenterTest, ACopyThatFreesNothingSaysItsDataIsShared) {
  EXPECT_EQ(P::freedText(200'704, 200'000, VornLanguage::en), "200.7 KB");
  EXPECT_EQ(P::freedText(0, 200'000, VornLanguage::en), QString::fromUtf8("0 B · shared"));
  EXPECT_EQ(P::freedText(0, 200'000, VornLanguage::tr), QString::fromUtf8("0 B · paylaşılan"));
  EXPECT_EQ(P::freedText(0, 0, VornLanguage::en), "0 B");
  EXPECT_TRUE(P::sharedDataNote(200'704, 200'000, VornLanguage::en).isEmpty());
  EXPECT_TRUE(P::sharedDataNote(0, 0, VornLanguage::en).isEmpty());
  EXPECT_TRUE(P::sharedDataNote(0, 200'000, VornLanguage::en).contains(QLatin1String("another name of the file")));
  EXPECT_TRUE(P::sharedDataNote(0, 200'000, VornLanguage::tr).contains(QString::fromUtf8("başka bir adında")));
}

// The badge speaks for the group's least alike photo, rounded down: "76%
// match" holds for every photo of a group whose photos lie 0.1 and 0.48
// from the kept one (their mean would say 85%).
TEST(DuplicatesWorkspacePresenterTest, MatchBadgesHoldForEveryPhoto) {
  struct Case {
    std::map<std::string, float> distances;
    float averageDistance;
    const char* badge;
  };
  for (const Case& c : {Case{{{"/b", 0.1F}, {"/c", 0.48F}}, 0.29F, "76% match"},
                        Case{{{"/b", 0.2F}, {"/c", 0.2F}}, 0.2F, "90% match"},
                        Case{{{"/b", 0.75F}, {"/c", 0.0F}}, 0.375F, "62% match"},
                        Case{{{"/b", 0.481F}, {"/c", 0.0F}}, 0.24F, "75% match"},
                        Case{{}, 0.5F, "75% match"}, Case{{}, 0, "100% match"}, Case{{}, 3, "0% match"},
                        Case{{}, -1, "100% match"}, Case{{}, std::numeric_limits<float>::quiet_NaN(), "0% match"}}) {
    const SimilarPhotoGroup group(std::nullopt, {"/a", "/b", "/c"}, {{"/a", 3}, {"/b", 2}, {"/c", 1}},
                                  c.averageDistance, c.distances);
    EXPECT_EQ(P::matchBadge(group, VornLanguage::en), c.badge) << c.averageDistance;
  }
  EXPECT_EQ(P::matchBadge(SimilarPhotoGroup(std::nullopt, {"/a", "/b"}, {}, 0.5F), VornLanguage::tr),
            "75% benzerlik");
}

TEST(DuplicatesWorkspacePresenterTest, SimilarPhotoRequestTakesTheSelectionWithItsSizes) {
  const std::vector<SimilarPhotoGroup> groups{
      SimilarPhotoGroup(std::nullopt, {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}, {{"/p/a.jpg", 300}, {"/p/b.jpg", 200}},
                        0.1F)};
  const P::TrashRequest request = P::similarPhotoTrashRequest(groups, {"/p/b.jpg", "/p/c.jpg"}, VornLanguage::en);
  EXPECT_EQ(request.urls, (std::vector<std::string>{"/p/b.jpg", "/p/c.jpg"}));
  EXPECT_EQ(request.estimatedBytes, 200);  // c has no size
  EXPECT_EQ(request.title, "2 similar photo(s)");
  EXPECT_EQ(P::similarPhotoTrashRequest(groups, {"/p/a.jpg"}, VornLanguage::tr).title, "1 benzer fotoğraf");
  EXPECT_TRUE(P::similarPhotoTrashRequest(groups, {}, VornLanguage::en).urls.empty());
}

}  // namespace
}  // namespace sorvik
