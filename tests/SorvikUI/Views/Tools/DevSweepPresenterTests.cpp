/*
 * Pins down what two sets of presenter functions return: one for the panel that sweeps developer
 * build caches, one for the card on Docker's disk use. The functions are called with plain values
 * and a language, so no widget, scan or Docker command is needed. Many tests walk a table of cases
 * and print the case's name or value when an expectation fails. The texts are checked word for
 * word in English and Turkish, so rewording one in a presenter means changing it here too.
 */
#include "SorvikApp/Views/Tools/DevSweepPresenter.h"
#include "SorvikApp/Views/Tools/DockerDiskPresenter.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

namespace V = DevSweepPresenter;
namespace D = DockerDiskPresenter;
using vorn::VornLanguage;

// Builds one row from the values the tests vary. The fixed 1 and std::nullopt are the same in each
// row, so no expectation here tells rows apart by them.
DevArtifactItem artifact(const std::string& path, const std::string& project, int64_t bytes, int64_t days = 0,
                         DevArtifactKind kind = DevArtifactKind::nodeModules) {
  return DevArtifactItem(kind, path, project, bytes, 1, std::nullopt, days);
}

TEST(DevSweepPresenterTest, KindChipsShowAllThenPresentKindsInKindOrder) {
  // The counts add up to 5 while the total passed below is 6, so "All (6)" can only come from the
  // argument and not from a sum. Python is written first but expected second, because the map
  // sorts its keys by enum value. The zero for rustTarget must yield no chip.
  const std::map<DevArtifactKind, int64_t> counts{
      {DevArtifactKind::pythonVenv, 2}, {DevArtifactKind::nodeModules, 3}, {DevArtifactKind::rustTarget, 0}};
  struct Case {
    const char* name;
    std::optional<DevArtifactKind> filter;
    VornLanguage language;
    std::vector<V::KindChip> expected;
  };
  // Taken from the engine's own names, so a renamed ecosystem doesn't break this test. The Turkish
  // case expects the same two names, which holds because they are product names.
  const std::string node(ecosystemName(DevArtifactKind::nodeModules));
  const std::string python(ecosystemName(DevArtifactKind::pythonVenv));
  for (const Case& c : {
           Case{"no filter",
                std::nullopt,
                VornLanguage::en,
                {{std::nullopt, "All (6)", true},
                 {DevArtifactKind::nodeModules, QString::fromStdString(node + " (3)"), false},
                 {DevArtifactKind::pythonVenv, QString::fromStdString(python + " (2)"), false}}},
           Case{"python chosen, Turkish",
                DevArtifactKind::pythonVenv,
                VornLanguage::tr,
                {{std::nullopt, QString::fromUtf8("Tümü (6)"), false},
                 {DevArtifactKind::nodeModules, QString::fromStdString(node + " (3)"), false},
                 {DevArtifactKind::pythonVenv, QString::fromStdString(python + " (2)"), true}}},
           // A kind whose count fell to 0 loses its chip, though it stays the filter.
           Case{"filter without a chip",
                DevArtifactKind::rustTarget,
                VornLanguage::en,
                {{std::nullopt, "All (6)", false},
                 {DevArtifactKind::nodeModules, QString::fromStdString(node + " (3)"), false},
                 {DevArtifactKind::pythonVenv, QString::fromStdString(python + " (2)"), false}}},
       }) {
    EXPECT_EQ(V::kindChips(6, counts, c.filter, c.language), c.expected) << c.name;
  }
  // With nothing found the "All" chip still stands, alone.
  EXPECT_EQ(V::kindChips(0, {}, std::nullopt, VornLanguage::en).size(), 1u);
  // Tapping the kind already chosen clears the filter; tapping another kind, or tapping with no
  // filter set, chooses the tapped one.
  EXPECT_EQ(V::tappedKind(DevArtifactKind::pods, DevArtifactKind::pods), std::nullopt);
  EXPECT_EQ(V::tappedKind(DevArtifactKind::pods, DevArtifactKind::gradleCache), DevArtifactKind::gradleCache);
  EXPECT_EQ(V::tappedKind(std::nullopt, DevArtifactKind::gradleCache), DevArtifactKind::gradleCache);
}

