/*
 * Holds the menu commands as one constant table and turns their Mac-style shortcuts into Qt's
 * notation. Each row carries plain function pointers: one acts on the workspace it is given, two
 * ask that workspace whether the row is enabled and visible, so the table keeps no state of its
 * own. qtShortcut splits a shortcut at its dashes, reads the modifiers itself and leaves the last
 * part to keyName; an empty text from either means there is no usable shortcut.
 */
#include "SorvikApp/App/MenuCommandTable.h"

#include <array>
#include <vector>

namespace sorvik {
namespace {

using W = WorkspaceCommands;

// Fills the enabled and visible slots of rows without a condition, so those two pointers can be
// called on every row, separators included.
bool always(const W&) { return true; }
// While a restore from the trash runs the command is disabled, even if a cleanup could still be
// undone.
bool undoable(const W& w) { return w.canUndoLastCleanup() && !w.isRestoringTrash(); }
bool idle(const W& w) { return !w.isScanning() && !w.isRunningSmartCare(); }
// Wider than the opposite of idle: the background duplicate analysis counts here but not there.
// While only that analysis runs, Rescan stays enabled and Cancel is shown beside it.
bool anythingRunning(const W& w) {
  return w.isScanning() || w.isRunningSmartCare() || w.isAnalyzingDuplicatesInBackground();
}

// The tab is a template argument because perform is a plain function pointer and cannot carry a
// captured number. Tabs count from 0, so the row for Command-1 uses select<0> and the one for
// Command-0 uses select<9>.
template <int tab>
void select(W& w) {
  w.selectTab(tab);
}

// The empty id is what isSeparator() tests. perform is null here, so a caller must rule out
// separators before calling it.
constexpr MenuCommand separator(MenuPlace place) { return {"", place, "", "", "", nullptr, always, always}; }

// The array takes its size from the rows, so a row can be added without changing a count. The
// lambdas must stay without captures, or they no longer convert to the function pointers in
// MenuCommand.
const std::array commands{
    // Edit: on this system the undo command is the menu's own (no generic
    // undo item that a focused text field would lose Ctrl+Z to), and the
    // preferences go where desktop applications keep them.
    MenuCommand{"edit.undoLastCleanup", MenuPlace::edit, "Undo Last Cleanup (Restore from Trash)",
                "Son Temizliği Geri Al (Çöpten Geri Yükle)", "Command-Z", [](W& w) { w.undoLastCleanup(); }, undoable,
                always},
    separator(MenuPlace::edit),
    MenuCommand{"edit.preferences", MenuPlace::edit, "Preferences & Ignore List...", "Tercihler & Yoksayılanlar...",
                "Command-comma", [](W& w) { w.showSettingsSheet(); }, always, always},
    MenuCommand{"edit.aiSettings", MenuPlace::edit, "AI Settings...", "AI Ayarları...", "",
                [](W& w) { w.showAISettings(); }, always, always},

    MenuCommand{"navigate.smartCare", MenuPlace::navigate, "1. Smart Care", "1. Akıllı Bakım", "Command-1", select<0>,
                always, always},
    MenuCommand{"navigate.systemJunk", MenuPlace::navigate, "2. System & AI Junk", "2. Sistem & AI Çöpleri",
                "Command-2", select<1>, always, always},
    MenuCommand{"navigate.vadUdara", MenuPlace::navigate, "3. VadUdara Pro", "3. VadUdara Pro", "Command-3", select<2>,
                always, always},
    MenuCommand{"navigate.diskMap", MenuPlace::navigate, "4. Disk Map", "4. Disk Haritası", "Command-4", select<3>,
                always, always},
    MenuCommand{"navigate.duplicates", MenuPlace::navigate, "5. Duplicates & Photos", "5. Kopyalar & Fotoğraflar",
                "Command-5", select<4>, always, always},
    MenuCommand{"navigate.largeFiles", MenuPlace::navigate, "6. Large & Old Files", "6. Büyük Dosyalar", "Command-6",
                select<5>, always, always},
    MenuCommand{"navigate.protection", MenuPlace::navigate, "7. Protection & Privacy", "7. Güvenlik & Gizlilik",
                "Command-7", select<6>, always, always},
    MenuCommand{"navigate.performance", MenuPlace::navigate, "8. Performance & Maintenance", "8. Performans & Bakım",
                "Command-8", select<7>, always, always},
    MenuCommand{"navigate.uninstaller", MenuPlace::navigate, "9. Applications", "9. Uygulamalar", "Command-9",
                select<8>, always, always},
    MenuCommand{"navigate.shredder", MenuPlace::navigate, "0. File Shredder", "0. Dosya Öğütücü", "Command-0",
                select<9>, always, always},

    MenuCommand{"file.runSmartCare", MenuPlace::file, "Run Smart Care Scan", "Akıllı Bakım Taramasını Başlat",
                "Shift-Command-S",
                [](W& w) {
                  // The tab is switched first, so its view is already selected when the scan
                  // starts.
                  w.selectTab(workspaceTab::smartCare);
                  w.runSmartCareScan();
                },
                always, always},
    MenuCommand{"file.scanSystemJunk", MenuPlace::file, "Scan System & AI Junk", "Sistem & AI Çöplerini Tara",
                "Shift-Command-J",
                [](W& w) {
                  w.selectTab(workspaceTab::systemJunk);
                  w.scanSystemJunk();
                },
                always, always},
    separator(MenuPlace::file),
    MenuCommand{"file.scanFolder", MenuPlace::file, "Scan Folder...", "Klasör Tara...", "Command-O",
                [](W& w) { w.pickFolderAndScan(); }, always, always},
    MenuCommand{"file.scanClusters", MenuPlace::file, "Scan Clusters & Turbo Options...",
                "Tarama Kümeleri ve Turbo Seçenekler...", "Command-K", [](W& w) { w.openClusterPlanner(); }, always,
                always},
    // Applications here are AppImages and Flatpak folders as well as bundles.
    MenuCommand{"file.inspectBundle", MenuPlace::file, "Inspect Application...", "Uygulamayı İncele...",
                "Shift-Command-U", [](W& w) { w.pickAppForUninstaller(); }, always, always},
    separator(MenuPlace::file),
    MenuCommand{"file.exportCsv", MenuPlace::file, "Export CSV Report...", "CSV Raporu Dışa Aktar...",
                "Shift-Command-E", [](W& w) { w.exportCurrentReport(W::ReportFormat::csv); }, always, always},
    MenuCommand{"file.exportJson", MenuPlace::file, "Export JSON Audit...", "JSON Denetim Raporu...", "",
                [](W& w) { w.exportCurrentReport(W::ReportFormat::json); }, always, always},
    separator(MenuPlace::file),
    MenuCommand{"file.rescan", MenuPlace::file, "Rescan Current View", "Mevcut Görünümü Yeniden Tara", "Command-R",
                [](W& w) { w.scanActiveTab(); }, idle, always},
    MenuCommand{"file.cancelScan", MenuPlace::file, "Cancel Active Scan", "Aktif Taramayı İptal Et", "Command-period",
                [](W& w) { w.cancelActiveScan(); }, always, anythingRunning},

    MenuCommand{"help.sendFeedback", MenuPlace::help, "Send Feedback...", "Geri Bildirim Gönder...", "",
                [](W& w) { w.showFeedbackComposer(); }, always, always},
};

// The key of a shortcut as Qt names it: "comma" → ",", "z" → "Z".
std::string keyName(std::string_view key) {
  if (key == "comma") {
    return ",";
  }
  if (key == "period") {
    return ".";
  }
  // Other spelled-out names, such as "F5", are not known here and give an empty text, which makes
  // qtShortcut reject the whole shortcut.
  if (key.size() != 1) {
    return {};
  }
  const char c = key[0];
  if (c >= 'a' && c <= 'z') {
    return std::string(1, static_cast<char>(c - 'a' + 'A'));
  }
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    return std::string(1, c);
  }
  return {};
}

}  // namespace

