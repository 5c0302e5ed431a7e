/*
 * Turns constant tables of workspace commands into the menu elements that the kit's controller
 * builds a menu bar from. A row holds plain text and function pointers; binding it to a workspace
 * yields closures that read the language and state when they are called, so a refresh is enough to
 * bring titles and states up to date. The resulting configuration either goes into a controller
 * owned here or is handed to a launcher whose controller is then borrowed. The closures keep a
 * reference to the workspace, which therefore has to outlive the menus.
 */
#include "SorvikApp/App/ApplicationMenus.h"

#include "VornKit/Design/VornAppKitMainMenu.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/VornUserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace sorvik {
namespace {

using vorn::VornMenuElement;
using W = WorkspaceCommands;

constexpr vorn::VornMenuModifiers command = vorn::vornMenuCommand;
constexpr vorn::VornMenuModifiers shiftCommand = vorn::vornMenuCommand | vorn::vornMenuShift;

// A restore already under way blocks a second one, even while there is still a cleanup that could
// be undone.
bool undoable(const W& w) { return w.canUndoLastCleanup() && !w.isRestoringTrash(); }
// Duplicate analysis in the background does not count as busy here, unlike in anythingRunning.
// While it runs alone, Rescan stays enabled and Cancel is shown as well.
bool idle(const W& w) { return !w.isScanning() && !w.isRunningSmartCare(); }
bool anythingRunning(const W& w) {
  return w.isScanning() || w.isRunningSmartCare() || w.isAnalyzingDuplicatesInBackground();
}

// One command of the workspace.
struct Row {
  // Looked up through ApplicationMenus::action, so changing an id breaks callers that ask for it
  // by that text.
  const char* id;
  const char* english;
  const char* turkish;
  const char* key;  // the key equivalent, lower case; empty for none
  vorn::VornMenuModifiers modifiers;
  // A plain function pointer, so a row's lambda can capture nothing and gets the workspace as its
  // argument. That keeps the rows constant and independent of a particular workspace.
  void (*perform)(W&);
  // Null means no condition: element() then hands the kit an empty check. The same holds for
  // `shown`.
  bool (*enabled)(const W&) = nullptr;
  bool (*shown)(const W&) = nullptr;
};

// The tab number is a template argument because a function pointer cannot carry a value. Tabs
// count from 0 while the keys start at 1: key 4 is select<3>, and key 0 comes last as select<9>.
template <int tab>
void select(W& w) {
  w.selectTab(tab);
}

// The ten Navigate items map the digits 1 to 9 and then 0 onto the tabs.
const Row navigateRows[] = {
    {"navigate.smartCare", "1. Smart Care", "1. Akıllı Bakım", "1", command, select<0>},
    {"navigate.systemJunk", "2. System & AI Junk", "2. Sistem & AI Çöpleri", "2", command, select<1>},
    {"navigate.vadUdara", "3. VadUdara Pro", "3. VadUdara Pro", "3", command, select<2>},
    {"navigate.diskMap", "4. Disk Map", "4. Disk Haritası", "4", command, select<3>},
    {"navigate.duplicates", "5. Duplicates & Photos", "5. Kopyalar & Fotoğraflar", "5", command, select<4>},
    {"navigate.largeFiles", "6. Large & Old Files", "6. Büyük Dosyalar", "6", command, select<5>},
    {"navigate.protection", "7. Protection & Privacy", "7. Güvenlik & Gizlilik", "7", command, select<6>},
    {"navigate.performance", "8. Performance & Maintenance", "8. Performans & Bakım", "8", command, select<7>},
    {"navigate.uninstaller", "9. Applications", "9. Uygulamalar", "9", command, select<8>},
    {"navigate.shredder", "0. File Shredder", "0. Dosya Öğütücü", "0", command, select<9>},
};

// Binds a row to the workspace. The closures copy the row, whose pointers lead to string literals
// and functions, but hold `w` by reference. The kit asks whether an item is hidden, so `shown` is
// negated: with nothing running, anythingRunning gives false and Cancel is hidden.
VornMenuElement element(W& w, const Row& row) {
  return VornMenuElement::item({
      .title = [&w, row] { return vorn::vornText(row.english, row.turkish, w.language()); },
      .keyEquivalent = row.key,
      .modifiers = row.modifiers,
      .isEnabled = row.enabled != nullptr ? vorn::VornMenuCheck([&w, row] { return row.enabled(w); })
                                          : vorn::VornMenuCheck(),
      .isHidden = row.shown != nullptr ? vorn::VornMenuCheck([&w, row] { return !row.shown(w); })
                                       : vorn::VornMenuCheck(),
      .action = [&w, row] { row.perform(w); },
      .id = row.id,
  });
}

// A null pointer in the list stands for a divider, so a menu's groups can be read off the call.
std::vector<VornMenuElement> elements(W& w, std::initializer_list<const Row*> rows) {
  std::vector<VornMenuElement> result;
  for (const Row* row : rows) {
    result.push_back(row == nullptr ? VornMenuElement::divider() : element(w, *row));
  }
  return result;
}

// The tab is selected before the scan starts, here and in the junk scan below, so the command
// works from whichever tab is open.
const Row runSmartCare{"file.runSmartCare", "Run Smart Care Scan", "Akıllı Bakım Taramasını Başlat", "s",
                              shiftCommand, [](W& w) {
                                w.selectTab(workspaceTab::smartCare);
                                w.runSmartCareScan();
                              }};
const Row scanSystemJunk{"file.scanSystemJunk", "Scan System & AI Junk", "Sistem & AI Çöplerini Tara", "j",
                                shiftCommand, [](W& w) {
                                  w.selectTab(workspaceTab::systemJunk);
                                  w.scanSystemJunk();
                                }};
const Row scanFolder{"file.scanFolder", "Scan Folder...", "Klasör Tara...", "o", command,
                            [](W& w) { w.pickFolderAndScan(); }};
const Row scanClusters{"file.scanClusters", "Scan Clusters & Turbo Options...",
                              "Tarama Kümeleri ve Turbo Seçenekler...", "k", command,
                              [](W& w) { w.openClusterPlanner(); }};
// Applications here are AppImages and Flatpak folders as well as bundles.
const Row inspectBundle{"file.inspectBundle", "Inspect Application...", "Uygulamayı İncele...", "u",
                               shiftCommand, [](W& w) { w.pickAppForUninstaller(); }};
const Row exportCsv{"file.exportCsv", "Export CSV Report...", "CSV Raporu Dışa Aktar...", "e", shiftCommand,
                           [](W& w) { w.exportCurrentReport(W::ReportFormat::csv); }};
const Row exportJson{"file.exportJson", "Export JSON Audit...", "JSON Denetim Raporu...", "", command,
                            [](W& w) { w.exportCurrentReport(W::ReportFormat::json); }};
const Row rescan{"file.rescan", "Rescan Current View", "Mevcut Görünümü Yeniden Tara", "r", command,
                        [](W& w) { w.scanActiveTab(); }, idle};
// The null fills the place of `enabled`, so that anythingRunning lands in `shown`: the item
// disappears when there is nothing to cancel instead of turning grey.
const Row cancelScan{"file.cancelScan", "Cancel Active Scan", "Aktif Taramayı İptal Et", ".", command,
                            [](W& w) { w.cancelActiveScan(); }, nullptr, anythingRunning};
// Ctrl+Z is the cleanup's undo alone (the Edit menu's Undo, which edits a
// focused text field, is shown without it); a text field with the focus
// takes the key first and undoes its own edit.
const Row undoLastCleanup{"edit.undoLastCleanup", "Undo Last Cleanup (Restore from Trash)",
                                 "Son Temizliği Geri Al (Çöpten Geri Yükle)", "z", command,
                                 [](W& w) { w.undoLastCleanup(); }, undoable};
const Row aiSettings{"edit.aiSettings", "AI Settings...", "AI Ayarları...", "", command,
                            [](W& w) { w.showAISettings(); }};
const Row sendFeedback{"help.sendFeedback", "Send Feedback...", "Geri Bildirim Gönder...", "", command,
                              [](W& w) { w.showFeedbackComposer(); }};


}  // namespace

