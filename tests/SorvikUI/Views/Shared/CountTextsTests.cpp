// The texts that put a noun after a count, at one and at two, in English and
// Turkish: English takes the plural after every count but one; a Turkish
// noun after a number stays singular.

#include "SorvikApp/Views/DiskMap/DiskMapTexts.h"
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"
#include "SorvikApp/Views/Junk/SystemJunkPresenter.h"
#include "SorvikApp/Views/SmartCare/SmartCarePresenter.h"
#include "SorvikApp/Views/Tools/DevSweepPresenter.h"
#include "SorvikUI/Views/Junk/JunkFixtures.h"
#include "VornKit/Design/VornFeedbackError.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogPresenter.h"
#include "support/QtStrings.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using vorn::VornLanguage;

using testing::qstring;

// Gives each item its own project and path. The caller gathers the ids in a set, where equal ids
// would merge and lower the count in the title.
std::vector<DevArtifactItem> caches(int64_t count) {
  std::vector<DevArtifactItem> items;
  for (int64_t index = 0; index < count; ++index) {
    const std::string project = "p" + std::to_string(index);
    items.emplace_back(DevArtifactKind::nodeModules, "/w/" + project + "/node_modules", project, 100, 100,
                       std::nullopt, 0);
  }
  return items;
}

// Puts the same count into every input, so whichever card is picked speaks of that count. The
// index is not checked and must be that of an existing card, and the count must not be negative,
// as it is cast to size_t.
SmartCarePresenter::PillarCard pillar(size_t index, int64_t count, VornLanguage language) {
  SmartCarePresenter::DashboardInputs in;
  const auto n = static_cast<size_t>(count);
  in.systemJunk = SmartCarePresenter::DashboardInputs::Junk{n, 0, 0};
  in.devArtifactCount = n;
  // The count goes in twice because this card names two things, agents and snapshots: with 2 it
  // reads "2 agents · 2 btrfs snapshots".
  in.performance = SmartCarePresenter::DashboardInputs::Performance{count, n};
  in.appCount = n;
  return SmartCarePresenter::pillarCards(in, language)[index];
}

// One text with its expected wording at one and at two. The name only labels a failure.
struct Case {
  const char* name;
  // A std::function, so that plain functions and lambdas fit in one table. The lambdas narrow the
  // count to the type a function takes, turn std::string into QString, or cut one part out of a
  // longer text.
  std::function<QString(int64_t count, VornLanguage language)> text;
  const char* englishOne;
  const char* englishTwo;
  const char* turkishOne;
  const char* turkishTwo;
};