// The span refers to the static table itself, so it stays valid as long as the program runs and
// nothing is copied.
std::span<const MenuCommand> menuCommands() { return commands; }

// The ampersand marks the letter Qt underlines and opens the menu with, together with Alt: Z for
// "Dü&zen". The return after the switch is reached only by a value outside the enum.
std::string_view menuTitle(MenuPlace place, bool turkish) {
  switch (place) {
    case MenuPlace::file:
      return turkish ? "&Dosya" : "&File";
    case MenuPlace::edit:
      return turkish ? "Dü&zen" : "&Edit";
    case MenuPlace::navigate:
      return turkish ? "&Gezin" : "&Navigate";
    case MenuPlace::help:
      return turkish ? "&Yardım" : "&Help";
  }
  return {};
}

std::string qtShortcut(std::string_view macShortcut) {
  // "Shift-Command-S": modifiers, then the key, joined by dashes.
  std::vector<std::string_view> parts;
  // For "Shift-Command-S" the dash at 5 yields "Shift" and drops 6 characters, the dash at 7
  // yields "Command" and drops 8, and "S" has no dash, so it is taken whole and the loop ends. The
  // parts are views into the caller's text, which must outlive them.
  while (!macShortcut.empty()) {
    const size_t dash = macShortcut.find('-');
    parts.push_back(macShortcut.substr(0, dash));
    macShortcut.remove_prefix(dash == std::string_view::npos ? macShortcut.size() : dash + 1);
  }
  if (parts.empty()) {
    return {};
  }
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
  // Stops before the last part, which is the key; a lone key has no modifiers and skips the loop.
  // An unknown modifier rejects the shortcut instead of being dropped, which would bind a
  // different combination.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == "Command") {
      ctrl = true;
    } else if (parts[i] == "Shift") {
      shift = true;
    } else if (parts[i] == "Option") {
      alt = true;
    } else if (parts[i] == "Control") {
      meta = true;
    } else {
      return {};
    }
  }
  const std::string key = keyName(parts.back());
  if (key.empty()) {
    return {};
  }
  std::string result;
  // The modifiers come out in this fixed order however they were written, so "Shift-Command-S" and
  // "Command-Shift-S" give the same text.
  for (const auto& [held, name] : {std::pair{ctrl, "Ctrl+"}, std::pair{shift, "Shift+"}, std::pair{alt, "Alt+"},
                                   std::pair{meta, "Meta+"}}) {
    if (held) {
      result += name;
    }
  }
  return result + key;
}

}  // namespace sorvik