// Nothing is read from the workspace while the configuration is built; titles, language and checks
// are closures over `w`, called later.
vorn::VornAppMenuConfiguration workspaceMenuConfiguration(WorkspaceCommands& w,
                                                          std::function<void(std::string_view)> standardHandler) {
  vorn::VornAppMenuConfiguration configuration;
  configuration.appName = "Sorvik";
  configuration.language = [&w] { return w.language(); };
  configuration.settingsTitle = [&w] {
    return vorn::vornText("Preferences & Ignore List...", "Tercihler & Yoksayılanlar...", w.language());
  };
  configuration.onOpenSettings = [&w] { w.showSettingsSheet(); };
  configuration.fileMenuItems = elements(w, {&runSmartCare, &scanSystemJunk, nullptr, &scanFolder, &scanClusters,
                                             &inspectBundle, nullptr, &exportCsv, &exportJson, nullptr, &rescan,
                                             &cancelScan});
  configuration.editMenuItems = elements(w, {&undoLastCleanup, nullptr, &aiSettings});
  // The view model stores the choice and has the settings file written on
  // a worker: the menu only keeps it in the settings' memory.
  configuration.editMenuItems.push_back(VornMenuElement::languageSubmenu(
      [&w] { return w.language(); }, [&w](vorn::VornLanguage language) { w.chooseLanguage(language); },
      vorn::VornUserDefaults::standard(), true));
  std::vector<VornMenuElement> navigate;
  for (const Row& row : navigateRows) {
    navigate.push_back(element(w, row));
  }
  configuration.customMenus.emplace_back(
      [&w] { return vorn::vornText("&Navigate", "&Gezin", w.language()); }, std::move(navigate), "navigate");
  configuration.customMenus.emplace_back([&w] { return vorn::vornText("&Help", "&Yardım", w.language()); },
                                         elements(w, {&sendFeedback}), "help");
  configuration.standardHandler = std::move(standardHandler);
  return configuration;
}

