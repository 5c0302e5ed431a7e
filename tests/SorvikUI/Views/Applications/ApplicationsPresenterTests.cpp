// The applications panel's and the inspector's texts and requests, in
// English and Turkish: mode buttons, chips, badges, the last-use line at
// the 89/90-day edge, the quit confirmation, the capsule rule, Clean
// Selected, the inspector's
// Trash list, estimate, title and label, the grouping by place.

#include "SorvikApp/Views/Applications/ApplicationsPresenter.h"
#include "VornKit/Utilities/VornByteFormatter.h"
#include "support/QtStrings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sorvik {
namespace {

namespace P = ApplicationsPresenter;
using vorn::VornLanguage;

// Calls the presenter's functions directly with hand-built applications, leftovers and reports,
// and compares the returned texts and requests with literals, so no window or file on disk takes
// part. Tests with several inputs keep them in a table of rows that one loop walks. The small
// builders ghost() and report() return fresh values, so tests share no changing state and can run
// in any order. Sizes inside expected texts come from bytes(), which uses the library's own
// formatter.
const VornLanguage en = VornLanguage::en;
const VornLanguage tr = VornLanguage::tr;

using testing::utf8;
// Formatting the expected size here means the tests pin the words around a size and not how the
// formatter writes numbers. The language defaults to English, so an expectation for a text whose
// size is written the Turkish way has to pass tr.
std::string bytes(int64_t value, vorn::VornLanguage language = vorn::VornLanguage::en) {
  return vorn::VornByteFormatter::format(value, language);
}

TEST(ApplicationsPresenter, TopCardAndChipTexts) {
  // The presenter is called while the table is being built, so a row holds a finished text and the
  // loop only has to compare.
  struct Case {
    QString shown;
    std::string expected;
  };
  // Both counts go into each mode button call, and the mode picks which one appears: with 12 and
  // 3, the installed button shows 12, the ghost button shows 3 and the inspector button shows
  // neither. A count of zero is still written, as in "(0)".
  const Case cases[] = {
      {P::modeButtonLabel(ApplicationsSubMode::installedApps, 12, 3, en), "Installed Apps (12)"},
      {P::modeButtonLabel(ApplicationsSubMode::installedApps, 12, 3, tr), "Kurulu Uygulamalar (12)"},
      {P::modeButtonLabel(ApplicationsSubMode::ghostLeftovers, 12, 3, en), "Ghost Leftovers (3)"},
      {P::modeButtonLabel(ApplicationsSubMode::ghostLeftovers, 12, 0, tr), "Hayalet Artıklar (0)"},
      {P::modeButtonLabel(ApplicationsSubMode::bundleInspector, 12, 3, en), "App Inspector / Reset"},
      {P::modeButtonLabel(ApplicationsSubMode::bundleInspector, 12, 3, tr), "Paket İnceleyici / Sıfırla"},
      {P::filterLabel(AppFilterMode::all, tr), "Tümü"},
      {P::filterLabel(AppFilterMode::unused90d, en), "Unused > 90d"},
      {P::filterLabel(AppFilterMode::unused90d, tr), "90g+ Kullanılmayan"},
      {P::filterLabel(AppFilterMode::universal, tr), "Evrensel"},
      {P::filterLabel(AppFilterMode::intel, tr), "Intel (Rosetta)"},  // the same in every language
      {P::filterLabel(AppFilterMode::running, tr), "Açık"},
      // Only the universal badge is translated.
      {P::architectureBadge(AppBinaryArchitecture::universal, tr), "Evrensel"},
      {P::architectureBadge(AppBinaryArchitecture::appleSilicon, tr), "Apple Silicon"},
      {P::architectureBadge(AppBinaryArchitecture::intel, tr), "Intel x86_64"},
      {P::architectureBadge(AppBinaryArchitecture::unknown, tr), "—"},
      {P::universalCapsuleText(2048, en), "Universal Non-Native Slices: " + bytes(2048)},
      {P::universalCapsuleText(2048, tr), "Evrensel Ek Mimari: " + bytes(2048, tr)},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(utf8(test.shown), test.expected);
  }
  // The colours are pinned as exact RGB values, so changing the shade of either of these two
  // badges means changing the test as well.
  EXPECT_EQ(P::architectureColour(AppBinaryArchitecture::unknown), QColor(0x94, 0xA3, 0xB8));
  EXPECT_EQ(P::architectureColour(AppBinaryArchitecture::universal), QColor(0x38, 0xBD, 0xF8));
}

TEST(ApplicationsPresenter, TheCapsuleShowsOverTheInstalledListWithAtLeastOneByte) {
  // The capsule needs both conditions. Totals of 0 and 1 fix the threshold in the installed list,
  // while the two rows with 5000 bytes show that a large total does not bring it up in another
  // mode.
  const struct {
    int64_t total;
    ApplicationsSubMode mode;
    bool shown;
  } cases[] = {
      {0, ApplicationsSubMode::installedApps, false},
      {1, ApplicationsSubMode::installedApps, true},
      {5000, ApplicationsSubMode::ghostLeftovers, false},
      {5000, ApplicationsSubMode::bundleInspector, false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(P::showsUniversalCapsule(test.total, test.mode), test.shown) << test.total;
  }
}

// Whole days on the local calendar, the 89/90-day edge: 89 days is still
// in use, 90 is unused; a future date reads as today; no date, no line.
TEST(ApplicationsPresenter, LastUseLineAtTheNinetyDayEdge) {
  // Read once and used both to build the dates and as the presenter's reference time, so the
  // distance between the two stays fixed however long the loop takes.
  const vorn::Date now = std::chrono::system_clock::now();
  // Builds applications that differ only in their last-use date; passing nullopt leaves the date
  // out altogether.
  const auto app = [&](std::optional<int> daysAgo) {
    std::optional<vorn::Date> used;
    if (daysAgo) {
      // The extra minute puts the date just beyond a whole number of 24-hour spans: 89 gives 89
      // days and one minute before now. A negative count lands in the future, so -3 gives 71 hours
      // and 59 minutes ahead.
      used = now - std::chrono::hours(24 * *daysAgo) - std::chrono::minutes(1);
    }
    return InstalledAppInfo("/opt/a", "A", "org.a", "1.0", AppBinaryArchitecture::intel, 0, 10, used, false, false);
  };
  struct Case {
    std::optional<int> daysAgo;
    VornLanguage language;
    std::optional<P::LastUse> expected;
  };
  // The flag after each text is the warning, which is off at 89 days and on from 90, in both
  // languages.
  const Case cases[] = {
      {0, en, P::LastUse{"Used today", false}},
      {0, tr, P::LastUse{"Bugün kullanıldı", false}},
      {-3, en, P::LastUse{"Used today", false}},
      {1, en, P::LastUse{"Last used 1d ago", false}},
      {89, en, P::LastUse{"Last used 89d ago", false}},
      {89, tr, P::LastUse{"89 gün önce kullanıldı", false}},
      {90, en, P::LastUse{"Last used 90d ago", true}},
      {90, tr, P::LastUse{"90 gün önce kullanıldı", true}},
      {400, en, P::LastUse{"Last used 400d ago", true}},
      {std::nullopt, en, std::nullopt},
  };
  for (const Case& test : cases) {
    // -999 only labels the row without a date in a failure message; no row uses it as a real day
    // count.
    SCOPED_TRACE(test.daysAgo.value_or(-999));
    const std::optional<P::LastUse> shown = P::lastUse(app(test.daysAgo), now, test.language);
    // Stops the test on a mismatch, because the checks below read both optionals. Once the two
    // agree, testing shown alone is enough to know that expected holds a value too.
    ASSERT_EQ(shown.has_value(), test.expected.has_value());
    if (shown) {
      EXPECT_EQ(utf8(shown->text), utf8(test.expected->text));
      EXPECT_EQ(shown->warning, test.expected->warning);
    }
  }
  EXPECT_EQ(utf8(P::versionText(app(1))), "v1.0");
}

// The name is whatever follows the last slash, so "/h/.cache/org.a" is named "org.a". A path with
// no slash would be used whole, since npos + 1 wraps to 0. The category is caches for each path,
// even one under .config.
Shared<OrphanedLeftoverItem> ghost(const std::string& path, int64_t size) {
  return std::make_shared<const OrphanedLeftoverItem>(path.substr(path.rfind('/') + 1), AppLeftoverCategory::caches,
                                                      path, size, std::nullopt);
}

// A quit's confirmation names every process it ends: a long list shows the
// first eight by name and number and says how many more there are.
TEST(ApplicationsPresenter, TheQuitConfirmationNamesTheProcessesItEnds) {
  // Eleven processes, PIDs 100 to 110, which is more than the message lists by name.
  std::vector<QuitConfirmationRequest::Process> processes;
  for (pid_t pid = 100; pid < 111; ++pid) {
    processes.push_back({pid, pid == 100 ? "studio" : "studio-helper"});
  }
  const QuitConfirmationRequest many =
      QuitConfirmationRequest::make("Studio", "/opt/studio", InstalledAppKind::desktopEntry, "studio", processes);
  // Holds the seven helpers with PIDs 101 to 107. Together with studio at PID 100 they fill the
  // eight named lines, leaving 11 - 8 = 3 for the closing "more" line.
  std::string listed;
  for (pid_t pid = 101; pid < 108; ++pid) {
    listed += "\n• studio-helper (PID " + std::to_string(pid) + ")";
  }
  EXPECT_EQ(utf8(P::quitMessage(many, en)), "These processes of Studio will be asked to quit:\n• studio (PID 100)" +
                                                listed + "\n• and 3 more\nWork not saved in them may be lost.");
  // The same list serves both languages because names and PIDs are not translated; only the
  // sentences around them change.
  EXPECT_EQ(utf8(P::quitMessage(many, tr)),
            "Studio uygulamasının şu işlemlerinden kapanmaları istenecek:\n• studio (PID 100)" + listed +
                "\n• ve 3 tane daha\nBunlarda kaydedilmemiş çalışmalar kaybolabilir.");
  // With a single process the Turkish sentences switch to the singular, and no "more" line
  // follows.
  const QuitConfirmationRequest one = QuitConfirmationRequest::make(
      "Studio", "/opt/studio", InstalledAppKind::desktopEntry, "studio", {{100, "studio"}});
  EXPECT_EQ(utf8(P::quitMessage(one, tr)),
            "Studio uygulamasının şu işleminden kapanması istenecek:\n• studio (PID 100)\n"
            "Onda kaydedilmemiş çalışmalar kaybolabilir.");
  EXPECT_EQ(utf8(P::quitTitle(one, en)), "Quit Studio?");
  EXPECT_EQ(utf8(P::quitTitle(one, tr)), "Studio kapatılsın mı?");
  EXPECT_EQ(utf8(P::quitButton(en)), "Quit");
  EXPECT_EQ(utf8(P::quitButton(tr)), "Kapat");
  // Both requests have the same name, path and kind, so an id built from those alone would fail
  // here.
  EXPECT_NE(one.id, many.id);
}

TEST(ApplicationsPresenter, CleanSelectedTakesTheSelectedGhostsInListOrder) {
  const std::vector<Shared<OrphanedLeftoverItem>> ghosts{ghost("/h/.cache/org.a", 100), ghost("/h/.config/org.b", 20),
                                                         ghost("/h/.var/app/org.c", 3), ghost("/h/.cache/org.d", 7)};
  struct Case {
    std::set<std::string> selected;
    VornLanguage language;
    // Plain file paths, which are also the ids that the selected set holds.
    std::vector<std::string> urls;
    std::string title;
  };
  const Case cases[] = {
      {{"/h/.var/app/org.c", "/h/.cache/org.a", "/h/.config/org.b"},
       en,
       {"/h/.cache/org.a", "/h/.config/org.b", "/h/.var/app/org.c"},
       "3 ghost leftover(s)"},
      {{"/h/.var/app/org.c", "/h/.cache/org.a", "/h/.config/org.b"},
       tr,
       {"/h/.cache/org.a", "/h/.config/org.b", "/h/.var/app/org.c"},
       "3 hayalet artık"},
      // An id no longer listed is passed over.
      {{"/h/gone", "/h/.cache/org.d"}, en, {"/h/.cache/org.d"}, "1 ghost leftover(s)"},
      {{"/h/gone"}, en, {}, "0 ghost leftover(s)"},
  };
  for (const Case& test : cases) {
    // The estimate is handed in and must come back unchanged, not be summed from the chosen
    // ghosts. The first rows do add up to 100 + 20 + 3 = 123, but the row with only org.d, 7
    // bytes, still expects 123, and so does the row where nothing matches.
    const P::TrashRequest request = P::ghostTrashRequest(ghosts, test.selected, 123, test.language);
    EXPECT_EQ(request.urls, test.urls);
    EXPECT_EQ(request.title, test.title);
    EXPECT_EQ(request.estimatedBytes, 123);
  }
  EXPECT_EQ(utf8(P::cleanSelectedLabel(123, en)), "Clean Selected (" + bytes(123) + ")");
  EXPECT_EQ(utf8(P::cleanSelectedLabel(123, tr)), "Seçilenleri Temizle (" + bytes(123) + ")");
}

// Later tests depend on these numbers and their order: the application is 10,000 bytes and the
// leftovers are 2,000 + 1,000 + 500 = 3,500. The two preferences entries stand on either side of
// the caches entry, so grouping has to join entries that are not neighbours.
AppBundleReport report() {
  return AppBundleReport{"/h/Applications/Tool.AppImage",
                         "Tool",
                         "org.example.Tool",
                         10'000,
                         {AppLeftoverItem("/h/.config/Tool", AppLeftoverCategory::preferences, 2'000, std::nullopt),
                          AppLeftoverItem("/h/.cache/Tool", AppLeftoverCategory::caches, 1'000, std::nullopt),
                          AppLeftoverItem("/h/.config/tool-extra", AppLeftoverCategory::preferences, 500,
                                          std::nullopt)},
                         {}};
}

TEST(ApplicationsPresenter, InspectorTrashListEstimateTitleAndLabel) {
  struct Case {
    const char* name;
    std::set<std::string> selected;
    // Whether the application itself goes to the Trash along with the selected leftovers.
    bool include;
    VornLanguage language;
    std::vector<std::string> urls;
    int64_t estimate;
    std::string title;
    std::string label;
  };
  // The set iterates .cache before .config, yet the expected list has .config first, so the order
  // must come from the report, with the application last. That row's estimate is 2,000 + 1,000 +
  // 10,000 = 13,000, and its title counts the application as one of 3 items. When nothing is
  // chosen, the label changes wording and shows no size.
  const Case cases[] = {
      {"nothing", {}, false, en, {}, 0, "Tool (0 items)", "Move Selected to Trash"},
      {"nothing, Turkish", {}, false, tr, {}, 0, "Tool (0 öğe)", "Seçilenleri Çöpe Taşı"},
      {"the application alone", {}, true, en, {"/h/Applications/Tool.AppImage"}, 10'000, "Tool (1 item)",
       "Trash (" + bytes(10'000) + ")"},
      {"two leftovers and the application, report order",
       {"/h/.cache/Tool", "/h/.config/Tool"},
       true,
       en,
       {"/h/.config/Tool", "/h/.cache/Tool", "/h/Applications/Tool.AppImage"},
       13'000,
       "Tool (3 items)",
       "Trash (" + bytes(13'000) + ")"},
      {"leftovers only, Turkish",
       {"/h/.config/tool-extra"},
       false,
       tr,
       {"/h/.config/tool-extra"},
       500,
       "Tool (1 öğe)",
       "Çöpe Taşı (" + bytes(500) + ")"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const P::TrashRequest request = P::inspectorTrashRequest(report(), test.selected, test.include, test.language);
    EXPECT_EQ(request.urls, test.urls);
    EXPECT_EQ(request.estimatedBytes, test.estimate);
    EXPECT_EQ(request.title, test.title);
    // The label is made from the finished request, so the size on the button is the request's own
    // estimate.
    EXPECT_EQ(utf8(P::inspectorTrashLabel(request, test.language)), test.label);
  }
}

TEST(ApplicationsPresenter, ALeftoverOthersUseSaysWhoBeforeItsPath) {
  // Starts with no other user recorded, in which case the line is the path alone.
  AppLeftoverItem leftover("/h/.config/nvim", AppLeftoverCategory::preferences, 1, std::nullopt);
  EXPECT_EQ(utf8(P::leftoverDetailLine(leftover, en)), "/h/.config/nvim");
  leftover.sharedWith = LeftoverSharing{LeftoverSharing::Owner::package, "neovim"};
  EXPECT_EQ(utf8(P::leftoverDetailLine(leftover, en)),
            "Also used by the system package neovim — /h/.config/nvim");
  EXPECT_EQ(utf8(P::leftoverDetailLine(leftover, tr)),
            "Bir sistem paketi de kullanıyor: neovim — /h/.config/nvim");
  // Replaces the package owner. The English text for an application gives just its name, while the
  // Turkish one also says that it is another application.
  leftover.sharedWith = LeftoverSharing{LeftoverSharing::Owner::application, "Notes"};
  EXPECT_EQ(utf8(P::leftoverDetailLine(leftover, en)), "Also used by Notes — /h/.config/nvim");
  EXPECT_EQ(utf8(P::leftoverDetailLine(leftover, tr)),
            "Başka bir uygulama da kullanıyor: Notes — /h/.config/nvim");
}

TEST(ApplicationsPresenter, InspectorSummaryMessageAndKind) {
  // The summary counts every leftover, selected or not.
  EXPECT_EQ(utf8(P::leftoverSummary(report(), en)), "3 item(s) • " + bytes(3'500));
  EXPECT_EQ(utf8(P::leftoverSummary(report(), tr)), "3 öğe • " + bytes(3'500, tr));
  EXPECT_EQ(utf8(P::emptyReportMessage("org.x", en)), "No matching leftover files found in your home folder for org.x.");
  EXPECT_EQ(utf8(P::emptyReportMessage("org.x", tr)), "Ana klasörünüzde org.x ile eşleşen artık dosya bulunamadı.");
  EXPECT_EQ(utf8(P::includeApplicationLabel(10'000, tr)), "Uygulamayı da Çöpe taşı (" + bytes(10'000, tr) + ")");

  // This path ends in .app but is catalogued as a desktop entry, so a guess from the path and the
  // catalogue's answer differ.
  const std::vector<Shared<InstalledAppInfo>> catalogue{std::make_shared<const InstalledAppInfo>(
      "/h/bin/odd.app", "Odd", "odd", "1", AppBinaryArchitecture::intel, 0, 1, std::nullopt, false, true,
      InstalledAppKind::desktopEntry)};
  // The other four paths are not in the catalogue, so their kind comes from the path: an .appimage
  // ending, here in lower case, a place in the flatpak app folder, or an .app ending. A path with
  // none of these counts as a desktop entry.
  const struct {
    std::string url;
    InstalledAppKind kind;
  } kinds[] = {
      {"/h/bin/odd.app", InstalledAppKind::desktopEntry},  // the catalogue knows better than the name
      {"/h/Applications/Tool.appimage", InstalledAppKind::appImage},
      {"/h/.local/share/flatpak/app/org.example.Notes", InstalledAppKind::flatpak},
      {"/opt/Editor.app", InstalledAppKind::appBundle},
      {"/h/opt/tool", InstalledAppKind::desktopEntry},
  };
  for (const auto& test : kinds) {
    EXPECT_EQ(P::reportKind(test.url, catalogue), test.kind) << test.url;
  }
  EXPECT_EQ(utf8(P::kindLabel(InstalledAppKind::flatpak, tr)), "Flatpak uygulaması");
  EXPECT_EQ(utf8(P::kindLabel(InstalledAppKind::desktopEntry, en)), "Program started by your desktop entry");
}

TEST(ApplicationsPresenter, LeftoversGroupedByPlaceInFirstAppearanceOrder) {
  // A group refers to its leftovers by their index in the report, so the indices hold only while
  // that list keeps its order.
  const std::vector<P::LeftoverGroup> groups = P::leftoverGroups(report());
  // Must stop the test on failure, as the lines below index both groups.
  ASSERT_EQ(groups.size(), 2u);
  // Indices 0 and 2 are the two preferences entries, 2,000 + 500 = 2,500 bytes. This group comes
  // first because its category appears first in the report.
  EXPECT_EQ(groups[0], (P::LeftoverGroup{AppLeftoverCategory::preferences, {0, 2}, 2'500}));
  EXPECT_EQ(groups[1], (P::LeftoverGroup{AppLeftoverCategory::caches, {1}, 1'000}));
  EXPECT_EQ(utf8(P::groupTitle(groups[0], en)), "Preferences — 2 item(s)");
  EXPECT_EQ(utf8(P::groupTitle(groups[1], tr)), "Önbellekler — 1 öğe");
  AppBundleReport empty = report();
  // Only this copy is emptied. With no leftovers there are no groups at all, not groups with a
  // zero count.
  empty.leftovers.clear();
  EXPECT_TRUE(P::leftoverGroups(empty).empty());
}

}  // namespace
}  // namespace sorvik
