/*
 * Pins the texts, flags and trash requests that the large-files presenter derives from file items,
 * a size threshold and a language, with expectations in English and Turkish. Items are built in
 * memory and given made-up paths. For a selection, the listed items and a set of selected ids go
 * in, and one request comes out holding the paths to move, the bytes this frees and a title. The
 * lists hold pointers to items owned by each test's locals, so those locals must stay in place
 * while a list is in use.
 */
#include "SorvikApp/Views/LargeFiles/LargeFilesPresenter.h"
#include "SorvikApp/ViewModels/CleanupSummaryText.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sorvik {
namespace {

namespace P = LargeFilesPresenter;
using vorn::VornLanguage;
using namespace std::chrono_literals;

constexpr int64_t MiB = 1'048'576;

// The name is whatever follows the last slash: for "/h/a.bin" the slash is at 2, so the name
// starts at 3. Without a slash, npos + 1 wraps to 0 and the whole path becomes the name. The item
// has no modification date.
LargeFileItem file(const std::string& path, int64_t allocated, int64_t logical = 0) {
  return LargeFileItem(path, path.substr(path.rfind('/') + 1), allocated, logical, std::nullopt);
}

TEST(LargeFilesPresenterTest, AgeBadgeTextAndWarningFollowTheDays) {
  // A fixed moment rather than the clock, so the ages come out the same on every run.
  const vorn::Date now = vorn::dateFromTimeInterval(1'800'000'000);
  const auto daysAgo = [&](std::chrono::hours ago) {
    LargeFileItem item = file("/h/a.bin", 1);
    item.modificationDate = now - ago;
    return item.daysSinceModified(now);
  };
  struct Case {
    const char* name;
    int64_t days;
    VornLanguage language;
    P::AgeBadge expected;
  };
  for (const Case& c : {
           // The extra hour puts an age clearly inside its day: 89 days and 1 hour count as 89,
           // with no warning, while 90 days and 1 hour count as 90 and turn it on. A date 30 days
           // ahead and a missing date both read as "Today" without a warning.
           Case{"today", 0, VornLanguage::en, {"Today", false}},
           Case{"today tr", 0, VornLanguage::tr, {"Bugün", false}},
           Case{"89 days", daysAgo(89 * 24h + 1h), VornLanguage::en, {"89d old", false}},
           Case{"90 days", daysAgo(90 * 24h + 1h), VornLanguage::en, {"90d old", true}},
           Case{"90 days tr", daysAgo(90 * 24h + 1h), VornLanguage::tr, {"90g eski", true}},
           Case{"a future date", daysAgo(-(30 * 24h)), VornLanguage::en, {"Today", false}},
           Case{"no date", file("/h/b.bin", 1).daysSinceModified(now), VornLanguage::en, {"Today", false}},
       }) {
    EXPECT_EQ(P::ageBadge(c.days, c.language), c.expected) << c.name;
  }
}

TEST(LargeFilesPresenterTest, ExactlyTheChipOfTheThresholdIsActive) {
  struct Case {
    int64_t threshold;
    // One flag per chip, in the order of thresholdsMB. The loop below indexes this array by the
    // presenter's chip count, so it must grow along with the chips.
    std::array<bool, 4> active;
  };
  // A chip is active only on an exact match: 250 lights the third one, and 75, which lies between
  // chips, lights none rather than the nearest.
  for (const Case& c : {Case{50, {true, false, false, false}}, Case{250, {false, false, true, false}},
                        Case{500, {false, false, false, true}}, Case{75, {false, false, false, false}}}) {
    for (size_t chip = 0; chip < P::thresholdsMB.size(); ++chip) {
      EXPECT_EQ(P::isChipActive(P::thresholdsMB[chip], c.threshold), c.active[chip])
          << "threshold " << c.threshold << ", chip " << chip;
    }
  }
  EXPECT_EQ(P::chipLabel(250), "> 250 MB");
}

TEST(LargeFilesPresenterTest, EmptyCardTellsNoScanFromNothingToShow) {
  struct Case {
    bool hasScan;
    int64_t threshold;
    VornLanguage language;
    P::EmptyCard expected;
  };
  // The threshold shows in the title only once there is a scan: the 50 of the first two cases
  // appears nowhere in their texts, the 500 of the last two does.
  for (const Case& c : {
           Case{false, 50, VornLanguage::en, {"Scan a folder to list Large & Forgotten Files", true}},
           Case{false, 50, VornLanguage::tr,
                {"Büyük ve Unutulmuş Dosyaları görmek için bir klasör tarayın", true}},
           Case{true, 500, VornLanguage::en, {"No files larger than 500 MB found", false}},
           Case{true, 500, VornLanguage::tr, {"500 MB üzerinde dosya bulunamadı", false}},
       }) {
    EXPECT_EQ(P::emptyCard(c.hasScan, c.threshold, c.language), c.expected) << c.expected.title.toStdString();
  }
}

TEST(LargeFilesPresenterTest, SortLabelAndFlipGoBothWays) {
  EXPECT_EQ(P::sortLabel(LargeFileSortOrder::largest, VornLanguage::en), "Sort: Largest");
  EXPECT_EQ(P::sortLabel(LargeFileSortOrder::oldest, VornLanguage::tr), "Sırala: En Eski");
  EXPECT_EQ(P::flipped(LargeFileSortOrder::largest), LargeFileSortOrder::oldest);
  EXPECT_EQ(P::flipped(LargeFileSortOrder::oldest), LargeFileSortOrder::largest);
}

TEST(LargeFilesPresenterTest, TrashRequestTakesOnlyTheVisibleSelectionInListOrder) {
  const std::vector<LargeFileItem> files{file("/h/big.iso", 900 * MiB), file("/h/zero.bin", 0, 70 * MiB),
                                         file("/h/hidden.mov", 80 * MiB)};
  // "hidden.mov" is selected but not listed (filtered out), so it is neither
  // counted nor moved; a file of no blocks frees nothing, whatever its length.
  const ItemRefs<LargeFileItem> listed({&files[1], &files[0]});
  // The set sorts "/h/big.iso" before "/h/zero.bin", and so does the vector of files, while the
  // list has them the other way round. The order of the request's paths therefore shows which of
  // the three it follows.
  const std::set<std::string> selected{"/h/big.iso", "/h/zero.bin", "/h/hidden.mov"};

  const P::TrashRequest request = P::selectionTrashRequest(listed, selected, VornLanguage::en);
  EXPECT_EQ(request.urls, (std::vector<std::string>{"/h/zero.bin", "/h/big.iso"}));
  // 900 MiB for big.iso plus 0 for zero.bin: neither the latter's 70 MiB length nor the 80 MiB of
  // the unlisted file is added.
  EXPECT_EQ(request.estimatedBytes, 900 * MiB);
  EXPECT_EQ(request.title, "2 large file(s)");
  // The same three ids are selected, but with one file listed the title counts one.
  EXPECT_EQ(P::selectionTrashRequest(ItemRefs<LargeFileItem>({&files[0]}), selected, VornLanguage::tr).title,
            "1 büyük dosya");
  EXPECT_TRUE(P::selectionTrashRequest(listed, {}, VornLanguage::en).urls.empty());

  EXPECT_EQ(P::rowTrashRequest(files[1], VornLanguage::en), (P::TrashRequest{{"/h/zero.bin"}, 0, "zero.bin"}));
}

// A file of several names is one row: moving it takes every name the scan
// met of it (its blocks are freed only with the last), its row says how
// many names it has and how many lie outside the folder, and the request's
// title counts the names it moves, as its confirmation does.
TEST(LargeFilesPresenterTest, AFileOfSeveralNamesGoesWithEveryNameAndSaysSo) {
  LargeFileItem film("/h/Films/film.mkv", "film.mkv", 600 * MiB, 600 * MiB, std::nullopt);
  film.otherNames = {"/h/Archive/film.mkv", "/h/Backup/film.mkv"};
  // The path itself and the two other names make up all 3, so none is left to lie outside the
  // folder.
  film.linkCount = 3;
  LargeFileItem shared("/h/disk.img", "disk.img", 100 * MiB, 100 * MiB, std::nullopt);
  // Two names by count but only one known path, which leaves 2 - 1 = 1 name unaccounted for.
  shared.linkCount = 2;
  const LargeFileItem plain("/h/plain.iso", "plain.iso", 80 * MiB, 80 * MiB, std::nullopt);

  EXPECT_EQ(P::rowTrashRequest(film, VornLanguage::en),
            (P::TrashRequest{{"/h/Films/film.mkv", "/h/Archive/film.mkv", "/h/Backup/film.mkv"}, 600 * MiB,
                             "film.mkv (3 names)"}));
  EXPECT_EQ(P::rowTrashRequest(film, VornLanguage::tr).title, "film.mkv (3 adıyla)");
  const P::TrashRequest selection =
      P::selectionTrashRequest(ItemRefs<LargeFileItem>({&film, &plain}), {film.id, plain.id}, VornLanguage::en);
  // The names of one file stay together, its own path first and then otherNames in their order,
  // before the next listed file begins.
  EXPECT_EQ(selection.urls, (std::vector<std::string>{"/h/Films/film.mkv", "/h/Archive/film.mkv",
                                                      "/h/Backup/film.mkv", "/h/plain.iso"}));
  // Two files, but 3 + 1 = 4 names. The bracket appears only when the two counts differ, as the
  // single plain file further down shows.
  EXPECT_EQ(selection.title, "2 large file(s) (4 names)");
  // The history shows it again in the language of the moment.
  EXPECT_EQ(cleanupSummary::inLanguage(selection.title, VornLanguage::tr), "2 büyük dosya (4 adıyla)");
  EXPECT_EQ(P::selectionTrashRequest(ItemRefs<LargeFileItem>({&plain}), {plain.id}, VornLanguage::en).title,
            "1 large file(s)");

  // A name the scan did not meet lies outside the folder, or, where the scan
  // could not read some places, perhaps in one of them.
  const struct {
    const LargeFileItem* item;
    VornLanguage language;
    // Changes the wording only when a name is unaccounted for: film, with all 3 names met, reads
    // the same either way.
    bool missedPlaces;
    const char* note;
  } notes[] = {
      {&film, VornLanguage::en, false, "one file of 3 names"},
      {&film, VornLanguage::tr, false, "3 adlı tek dosya"},
      {&film, VornLanguage::en, true, "one file of 3 names"},
      {&shared, VornLanguage::en, false, "one file of 2 names, 1 of them outside this folder"},
      {&shared, VornLanguage::tr, false, "2 adlı tek dosya, 1 tanesi bu klasörün dışında"},
      {&shared, VornLanguage::en, true,
       "one file of 2 names, 1 of them outside this folder or where the scan could not read"},
      {&shared, VornLanguage::tr, true,
       "2 adlı tek dosya, 1 tanesi bu klasörün dışında ya da taramanın okuyamadığı yerde"},
      {&plain, VornLanguage::en, false, ""},
  };
  for (const auto& test : notes) {
    EXPECT_EQ(P::namesNote(*test.item, test.language, test.missedPlaces).toStdString(), test.note) << test.item->name;
  }
}

// A file that shares its data with another (a copy by reference) frees it
// only with that one: its row, its Trash button and a selection of both
// say what the move frees, and the row says why that is less than it takes.
TEST(LargeFilesPresenterTest, AFileSharingItsDataByReferenceFreesItOnlyWithItsCopy) {
  LargeFileItem film("/h/Films/film.mkv", "film.mkv", 600 * MiB, 600 * MiB, std::nullopt);
  film.sharedExtents = {{1, 10, 0, static_cast<uint64_t>(600 * MiB)}};
  LargeFileItem copy("/h/Films/film-copy.mkv", "film-copy.mkv", 600 * MiB, 600 * MiB, std::nullopt);
  // Differs from the film's entry only in the second number, 11 against 10; the estimates below
  // count the two as one piece of data.
  copy.sharedExtents = {{1, 11, 0, static_cast<uint64_t>(600 * MiB)}};
  const LargeFileItem plain("/h/plain.iso", "plain.iso", 80 * MiB, 80 * MiB, std::nullopt);
  // Holds copies of the three items, and the rows point into this vector, so it must not grow or
  // be reordered after they are taken.
  const std::vector<LargeFileItem> scanned{film, copy, plain};
  const std::vector<const LargeFileItem*> rows{&scanned[0], &scanned[1]};
  // The whole scan is passed along so that the copy is seen even though it is not being moved: it
  // still holds the data, and moving the film alone frees 0.
  EXPECT_EQ(P::rowTrashRequest(scanned[0], VornLanguage::en, &scanned).estimatedBytes, 0);
  // With both moved the shared 600 MiB are freed, and counted once rather than as 1200 MiB.
  EXPECT_EQ(P::selectionTrashRequest(ItemRefs<LargeFileItem>(std::vector<const LargeFileItem*>(rows)),
                                     {film.id, copy.id}, VornLanguage::en, &scanned)
                .estimatedBytes,
            600 * MiB);
  // The note does not work out the figure from the scan; the caller passes in the bytes the move
  // frees, here the 0 estimated above.
  EXPECT_EQ(P::sharedDataNote(scanned[0], 0, VornLanguage::en).toStdString(),
            "shares its data with other files: moving it frees 0 B");
  EXPECT_EQ(P::sharedDataNote(scanned[0], 0, VornLanguage::tr).toStdString(),
            "verisini başka dosyalarla paylaşıyor: taşımak 0 B açar");
  EXPECT_TRUE(P::sharedDataNote(plain, 80 * MiB, VornLanguage::en).isEmpty());
}

TEST(LargeFilesPresenterTest, TrashButtonLabelNamesTheSizeOnlyWithASelection) {
  EXPECT_EQ(P::trashButtonLabel(0, 0, VornLanguage::en), "Move Selected to Trash");
  EXPECT_EQ(P::trashButtonLabel(0, 0, VornLanguage::tr), "Seçilenleri Çöpe Taşı");
  // Only the start of the label is compared, which keeps this test independent of how the size is
  // formatted.
  EXPECT_TRUE(P::trashButtonLabel(1, 5 * MiB, VornLanguage::en).startsWith("Trash ("));
  EXPECT_TRUE(P::trashButtonLabel(1, 5 * MiB, VornLanguage::tr).startsWith("Çöpe Taşı ("));
}

TEST(LargeFilesPresenterTest, ContainingFolderDropsTheLastComponent) {
  EXPECT_EQ(P::containingFolder("/home/u/a/b.bin"), "/home/u/a");
  // A file directly under the root keeps the slash as its folder, while a bare name has no folder
  // and gives an empty text.
  EXPECT_EQ(P::containingFolder("/b.bin"), "/");
  EXPECT_EQ(P::containingFolder("b.bin"), "");
}

}  // namespace
}  // namespace sorvik