// An ecosystem named by words rather than by a product is shown in the
// interface language, on its chip and its group's title; a product's name
// stays as it is.
TEST(DevSweepPresenterTest, EcosystemsNamedByWordsAreShownInTheInterfaceLanguage) {
  struct Case {
    DevArtifactKind kind;
    const char* turkishChip;
    const char* turkishTitle;
  };
  // A title joins the ecosystem's name and the kind's own name with a dash, and the two are
  // translated separately: "Node.js" stays while "Node Modülleri" is Turkish. For the archives
  // both halves happen to read alike.
  const Case cases[] = {
      {DevArtifactKind::packageManagerCaches, "Paket Önbellekleri (1)",
       "Paket Önbellekleri — Paket Önbellekleri (npm/pnpm/Cargo)"},
      {DevArtifactKind::xcodeArchives, "Xcode Arşivleri (1)", "Xcode Arşivleri — Xcode Arşivleri"},
      {DevArtifactKind::xcodeSimulatorCaches, "Xcode Simülatörleri (1)", "Xcode Simülatörleri — Simülatör Önbelleği"},
      {DevArtifactKind::nodeModules, "Node.js (1)", "Node.js — Node Modülleri"},
  };
  for (const Case& c : cases) {
    const std::vector<V::KindChip> chips = V::kindChips(1, {{c.kind, 1}}, std::nullopt, VornLanguage::tr);
    // Chip 0 is "All" and chip 1 the kind. The assertion stops the test before the index below
    // could reach past the end.
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[1].label, QString::fromUtf8(c.turkishChip));
    EXPECT_EQ(V::groupTitle(c.kind, VornLanguage::tr), QString::fromUtf8(c.turkishTitle));
    // In English the chip shows the engine's name unchanged, so a translation must not leak into
    // this language.
    EXPECT_EQ(V::kindChips(1, {{c.kind, 1}}, std::nullopt, VornLanguage::en)[1].label,
              QString::fromStdString(std::string(ecosystemName(c.kind)) + " (1)"));
  }
}

TEST(DevSweepPresenterTest, SelectVisibleAddsOrRemovesOnlyTheVisible) {
  // Two rows are on show; "/hidden" in the cases below stands for a selected path that the current
  // filter keeps out of sight. The toggle must leave it selected whichever way it goes.
  const std::vector<DevArtifactItem> visible{artifact("/p/a/node_modules", "a", 1), artifact("/p/b/node_modules", "b", 1)};
  struct Case {
    const char* name;
    std::set<std::string> before;
    bool allSelected;
    std::set<std::string> after;
  };
  // With a and "/hidden" selected, b is still missing, so the toggle adds b and gives a, b and
  // "/hidden". With a and b both selected it takes out those two and "/hidden" is left. A partial
  // selection is thus completed, not cleared.
  for (const Case& c : {
           Case{"none selected", {}, false, {"/p/a/node_modules", "/p/b/node_modules"}},
           Case{"some selected, a hidden one too",
                {"/p/a/node_modules", "/hidden"},
                false,
                {"/p/a/node_modules", "/p/b/node_modules", "/hidden"}},
           Case{"all visible selected", {"/p/a/node_modules", "/p/b/node_modules", "/hidden"}, true, {"/hidden"}},
       }) {
    EXPECT_EQ(V::allVisibleSelected(visible, c.before), c.allSelected) << c.name;
    EXPECT_EQ(V::toggledVisibleSelection(visible, c.before), c.after) << c.name;
  }
  // The flag is the answer of allVisibleSelected, so the label names what the next toggle will do.
  EXPECT_EQ(V::selectVisibleLabel(false, VornLanguage::en), "Select Visible");
  EXPECT_EQ(V::selectVisibleLabel(true, VornLanguage::tr), QString::fromUtf8("Seçimi Kaldır"));
}