void performApplicationStandardAction(std::string_view selector) {
  if (selector == "terminate:") {
    // Queued, so the menu action that asked for it returns before the application begins to quit.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  } else {
    vorn::VornAppMenuController::performStandardAction(selector);
  }
}

// Quit becomes a signal here and ends nothing by itself: whoever owns the menus has to connect it.
// The handler captures `this`, which is sound because the controller holding it is owned by this
// object.
ApplicationMenus::ApplicationMenus(QMenuBar& bar, WorkspaceCommands& commands, QObject* parent) : QObject(parent) {
  owned_ = std::make_unique<vorn::VornAppMenuController>(
      bar, workspaceMenuConfiguration(commands, [this](std::string_view selector) {
        if (selector == "terminate:") {
          Q_EMIT quitRequested();
        } else {
          vorn::VornAppMenuController::performStandardAction(selector);
        }
      }));
  // Later calls go through this pointer, whichever constructor ran, so they need not know who owns
  // the controller.
  controller_ = owned_.get();
}

// `owned_` stays empty, so destroying this object leaves the launcher's controller alone.
// quitRequested is not emitted on this path: Quit goes to the handler given when the configuration
// was made.
ApplicationMenus::ApplicationMenus(vorn::VornAppMenuController& installed, QObject* parent)
    : QObject(parent), controller_(&installed) {}

// Defined here because the header only declares the controller's class, and the unique_ptr needs
// the complete type to delete it.
ApplicationMenus::~ApplicationMenus() = default;

void ApplicationMenus::refresh() { controller_->refresh(); }

QAction* ApplicationMenus::action(std::string_view id) const { return controller_->action(id); }

QMenu* ApplicationMenus::menu(std::string_view id) const { return controller_->menu(id); }

}  // namespace sorvik

#include "moc_ApplicationMenus.cpp"