// Both tests below run over this table, so a text added here is checked for its noun as well as
// for its digit grouping. It must therefore also accept a count of 60000.
std::vector<Case> countTexts() {
  return {
      {"tree rows", DuplicateTreePresenter::rowCountText, "1 row", "2 rows", "1 satır", "2 satır"},
      {"tree duplicates", DuplicateTreePresenter::duplicateCountText, "1 dup", "2 dups", "1 kopya", "2 kopya"},
      {"a row's other copies", DuplicateTreePresenter::otherCopiesText, "1 other copy", "2 other copies",
       "1 diğer kopya", "2 diğer kopya"},
      {"a group's copies",
       [](int64_t n, VornLanguage l) { return DuplicatesWorkspacePresenter::copiesLabel(static_cast<size_t>(n), l); },
       "1 identical copy", "2 identical copies", "1 birebir kopya", "2 birebir kopya"},
      {"disk map files", [](int64_t n, VornLanguage l) { return qstring(DiskMapTexts::fileCount(n, l)); }, "1 file",
       "2 files", "1 dosya", "2 dosya"},
      {"disk map entries", [](int64_t n, VornLanguage l) { return qstring(DiskMapTexts::entryCount(n, l)); }, "1 entry",
       "2 entries", "1 öğe", "2 öğe"},
      {"junk count line",
       [](int64_t n, VornLanguage l) { return qstring(SystemJunkPresenter::countLine({n, 0, 0}, l)); },
       "1 item · 0 B", "2 items · 0 B", "1 öğe · 0 B", "2 öğe · 0 B"},
      {"developer caches to the Trash",
       [](int64_t n, VornLanguage l) {
         // Builds as many items as the count says, so the grouping test makes 60000 of them for
         // each language.
         const std::vector<DevArtifactItem> items = caches(n);
         std::set<std::string> selected;
         for (const DevArtifactItem& item : items) {
           // Every item is selected, so the title has to speak of all n of them.
           selected.insert(item.id);
         }
         return qstring(DevSweepPresenter::selectionTrashRequest(items, selected, 0, l).title);
       },
       "1 developer cache folder", "2 developer cache folders", "1 geliştirici önbellek klasörü",
       "2 geliştirici önbellek klasörü"},
      {"Smart Care junk", [](int64_t n, VornLanguage l) { return pillar(0, n, l).subtitle; }, "1 item · 0 B safe",
       "2 items · 0 B safe", "1 öğe · 0 B güvenli", "2 öğe · 0 B güvenli"},
      {"Smart Care developer caches", [](int64_t n, VornLanguage l) { return pillar(1, n, l).subtitle; },
       "1 build & package cache", "2 build & package caches", "1 derleme ve paket önbelleği",
       "2 derleme ve paket önbelleği"},
      {"Smart Care performance", [](int64_t n, VornLanguage l) { return pillar(3, n, l).subtitle; },
       "1 agent · 1 btrfs snapshot", "2 agents · 2 btrfs snapshots", "1 ajan · 1 btrfs görüntü",
       "2 ajan · 2 btrfs görüntü"},
      {"Smart Care applications",
       [](int64_t n, VornLanguage l) { return pillar(4, n, l).subtitle.section(" · ", 0, 0); },
       "1 app", "2 apps", "1 uygulama", "2 uygulama"},
      {"model catalogue",
       [](int64_t n, VornLanguage l) {
         const std::string subtitle =
             vorn::VornModelCatalogPresenter::headerSubtitle("v1", static_cast<size_t>(n), 0, l);
         // Keeps only the second part between the separators, where the number of models stands,
         // so the rest of the header has no say in this check.
         return qstring(subtitle).section(" · ", 1, 1);
       },
       "1 model", "2 models", "1 model", "2 model"},
      {"feedback screenshots",
       [](int64_t n, VornLanguage l) {
         // The limit named in the message is the error's own argument, so any count can be tried
         // without attaching a screenshot.
         return qstring(vorn::VornFeedbackError::tooManyScreenshots(static_cast<int>(n)).localizedDescription(l));
       },
       "You can attach up to 1 screenshot.", "You can attach up to 2 screenshots.",
       "En fazla 1 ekran görüntüsü ekleyebilirsiniz.", "En fazla 2 ekran görüntüsü ekleyebilirsiniz."},
  };
}

TEST(CountTextsTest, EveryCountTextAgreesWithItsCountInEnglishAndTurkish) {
  for (const Case& c : countTexts()) {
    SCOPED_TRACE(c.name);
    // The expected texts are narrow strings holding letters beyond ASCII, such as those in "1
    // öğe", so they are decoded as UTF-8 before the comparison.
    EXPECT_EQ(c.text(1, VornLanguage::en), QString::fromUtf8(c.englishOne));
    EXPECT_EQ(c.text(2, VornLanguage::en), QString::fromUtf8(c.englishTwo));
    EXPECT_EQ(c.text(1, VornLanguage::tr), QString::fromUtf8(c.turkishOne));
    EXPECT_EQ(c.text(2, VornLanguage::tr), QString::fromUtf8(c.turkishTwo));
  }
}

// A count of thousands is written with its digits grouped as the language
// groups them ("60,000" / "60.000"), as the window's other counts are
// ("120,000"): never "60000".
TEST(CountTextsTest, ACountOfThousandsIsGroupedInEveryCountText) {
  for (const Case& c : countTexts()) {
    SCOPED_TRACE(c.name);
    const QString english = c.text(60000, VornLanguage::en);
    const QString turkish = c.text(60000, VornLanguage::tr);
    // Looks for the number anywhere, since the words around it differ from text to text. The text
    // is streamed because a failed true-or-false check would not show it.
    EXPECT_TRUE(english.contains(QStringLiteral("60,000"))) << english.toStdString();
    EXPECT_TRUE(turkish.contains(QStringLiteral("60.000"))) << turkish.toStdString();
    // Needed besides the two checks above, because a text may hold the count twice: "60,000 agents
    // · 60000 btrfs snapshots" would pass the first check and fail only here.
    EXPECT_FALSE(english.contains(QStringLiteral("60000")) || turkish.contains(QStringLiteral("60000")));
  }
}

}  // namespace
}  // namespace sorvik
