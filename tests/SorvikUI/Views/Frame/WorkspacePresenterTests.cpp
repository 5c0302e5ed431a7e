// The window's presenters as tables: what each element shows for a state,
// in English and Turkish, without a display.

#include "SorvikApp/Views/Frame/ScanProgressPresenter.h"
#include "SorvikApp/Views/Frame/SidebarPresenter.h"
#include "SorvikApp/Views/Frame/ToolbarPresenter.h"
#include "SorvikApp/Views/Frame/TrashPresenter.h"
#include "SorvikCore/Models/VolumeTelemetry.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace sorvik {
namespace {

using vorn::VornLanguage;
namespace scan = scanProgressPresenter;

// An empty optional means the tab has no badge at all, which differs from a badge with some text
// for zero. Junk of 0 bytes gives none, while artefacts worth 0 bytes give "0 B" and memory
// without data gives "0%".
TEST(SidebarBadgeTest, EachTabFollowsItsRules) {
  struct Case {
    const char* name;
    SidebarBadgeInput input;
    CleanModuleTab tab;
    std::optional<std::string> badge;
  };
  // Starts each case from a fresh default input and changes just the fields the case is about, so
  // nothing carries over from one row to the next.
  const auto with = [](auto change) {
    SidebarBadgeInput input;
    change(input);
    return input;
  };
  // Where several fields could feed one badge, a row sets both to pin which wins: 87 from the
  // report beats the recorded 40. Sizes count in powers of ten, with one decimal for MB (1'500'000
  // is "1.5 MB") and two for GB. The memory share is cut and not rounded, so 0.679 gives "67%" and
  // not "68%".
  const Case cases[] = {
      {"no smart care result", {}, CleanModuleTab::smartCare, std::nullopt},
      {"the report's score first", with([](auto& i) { i.smartCareScore = 87; i.lastHealthScore = 40; }),
       CleanModuleTab::smartCare, "87"},
      {"else the last recorded score", with([](auto& i) { i.lastHealthScore = 40; }), CleanModuleTab::smartCare,
       "40"},
      {"junk of 0 bytes shows nothing", with([](auto& i) { i.junkTotalBytes = 0; }), CleanModuleTab::systemJunk,
       std::nullopt},
      {"junk size", with([](auto& i) { i.junkTotalBytes = 1'500'000; }), CleanModuleTab::systemJunk, "1.5 MB"},
      {"no artefacts", {}, CleanModuleTab::vadUdara, std::nullopt},
      {"artefacts worth 0 B still show", with([](auto& i) { i.hasDevArtifacts = true; }), CleanModuleTab::vadUdara,
       "0 B"},
      {"disk root size", with([](auto& i) { i.diskRootBytes = 2'500'000'000; }), CleanModuleTab::diskMap,
       "2.50 GB"},
      {"hashing without groups", with([](auto& i) { i.isAnalyzingDuplicatesInBackground = true; }),
       CleanModuleTab::duplicates, "SHA…"},
      {"hashing with earlier groups",
       with([](auto& i) {
         // Groups already found take precedence over the hashing mark: with 2 groups the badge is
         // their reclaimable size, 3000 bytes as "3.0 KB", and "SHA…" appears when there are none
         // to show.
         i.isAnalyzingDuplicatesInBackground = true;
         i.duplicateGroupCount = 2;
         i.duplicateReclaimableBytes = 3000;
       }),
       CleanModuleTab::duplicates, "3.0 KB"},
      {"no hashing, no groups", {}, CleanModuleTab::duplicates, std::nullopt},
      {"large files counted", with([](auto& i) { i.largeFileCount = 12; }), CleanModuleTab::largeFiles, "12"},
      {"no protection report", {}, CleanModuleTab::protection, std::nullopt},
      {"a report without threats, scored safe", with([](auto& i) { i.threatCount = 0; i.securityScore = 80; }),
       CleanModuleTab::protection, "OK"},
      // The score's band, as the panel and the dashboard show it: never "OK"
      // beside a score they show as a warning.
      {"a report without threats, scored below safe",
       with([](auto& i) {
         // Zero threats are not enough for "OK"; at 54 the badge falls back to the score itself,
         // out of 100.
         i.threatCount = 0;
         i.securityScore = 54;
       }),
       CleanModuleTab::protection, "54/100"},
      {"a report without threats, just below safe",
       with([](auto& i) {
         // Together with the row scored 80 this pins the edge of the band: 80 gives "OK", 79 gives
         // "79/100".
         i.threatCount = 0;
         i.securityScore = 79;
       }),
       CleanModuleTab::protection, "79/100"},
      {"threats", with([](auto& i) { i.threatCount = 3; }), CleanModuleTab::protection, "3!"},
      {"memory truncated", with([](auto& i) { i.memoryUsageFraction = 0.679; }), CleanModuleTab::performance,
       "67%"},
      {"memory without a total is never hidden", {}, CleanModuleTab::performance, "0%"},
      {"orphans before installed apps",
       with([](auto& i) {
         // Both counts are set, and the 4 orphans win over the 80 apps; the next row shows the app
         // count once there are no orphans.
         i.orphanCount = 4;
         i.installedAppCount = 80;
       }),
       CleanModuleTab::uninstaller, "4"},
      {"installed apps", with([](auto& i) { i.installedAppCount = 80; }), CleanModuleTab::uninstaller, "80"},
      {"shred queue", with([](auto& i) { i.shredQueueCount = 2; }), CleanModuleTab::shredder, "2"},
      {"empty shred queue", {}, CleanModuleTab::shredder, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares optionals, so a badge with empty text would not pass for a missing one.
    EXPECT_EQ(sidebarPresenter::badgeText(c.input, c.tab), c.badge);
  }
}

TEST(SidebarBadgeTest, VolumeBarAndTexts) {
  // A volume with a capacity of 0 must not lead to a division by zero: its used fraction is
  // expected to be 0.
  const VolumeTelemetry empty("Disk", "/", 0, 0, 0, true, true);
  const VolumeTelemetry full("Disk", "/", 100, 10, 0, true, true);
  EXPECT_DOUBLE_EQ(sidebarPresenter::usedFraction(empty), 0);
  // The bar has a floor of 0.02, so an empty volume still draws a sliver, while usedFraction above
  // reports the plain 0. For the second volume the floor plays no part: (100 - 10) / 100 is 0.9.
  EXPECT_DOUBLE_EQ(sidebarPresenter::barFraction(empty), 0.02);
  EXPECT_DOUBLE_EQ(sidebarPresenter::barFraction(full), 0.9);
  // A capacity of 0 is still written out as "0 B". In Turkish the figure takes a decimal comma, so
  // 2'000'000'000'000 bytes read "2,00 TB".
  EXPECT_EQ(sidebarPresenter::volumeCaption(0, VornLanguage::en), "Free of 0 B");
  EXPECT_EQ(sidebarPresenter::volumeCaption(2'000'000'000'000, VornLanguage::tr), "Boş / 2,00 TB");
  EXPECT_EQ(sidebarPresenter::recentFoldersHeading(VornLanguage::tr), "SON KLASÖRLER");
  EXPECT_EQ(sidebarPresenter::footerLine(VornLanguage::tr), "Varsayılan: Geri alınabilir Çöp");
}

// Visibility and enabling are separate flags here. A hidden control can still count as enabled, as
// undo does at launch, so a caller has to look at both.
TEST(ToolbarPresenterTest, StatesFollowTheWorkspace) {
  struct Case {
    const char* name;
    ToolbarInput input;
    ToolbarState state;
  };
  // Left at its defaults, which stand for the workspace at launch: smart care is highlighted
  // without a tab being chosen.
  ToolbarInput idle;
  // canUndoLastCleanup keeps undo on screen and isRestoringTrash disables it, so the button stays
  // in place during the restore. Choosing the disk map takes the highlight off smart care.
  ToolbarInput restoring;
  restoring.canUndoLastCleanup = true;
  restoring.isRestoringTrash = true;
  restoring.selectedTab = CleanModuleTab::diskMap;
  // The chosen folder brings the rescan button up, and the two running jobs leave rescan and smart
  // care disabled. The tab keeps its default, so smart care stays highlighted while disabled.
  ToolbarInput scanning;
  scanning.selectedFolder = "/home/a";
  scanning.isScanning = true;
  scanning.isRunningSmartCare = true;
  // The six flags are positional. Read in the order of the checks below they are undo shown and
  // enabled, smart care highlighted and enabled, rescan shown and enabled; swapping two would
  // still compile.
  const Case cases[] = {
      {"at launch: no undo, no rescan, smart care highlighted", idle, {false, true, true, true, false, true}},
      {"a restore runs: undo shown but disabled", restoring, {true, false, false, true, false, true}},
      {"scans run: rescan shown disabled, smart care disabled", scanning, {false, true, true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared flag by flag, so that a failure names the flag and not just the case.
    const ToolbarState state = toolbarPresenter::state(c.input);
    EXPECT_EQ(state.undoVisible, c.state.undoVisible);
    EXPECT_EQ(state.undoEnabled, c.state.undoEnabled);
    EXPECT_EQ(state.smartCareActive, c.state.smartCareActive);
    EXPECT_EQ(state.smartCareEnabled, c.state.smartCareEnabled);
    EXPECT_EQ(state.rescanVisible, c.state.rescanVisible);
    EXPECT_EQ(state.rescanEnabled, c.state.rescanEnabled);
  }
}

// The subtitle has three sources in order of precedence: the active cluster's label, the selected
// folder, then a fixed list of what the workspace offers. One input is changed step by step, so
// the order of these checks matters.
TEST(ToolbarPresenterTest, SubtitleAndTitlesInBothLanguages) {
  ToolbarInput input;
  EXPECT_EQ(toolbarPresenter::subtitle(input, VornLanguage::en),
            "Smart Care · System/AI Junk · Security · Speed · Apps");
  EXPECT_EQ(toolbarPresenter::subtitle(input, VornLanguage::tr),
            "Akıllı Bakım · Sistem/AI · Güvenlik · Hız · Uygulamalar");
  // A selected folder replaces the fixed list and its path is shown as it is.
  input.selectedFolder = "/home/a/Photos";
  EXPECT_EQ(toolbarPresenter::subtitle(input, VornLanguage::en), "/home/a/Photos");
  input.activeClusterLabel = "";  // set, even empty, it wins
  EXPECT_EQ(toolbarPresenter::subtitle(input, VornLanguage::en), "");

  struct Case {
    ToolbarControl control;
    const char* english;
    const char* turkish;
  };
  // Rescan and preferences carry a longer sentence than the others, which have a short title; both
  // kinds must come back from accessibleName.
  const Case cases[] = {
      {ToolbarControl::undo, "Undo Trash", "Geri Al"},
      {ToolbarControl::smartCare, "Smart Care", "Akıllı Bakım"},
      {ToolbarControl::clusters, "Clusters", "Kümeler"},
      {ToolbarControl::scanFolder, "Scan Folder", "Klasör Tara"},
      {ToolbarControl::exportMenu, "Export", "Dışa Aktar"},
      {ToolbarControl::rescan, "Rescan active view", "Aktif görünümü yeniden tara"},
      {ToolbarControl::preferences, "Preferences, App Trash Guard & Ignore List (Ctrl+,)",
       "Tercihler, Uygulama Çöp Koruması & Yoksayılanlar (Ctrl+,)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    // Every control has a name a screen reader can say, title or help.
    EXPECT_EQ(toolbarPresenter::accessibleName(c.control, VornLanguage::en), c.english);
    EXPECT_EQ(toolbarPresenter::accessibleName(c.control, VornLanguage::tr), c.turkish);
  }
  EXPECT_EQ(toolbarPresenter::exportJsonItem(VornLanguage::tr), "JSON Denetim Raporu…");
  EXPECT_EQ(toolbarPresenter::versionBadgeHelp(VornLanguage::tr), "Sürüm geçmişi ve uygulama logları");
}

// The percentage rounds to the nearest whole, with a half going up: 0.125 is 12.5 and gives 13.
// The ring has a floor of 0.03, so at 0.0 and 0.02 it draws 0.03 while the number beside it says 0
// and 2.
TEST(ScanOverlayPresenterTest, PercentRingAndBar) {
  struct Case {
    double fraction;
    int64_t percent;
    double arc;
  };
  for (const Case& c : {Case{0.02, 2, 0.03}, Case{0.125, 13, 0.125}, Case{0.5, 50, 0.5}, Case{0.99, 99, 0.99},
                        Case{0.0, 0, 0.03}}) {
    SCOPED_TRACE(c.fraction);
    EXPECT_EQ(scan::percent(c.fraction), c.percent);
    EXPECT_DOUBLE_EQ(scan::ringArcFraction(c.fraction), c.arc);
  }
  // The fill has a minimum width of 12: 2% of 500 would be 10 and is raised to 12, while 2% of 660
  // is 13.2 and stays.
  EXPECT_DOUBLE_EQ(scan::barFillWidth(500, 0.02), 12);
  EXPECT_DOUBLE_EQ(scan::barFillWidth(660, 0.02), 13.2);
}

TEST(ScanOverlayPresenterTest, TitleStageAndSteps) {
  // The name stands after the verb in English and before it in Turkish, so the title cannot be
  // made by adding a fixed prefix. An empty name falls back to a general title for the workspace.
  EXPECT_EQ(scan::overlayTitle("Photos", VornLanguage::en), "Scanning Photos");
  EXPECT_EQ(scan::overlayTitle("Photos", VornLanguage::tr), "Photos Taranıyor");
  EXPECT_EQ(scan::overlayTitle("", VornLanguage::en), "Scanning Workspace");
  EXPECT_EQ(scan::overlayTitle("", VornLanguage::tr), "Çalışma Alanı Taranıyor");

  // Both inputs are optional, and a missing one differs from an empty string, as the table shows.
  struct StageCase {
    std::optional<std::string> stage;
    std::optional<ScanPhase> phase;
    const char* english;
    const char* turkish;
  };
  // A stage text that is set wins over the phase, even when empty: an empty string with the
  // completed phase gives an empty line, not "Finalizing results…". Such a text is passed on as it
  // is in both languages, while the phase's own lines are translated. With neither given, the line
  // for scanning the filesystem is used.
  const StageCase stages[] = {
      {std::nullopt, std::nullopt, "Scanning filesystem with getdents64…", "Dosya sistemi getdents64 ile taranıyor…"},
      {std::nullopt, ScanPhase::hashingPartial, "Computing 4KB head+tail fingerprints…",
       "4KB parmak izleri hesaplanıyor…"},
      {std::nullopt, ScanPhase::hashingFull, "Confirming exact duplicates with SHA-256…",
       "Tam kopyalar SHA-256 ile doğrulanıyor…"},
      {std::nullopt, ScanPhase::analyzingPhotos, "Analyzing similar photos with perceptual prints…",
       "Benzer fotoğraflar algısal izlerle analiz ediliyor…"},
      {std::nullopt, ScanPhase::completed, "Finalizing results…", "Sonuçlar hazırlanıyor…"},
      {std::string(), ScanPhase::completed, "", ""},
      {"Stage two", ScanPhase::scanning, "Stage two", "Stage two"},
  };
  for (const StageCase& c : stages) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(scan::overlayStageLine(c.stage, c.phase, VornLanguage::en), c.english);
    EXPECT_EQ(scan::overlayStageLine(c.stage, c.phase, VornLanguage::tr), c.turkish);
  }

  // The key is the step's number, and an entry marks that step as done. With step 2 active, step 1
  // is done through its entry, step 2 is in progress, and step 3, with neither, is waiting.
  const std::map<int64_t, std::string> summaries{{1, "12 GB"}};
  EXPECT_EQ(scan::stepState(1, 2, summaries), scan::StepState::done);
  EXPECT_EQ(scan::stepState(2, 2, summaries), scan::StepState::inProgress);
  EXPECT_EQ(scan::stepState(3, 2, summaries), scan::StepState::waiting);
  EXPECT_EQ(scan::stepState(1, 1, summaries), scan::StepState::done);  // a summary wins over being active
  // A finished step shows its summary from the map; the other two states show a translated word,
  // so a step without an entry needs none.
  EXPECT_EQ(scan::stepDetail(1, scan::StepState::done, summaries, VornLanguage::en), "12 GB");
  EXPECT_EQ(scan::stepDetail(2, scan::StepState::inProgress, summaries, VornLanguage::tr), "İşleniyor…");
  EXPECT_EQ(scan::stepDetail(3, scan::StepState::waiting, summaries, VornLanguage::tr), "Bekliyor");
  EXPECT_EQ(scan::stepTitle(2, VornLanguage::tr), "2. VadUdara Önbellekler");

  // The note is optional because a scan of two stages may come with or without one, and that
  // decides what the third slot holds.
  struct SlotCase {
    int64_t stages;
    std::optional<std::string> note;
    bool pipeline;
    scan::ThirdSlot slot;
  };
  // The pipeline appears from two stages on. The third slot belongs to step three when there are
  // three stages, even with a note; with two it holds the note if one is given; with one it stays
  // empty although a note is there.
  for (const SlotCase& c : {SlotCase{1, "note", false, scan::ThirdSlot::none},
                            SlotCase{2, std::nullopt, true, scan::ThirdSlot::none},
                            SlotCase{2, "note", true, scan::ThirdSlot::backgroundNote},
                            SlotCase{3, "note", true, scan::ThirdSlot::stepThree}}) {
    SCOPED_TRACE(c.stages);
    EXPECT_EQ(scan::showsPipeline(c.stages), c.pipeline);
    EXPECT_EQ(scan::thirdSlot(c.stages, c.note), c.slot);
  }
}

TEST(ScanOverlayPresenterTest, TilesAndElapsedTimes) {
  // A default-constructed QLocale copies the process's current default. The default is changed
  // below for the whole process, so it is put back at the end; the checks in between are EXPECTs,
  // which let the test run on to that line after a failure.
  const QLocale saved;
  // Starts from a fixed default, so the results do not hang on the machine's settings and a
  // Turkish figure cannot come out right by way of the locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // A speed of 0 is shown as a dash and not as "0 /s".
  EXPECT_EQ(scan::speedText(0, VornLanguage::en), "—");
  EXPECT_EQ(scan::speedText(2500, VornLanguage::en), "2,500 /s");
  EXPECT_EQ(scan::speedText(2500, VornLanguage::tr), "2.500 /s");
  // The time stays in seconds however long it gets: 3725 is not split into hours and minutes.
  EXPECT_EQ(scan::elapsedUnderBar(3725, VornLanguage::en), "3725.0s");
  // Rounded to one decimal, so 59.96 becomes 60.0; in Turkish below, 12.34 becomes 12,3.
  EXPECT_EQ(scan::elapsedUnderBar(59.96, VornLanguage::en), "60.0s");
  EXPECT_EQ(scan::elapsedUnderBar(12.34, VornLanguage::tr), "12,3s");
  EXPECT_EQ(scan::tileLabel(scan::Tile::volume, VornLanguage::tr), "Analiz Edilen Boyut");
  EXPECT_EQ(scan::runInBackgroundTitle(VornLanguage::tr), "Arka Plana Al");
  EXPECT_EQ(scan::cancelScanTitle(VornLanguage::tr), "Taramayı İptal Et");
  // The pill's counts follow the interface language, not the process's
  // locale; the bytes read the same in every language.
  const ScanProgress progress{12345, 1'500'000, "/x", ScanPhase::scanning, std::nullopt};
  // The count 12345 is grouped as 12,345 in English and 12.345 in Turkish, and the 1'500'000 bytes
  // follow with a decimal point or comma to match.
  EXPECT_EQ(scan::pillCountsLine(progress, VornLanguage::en), "12,345 • 1.5 MB");
  EXPECT_EQ(scan::pillCountsLine(progress, VornLanguage::tr), "12.345 • 1,5 MB");
  // With a German default the English line must keep its comma between thousands, which shows that
  // the language argument decides. The German line is then the same as the Turkish one above.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(scan::pillCountsLine(progress, VornLanguage::en), "12,345 • 1.5 MB");
  EXPECT_EQ(scan::pillCountsLine(progress, VornLanguage::de), "12.345 • 1,5 MB");
  // Without this, tests that run later in the same process would format under the German default.
  QLocale::setDefault(saved);
}

// The overlay needs a running scan in full screen; the pill needs a running scan out of full
// screen and some progress to show. With a scan but no progress neither appears, and without a
// scan the other flags do not matter.
TEST(ScanPillPresenterTest, VisibilityLabelsAndBorder) {
  struct VisibilityCase {
    bool scanning;
    bool fullScreen;
    bool progress;
    bool overlay;
    bool pill;
  };
  // Never both at once.
  for (const VisibilityCase& c : {VisibilityCase{false, false, false, false, false},
                                  VisibilityCase{true, true, true, true, false},
                                  VisibilityCase{true, false, true, false, true},
                                  VisibilityCase{true, false, false, false, false},
                                  VisibilityCase{false, true, true, false, false}}) {
    // Progress is not among the overlay's arguments, so it can come up before the first figures
    // arrive; the pill cannot.
    EXPECT_EQ(scan::overlayVisible(c.scanning, c.fullScreen), c.overlay);
    EXPECT_EQ(scan::pillVisible(c.scanning, c.fullScreen, c.progress), c.pill);
  }
  struct LabelCase {
    std::optional<std::string> cluster;
    std::optional<std::string> stage;
    ScanPhase phase;
    double fraction;
    const char* english;
    const char* turkish;
  };
  // The text after the percentage is the cluster's label, else the stage, else a word for the
  // phase. The first two are passed on unchanged in both languages; the phase's words are
  // translated. The percentage rounds as on the overlay, so 0.125 gives "13%".
  const LabelCase labels[] = {
      {"Cluster 2/5", "Stage", ScanPhase::scanning, 0.5, "50% · Cluster 2/5", "50% · Cluster 2/5"},
      {std::nullopt, "Stage", ScanPhase::scanning, 0.5, "50% · Stage", "50% · Stage"},
      {std::nullopt, std::nullopt, ScanPhase::hashingFull, 0.42, "42% · SHA-256 Verifying…",
       "42% · SHA-256 Doğrulama…"},
      {std::nullopt, std::nullopt, ScanPhase::completed, 1, "100% · Done", "100% · Tamamlandı"},
      {std::nullopt, std::nullopt, ScanPhase::hashingPartial, 0.125, "13% · 4KB Fingerprinting…",
       "13% · 4KB Parmak İzi…"},
      {std::nullopt, std::nullopt, ScanPhase::analyzingPhotos, 0, "0% · Photo Analysis…", "0% · Fotoğraf Analizi…"},
  };
  for (const LabelCase& c : labels) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(scan::pillStatusLine(c.fraction, c.cluster, c.stage, c.phase, VornLanguage::en), c.english);
    EXPECT_EQ(scan::pillStatusLine(c.fraction, c.cluster, c.stage, c.phase, VornLanguage::tr), c.turkish);
  }
  // The flag picks between two destinations for a click: the duplicates tab while hashing runs in
  // the background, or the full-screen progress.
  EXPECT_EQ(scan::pillBodyTooltip(true, VornLanguage::tr), "Kopyalar sekmesini aç (arka planda SHA-256 doğrulama)");
  EXPECT_EQ(scan::pillBodyTooltip(false, VornLanguage::en), "Expand full-screen progress");
  EXPECT_EQ(scan::pillCancelTooltip(VornLanguage::tr), "Taramayı iptal et");
  // The flag changes the hue alone; the opacity is 0.55 for both.
  EXPECT_EQ(scan::pillBorderColor(true), vorn::vornColor(0x38BDF8, 0.55));
  EXPECT_EQ(scan::pillBorderColor(false), vorn::vornColor(0x47E6C1, 0.55));
}

// The list under a Trash confirmation counts its items as the button does,
// and says which of them are deleted for good.
TEST(TrashPresenterTest, TheItemListCountsAsTheButton) {
  // forGood counts a part of count and not further items, so it cannot sensibly exceed it.
  const struct {
    size_t count;
    size_t forGood;
    const char* english;
    const char* turkish;
  } captions[] = {
      {1, 0, "1 item(s) to move to the Trash:", "Çöp Sepetine taşınacak 1 öğe:"},
      {2, 0, "2 item(s) to move to the Trash:", "Çöp Sepetine taşınacak 2 öğe:"},
      {3, 3, "3 item(s) to delete permanently:", "Kalıcı olarak silinecek 3 öğe:"},
      {5, 2, "5 item(s) to remove, 2 of them permanently:", "Kaldırılacak 5 öğe, 2 tanesi kalıcı olarak:"},
  };
  // The two counts select one of three wordings. None for good speaks of the Trash, as many as
  // there are items speaks of deletion, and anything between names both: 5 and 2 give five items
  // to remove, two of them permanently.
  for (const auto& caption : captions) {
    EXPECT_EQ(trashPresenter::itemListCaption(caption.count, caption.forGood, VornLanguage::en), caption.english);
    EXPECT_EQ(trashPresenter::itemListCaption(caption.count, caption.forGood, VornLanguage::tr), caption.turkish);
  }
  // A row is the path as it stands, spaces included; when the flag is set, a translated remark
  // follows after a dash.
  EXPECT_EQ(trashPresenter::itemListRow("/h/a b.bin", false, VornLanguage::en), "/h/a b.bin");
  EXPECT_EQ(trashPresenter::itemListRow("/m/.Trash-0/files/x", true, VornLanguage::en),
            "/m/.Trash-0/files/x — deleted permanently");
  EXPECT_EQ(trashPresenter::itemListRow("/m/.Trash-0/files/x", true, VornLanguage::tr),
            "/m/.Trash-0/files/x — kalıcı olarak silinir");
  EXPECT_EQ(trashPresenter::itemListName(VornLanguage::tr), "Kaldırılacak öğeler");
}

TEST(TrashPresenterTest, DialogAndBannerTexts) {
  // The count and the size are separate arguments, and the size counts in powers of ten: 2'000'000
  // bytes are "2.0 MB", or "2,0 MB" in Turkish, where the count also opens the sentence.
  EXPECT_EQ(trashPresenter::moveButton(1, 2'000'000, VornLanguage::en), "Move 1 Item(s) to Trash (2.0 MB)");
  EXPECT_EQ(trashPresenter::moveButton(3, 2'000'000, VornLanguage::tr), "3 Öğeyi Çöpe Taşı (2,0 MB)");
  // The arguments are the wording for the items, their count, and how many of them are deleted for
  // good. That wording is placed in the sentence as given, so the caller has to supply it in the
  // right language. With 0 for good, no warning about permanent deletion is added.
  EXPECT_EQ(trashPresenter::moveMessage("Cache", 1, 0, VornLanguage::tr),
            "Cache güvenle Çöp Sepetine taşınacak (Geri Yükle ile geri alınabilir). Korumalı sistem yolları her "
            "zaman engellenir.");
  // Items of another volume's Trash have no Trash to go to: the dialog says
  // they are deleted for good, some of them or all.
  EXPECT_EQ(trashPresenter::moveMessage("3 system junk item(s)", 3, 1, VornLanguage::en),
            "3 system junk item(s) will be moved safely to the Trash (reversible via Restore). Protected system "
            "paths are always blocked. 1 of them is in the Trash of another volume and will be deleted "
            "permanently: this cannot be undone.");
  // A mixed selection keeps the promise of Restore and then adds the exception with its own count,
  // here 2 of the 3.
  EXPECT_EQ(trashPresenter::moveMessage("3 sistem çöpü öğesi", 3, 2, VornLanguage::tr),
            "3 sistem çöpü öğesi güvenle Çöp Sepetine taşınacak (Geri Yükle ile geri alınabilir). Korumalı sistem "
            "yolları her zaman engellenir. Bunlardan 2 tanesi başka bir birimin Çöp Sepetinde ve kalıcı olarak "
            "silinecek: bu geri alınamaz.");
  // When both counts are equal, nothing goes to the Trash, so the promise of Restore has to
  // disappear and not just be qualified.
  EXPECT_EQ(trashPresenter::moveMessage("2 system junk item(s)", 2, 2, VornLanguage::en),
            "2 system junk item(s) in the Trash of another volume will be deleted permanently: there is no Trash "
            "for a Trash, and this cannot be undone. Protected system paths are always blocked.");
  EXPECT_EQ(trashPresenter::deleteForGoodTitle(VornLanguage::tr), "Kalıcı Olarak Silinsin mi?");
  EXPECT_EQ(trashPresenter::deleteForGoodButton(2, 2'000'000, VornLanguage::en),
            "Delete 2 Item(s) Permanently (2.0 MB)");
  // A size of 0 drops the parentheses altogether, while a single byte already brings them back as
  // "(1 B)".
  EXPECT_EQ(trashPresenter::emptyButton(0, VornLanguage::en), "Empty Trash Permanently");
  EXPECT_EQ(trashPresenter::emptyButton(1, VornLanguage::tr), "Çöpü Kalıcı Olarak Boşalt (1 B)");
  // A Trash that could not be read is said before it is emptied.
  const std::vector<UnreadablePlace> unread{{"/h/.local/share/Trash/files", "Permission denied"}};
  // The unreadable place is named with its reason in parentheses, and the user is told that its
  // content stays and is missing from the size shown.
  EXPECT_EQ(trashPresenter::emptyMessage(VornLanguage::en, unread),
            "All items currently inside ~/.local/share/Trash will be permanently deleted and cannot be restored with "
            "Undo (Ctrl+Z). The Trash could not be read: /h/.local/share/Trash/files (Permission denied). What it "
            "holds is not deleted until it can be read, and the size leaves it out.");
  // The reason is carried over word for word, so the Turkish sentence holds the English
  // "Permission denied".
  EXPECT_EQ(trashPresenter::emptyMessage(VornLanguage::tr, unread),
            "~/.local/share/Trash içindeki tüm öğeler kalıcı olarak silinecek ve Geri Al (Ctrl+Z) ile "
            "kurtarılamayacak. Çöp Sepeti okunamadı: /h/.local/share/Trash/files (Permission denied). İçindekiler "
            "okunabilene dek silinmez ve boyuta dahil değildir.");
  // The list of unreadable places may be left out; the message then ends after the sentence about
  // Undo.
  EXPECT_EQ(trashPresenter::emptyMessage(VornLanguage::en),
            "All items currently inside ~/.local/share/Trash will be permanently deleted and cannot be restored with "
            "Undo (Ctrl+Z).");
  EXPECT_EQ(trashPresenter::bannerTitle("Tool", VornLanguage::en), "App Trash Guard: 'Tool' was moved to Trash");
  EXPECT_EQ(trashPresenter::bannerTitle("Tool", VornLanguage::tr),
            "Uygulama Çöp Koruması: 'Tool' Çöp Sepetine taşındı");
  // The count comes first and the bytes second in the arguments for either language, whatever
  // their order in the sentence.
  EXPECT_EQ(trashPresenter::bannerDetail(1, 4'000, VornLanguage::en),
            "Found 1 leftover item(s) in your home folder occupying 4.0 KB.");
  // The Turkish line puts the size before the count.
  EXPECT_EQ(trashPresenter::bannerDetail(0, 0, VornLanguage::tr),
            "Ana klasörünüzde 0 B yer kaplayan 0 artık öğe tespit edildi.");
  EXPECT_EQ(trashPresenter::bannerCleanButton(4'000, VornLanguage::tr), "Artıkları Temizle (4,0 KB)");
}

// A confirmation whose figure departs from what the items take says why:
// files whose data stays with a name or a copy elsewhere, and files that
// share data with another of the items, counted once.
TEST(TrashPresenterTest, AConfirmationSaysWhyItsFigureDepartsFromWhatTheItemsTake) {
  // With both counts at 0 the note is an empty string, so a caller can append it without asking
  // first.
  EXPECT_EQ(trashPresenter::sharedFilesNote(0, 0, VornLanguage::en), "");
  // The leading space is part of the text: the note is made to follow the end of another sentence.
  EXPECT_EQ(trashPresenter::sharedFilesNote(3, 0, VornLanguage::en),
            " The figure is less than the items take: 3 file(s) inside keep their data under another name or in a "
            "copy elsewhere, which stays.");
  // The second count alone leaves out the sentence about the figure being less, since shared data
  // is counted once and not left out.
  EXPECT_EQ(trashPresenter::sharedFilesNote(0, 2, VornLanguage::en),
            " 2 file(s) inside share their data by reference; it is counted once.");
  // With both counts set the two notes follow each other, each with its own number: 1 file whose
  // data stays elsewhere, then 2 that share data among the items. Swapping the arguments would
  // still compile but tell the user the wrong reason.
  EXPECT_EQ(trashPresenter::sharedFilesNote(1, 2, VornLanguage::tr),
            " Bu rakam öğelerin kapladığından az: içerideki 1 dosyanın verisi başka bir adda ya da başka yerdeki bir "
            "kopyada kalır. İçerideki 2 dosya verisini başvuruyla paylaşıyor; bir kez sayılır.");
}

}  // namespace
}  // namespace sorvik