TEST(DevSweepPresenterTest, AgeBadgeWarnsFromThirtyDays) {
  struct Case {
    int64_t days;
    VornLanguage language;
    V::AgeBadge expected;
  };
  // 29 and 30 sit on either side of the limit: 29 days gives a plain badge, 30 the first one with
  // the warning flag set. The Turkish case shows that the flag depends on the days and not on the
  // language.
  for (const Case& c : {Case{0, VornLanguage::en, {"Today", false}}, Case{29, VornLanguage::en, {"29d ago", false}},
                        Case{30, VornLanguage::en, {"30d ago", true}},
                        Case{30, VornLanguage::tr, {QString::fromUtf8("30g önce"), true}}}) {
    EXPECT_EQ(V::ageBadge(c.days, c.language), c.expected) << c.days;
  }
}

TEST(DevSweepPresenterTest, TrashRequestsTakeHiddenSelectionAndNameProjectAndFolder) {
  // The selection is looked up in the full list, not in the rows on show, so a selected row that a
  // filter hides goes to the Trash as well.
  const std::vector<DevArtifactItem> all{artifact("/p/web/node_modules", "web", 300), artifact("/p/api/target", "api", 500),
                                         artifact("/p/ml/.venv", "ml", 700)};
  const V::TrashRequest request =
      V::selectionTrashRequest(all, {"/p/ml/.venv", "/p/web/node_modules"}, 1000, VornLanguage::en);
  // The urls follow the order of the list, web before ml, although the set of selected paths sorts
  // "/p/ml/.venv" first. The unselected api row stays out. The estimate of 1000 is 300 + 700, the
  // sizes of the two chosen rows.
  EXPECT_EQ(request.urls, (std::vector<std::string>{"/p/web/node_modules", "/p/ml/.venv"}));
  EXPECT_EQ(request.estimatedBytes, 1000);
  EXPECT_EQ(request.title, "2 developer cache folders");
  // One folder and several need different English wording, but a Turkish noun keeps its singular
  // form after a number.
  EXPECT_EQ(V::selectionTrashRequest(all, {"/p/ml/.venv"}, 700, VornLanguage::tr).title,
            "1 geliştirici önbellek klasörü");
  // A single row is named by its project and the last part of its path, here "ml/.venv", since a
  // bare ".venv" would not tell one project from another.
  EXPECT_EQ(V::rowTrashRequest(all[2]), (V::TrashRequest{{"/p/ml/.venv"}, 700, "ml/.venv"}));
  EXPECT_EQ(V::trashButtonLabel(false, 0, VornLanguage::en), "Move Selected to Trash");
  // Only the beginning is compared, as the size that follows the bracket is written by the byte
  // formatter.
  EXPECT_TRUE(V::trashButtonLabel(true, 700, VornLanguage::tr).startsWith(QString::fromUtf8("Çöpe Taşı (")));
}

TEST(DevSweepPresenterTest, EmptyCardInvitesAScanOrResetsTheFilters) {
  // The argument tells whether a filter is what leaves the list empty. The scans flag then tells
  // the view which action the button stands for: a scan when it is true, a reset of the filters
  // when it is false.
  const V::EmptyCard none = V::emptyCard(false, VornLanguage::en);
  EXPECT_EQ(none.title, "Reclaim Gigabytes of Build Caches");
  EXPECT_EQ(none.button, "Scan Developer Caches");
  EXPECT_TRUE(none.scans);
  const V::EmptyCard filtered = V::emptyCard(true, VornLanguage::tr);
  EXPECT_EQ(filtered.title, QString::fromUtf8("Seçili filtreye uyan önbellek yok"));
  EXPECT_EQ(filtered.button, QString::fromUtf8("Filtreleri Sıfırla"));
  EXPECT_FALSE(filtered.scans);
  // The title and button change with the filter, but the description is the same in both cases.
  EXPECT_EQ(none.description, V::emptyCard(true, VornLanguage::en).description);
}

// The invitation names what the detector looks for in a home here: build
// folders and package caches, nothing of the IDE that is not on this system.
TEST(DevSweepPresenterTest, EmptyCardNamesWhatIsLookedForHere) {
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    // Both languages are searched for the same words, because folder and tool names are not
    // translated.
    const std::string description = V::emptyCard(false, language).description.toStdString();
    for (const char* absent : {"DerivedData", "Xcode", "iOS"}) {
      EXPECT_EQ(description.find(absent), std::string::npos) << absent << " in: " << description;
    }
    for (const char* present : {"node_modules", "target", ".venv", "npm", "Cargo", "pip"}) {
      EXPECT_NE(description.find(present), std::string::npos) << present << " not in: " << description;
    }
  }
}

TEST(DockerDiskPresenterTest, CardStatesFollowTheReportAndFlags) {
  // Each report adds to what the one before it could say: no command, a command without a daemon,
  // a daemon with nothing listed, and last a daemon with two categories. The first leaves its
  // flags at their defaults.
  DockerDiskReport missing;
  missing.diagnosticMessage = vorn::VornBilingualText("Docker CLI not detected on this computer.",
                                                      "Bu bilgisayarda Docker CLI bulunamadı.");
  DockerDiskReport down;
  down.isDockerInstalled = true;
  down.diagnosticMessage = vorn::VornBilingualText("Docker daemon is not running.", "Docker servisi çalışmıyor.");
  DockerDiskReport emptyDaemon;
  emptyDaemon.isDockerInstalled = true;
  emptyDaemon.isDaemonRunning = true;
  DockerDiskReport running = emptyDaemon;
  // The last two numbers in a row are the byte counts behind its two size texts: 2'100'000'000 for
  // "2.1GB" and 1'200'000'000 for "1.2GB (57%)". Keep them in step when changing a row.
  running.categories = {{"Images", "Images", 5, 2, "2.1GB", "1.2GB (57%)", 2'100'000'000, 1'200'000'000},
                        {"Build Cache", "Build Cache", 30, 0, "800MB", "800MB", 800'000'000, 800'000'000}};

  struct Case {
    const char* name;
    std::optional<DockerDiskReport> report;
    bool checking, pruning;
    const char* subtitleStart;
    bool showsPrune;
    size_t tiles;
    bool inspectEnabled, pruneEnabled, busy;
  };
  // An inspection disables only its own button, whereas a prune disables both. Without a running
  // daemon pruneEnabled is still true; it is showsPrune that keeps the prune controls away then.
  for (const Case& c : {
           Case{"before any inspection", std::nullopt, false, false, "Inspect Docker images", false, 0, true, true, false},
           Case{"inspecting", std::nullopt, true, false, "Inspect Docker images", false, 0, false, true, true},
           Case{"no docker command", missing, false, false, "Docker CLI not detected", false, 0, true, true, false},
           Case{"daemon down", down, false, false, "Docker daemon is not running", false, 0, true, true, false},
           Case{"daemon without categories", emptyDaemon, false, false, "Total Docker footprint: ", true, 0, true, true,
                false},
           Case{"daemon with categories", running, false, false, "Total Docker footprint: ", true, 2, true, true, false},
           Case{"pruning", running, false, true, "Total Docker footprint: ", true, 2, false, false, false},
           Case{"inspecting keeps prune enabled", running, true, false, "Total Docker footprint: ", true, 2, false, true,
                true},
       }) {
    const D::CardState state = D::cardState(c.report, c.checking, c.pruning, VornLanguage::en);
    EXPECT_TRUE(state.subtitle.startsWith(c.subtitleStart)) << c.name << ": " << state.subtitle.toStdString();
    EXPECT_EQ(state.showsPrune, c.showsPrune) << c.name;
    EXPECT_EQ(state.tiles.size(), c.tiles) << c.name;
    EXPECT_EQ(state.inspectEnabled, c.inspectEnabled) << c.name;
    EXPECT_EQ(state.pruneEnabled, c.pruneEnabled) << c.name;
    EXPECT_EQ(state.inspectBusy, c.busy) << c.name;
  }
  // The engine's diagnostic reads in the language shown, whichever it was
  // made in.
  EXPECT_EQ(D::cardState(down, false, false, VornLanguage::tr).subtitle,
            QString::fromUtf8("Docker servisi çalışmıyor."));
  const D::CardState shown = D::cardState(running, false, false, VornLanguage::tr);
  EXPECT_TRUE(shown.subtitle.startsWith(QString::fromUtf8("Toplam Docker alanı: ")));
  EXPECT_TRUE(shown.reclaimable.startsWith(QString::fromUtf8("Kazanılabilir: ")));
  // Docker's own texts for name and sizes pass through unchanged, the percentage included; only
  // the word in front of the reclaimable size is translated.
  EXPECT_EQ(shown.tiles[0], (D::Tile{"Images", "2.1GB", QString::fromUtf8("Açılır: 1.2GB (57%)")}));
  // A daemon that lists no categories still gets a reclaimable figure, and it is zero rather than
  // an empty text.
  EXPECT_EQ(D::cardState(emptyDaemon, false, false, VornLanguage::en).reclaimable,
            QString::fromStdString("Reclaimable: " + vorn::VornByteFormatter::format(0)));
}

TEST(DockerDiskPresenterTest, PruneConfirmationNamesWhatGoesForGood) {
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    for (const DockerPruneTarget target : {DockerPruneTarget::buildCache, DockerPruneTarget::danglingImages}) {
      // Without a report there is no figure to quote, yet the question must be complete in both
      // languages for both targets, with two buttons that can be told apart.
      const D::PruneConfirmation texts = D::pruneConfirmation(target, std::nullopt, language);
      EXPECT_FALSE(texts.title.isEmpty());
      EXPECT_FALSE(texts.message.isEmpty());
      EXPECT_NE(texts.confirm, texts.cancel);
    }
  }
  EXPECT_EQ(D::pruneConfirmation(DockerPruneTarget::buildCache, std::nullopt, VornLanguage::en).confirm, "Prune Build Cache");
  EXPECT_EQ(D::pruneConfirmation(DockerPruneTarget::danglingImages, std::nullopt, VornLanguage::tr).confirm,
            QString::fromUtf8("Atıl İmajları Temizle"));
  EXPECT_TRUE(D::pruneConfirmation(DockerPruneTarget::danglingImages, std::nullopt, VornLanguage::en).message.contains("cannot be undone"));
}

// A prune cannot be undone: its confirmation says what it frees, as
// Docker's inspection reported it, in either language.
TEST(DockerDiskPresenterTest, PruneConfirmationSaysWhatItFrees) {
  DockerDiskReport report;
  report.isDockerInstalled = report.isDaemonRunning = true;
  report.categories = {{"Images", "Images", 5, 2, "2.1GB", "1.2GB (57%)", 2'100'000'000, 1'200'000'000},
                       {"Build Cache", "Build Cache", 9, 0, "800MB", "800MB", 800'000'000, 800'000'000}};
  // The figures come from the last number of the matching row, 800'000'000 for the build cache and
  // 1'200'000'000 for the images, each formatted in the language of the message it is looked for
  // in.
  const std::string cache = vorn::VornByteFormatter::format(800'000'000, VornLanguage::en);
  const std::string images = vorn::VornByteFormatter::format(1'200'000'000, VornLanguage::tr);
  EXPECT_TRUE(D::pruneConfirmation(DockerPruneTarget::buildCache, report, VornLanguage::en)
                  .message.endsWith(QString::fromStdString(" It frees " + cache +
                                                           ", the build cache Docker reports reclaimable.")));
  // The image figure is given as an upper limit ("En fazla", at most), because what Docker counts
  // as reclaimable among its images is more than the dangling ones.
  EXPECT_TRUE(D::pruneConfirmation(DockerPruneTarget::danglingImages, report, VornLanguage::tr)
                  .message.endsWith(QString::fromStdString(" En fazla " + images +
                                                           " yer açar: Docker'ın imajlarından kazanılabilir dediği kadar.")));
}

}  // namespace
}  // namespace sorvik
