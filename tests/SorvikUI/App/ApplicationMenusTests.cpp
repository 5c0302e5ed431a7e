/*
 * Drives the menu bar and the main window against a FakeWorkspace, whose flags set the state and
 * whose journal records the calls made on it. The menu tests change a flag or the language, call
 * refresh() so that the menus take it up, then read an action by its id or trigger it and compare
 * the journal. The window tests type Ctrl+Z into real focused widgets to see whether the text or
 * the cleanup's undo takes the key. Because the journal accumulates, a test clears it just before
 * the step whose calls it compares.
 */
#include "SorvikApp/App/ApplicationMenus.h"

#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/App/SpaceKeyPreviewFilter.h"
#include "SorvikUI/App/FakeWorkspace.h"
#include "SorvikUI/QtTestApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace sorvik {
namespace {

using sorvik::testing::FakeWorkspace;

// What a menu shows: its items' object names in order, "-" for a separator.
std::vector<std::string> itemsOf(const QMenu& menu) {
  std::vector<std::string> items;
  for (const QAction* action : menu.actions()) {
    // A separator carries no command id, so it gets a visible mark of its own; a lost or misplaced
    // separator then fails the list comparison just as a moved command does.
    items.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
  }
  return items;
}

// What a menu item reads on screen: a doubled "&" shows as one.
QString shown(QString text) { return text.replace("&&", "&"); }

// Gives each test a fresh menu bar over an idle fake workspace, with no window: actions are
// triggered directly, so neither focus nor key delivery plays a part here.
class ApplicationMenusTest : public ::testing::Test {
 protected:
  // The application must exist before the first widget is constructed, and the bar before the
  // menus that are built into it.
  void SetUp() override {
    sorvik::testing::qtApplication();
    bar = std::make_unique<QMenuBar>();
    menus = std::make_unique<ApplicationMenus>(*bar, workspace);
  }
  // The id must be one the menus know. EXPECT_NE is used because an ASSERT returns without a
  // value, which a function returning a reference does not allow.
  QAction& action(std::string_view id) {
    QAction* found = menus->action(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
  }

  // The order of these fields matters: they are destroyed in reverse, so the menus go before the
  // bar and the workspace they were given by reference.
  FakeWorkspace workspace;
  std::unique_ptr<QMenuBar> bar;
  std::unique_ptr<ApplicationMenus> menus;
};

TEST_F(ApplicationMenusTest, EveryCommandWithItsTitlesShortcutAndPlace) {
  struct Row {
    std::string_view id;
    const char* english;
    const char* turkish;
    const char* shortcut;
  };
  // An empty shortcut here means that the command must have none, since QKeySequence of an empty
  // string equals the sequence of an action without a shortcut. Titles are written as read on
  // screen, with a single "&".
  const Row rows[] = {
      {"edit.undoLastCleanup", "Undo Last Cleanup (Restore from Trash)", "Son Temizliği Geri Al (Çöpten Geri Yükle)",
       "Ctrl+Z"},
      {"app.settings", "Preferences & Ignore List...", "Tercihler & Yoksayılanlar...", "Ctrl+,"},
      {"edit.aiSettings", "AI Settings...", "AI Ayarları...", ""},
      {"help.sendFeedback", "Send Feedback...", "Geri Bildirim Gönder...", ""},
      {"navigate.smartCare", "1. Smart Care", "1. Akıllı Bakım", "Ctrl+1"},
      {"navigate.systemJunk", "2. System & AI Junk", "2. Sistem & AI Çöpleri", "Ctrl+2"},
      {"navigate.vadUdara", "3. VadUdara Pro", "3. VadUdara Pro", "Ctrl+3"},
      {"navigate.diskMap", "4. Disk Map", "4. Disk Haritası", "Ctrl+4"},
      {"navigate.duplicates", "5. Duplicates & Photos", "5. Kopyalar & Fotoğraflar", "Ctrl+5"},
      {"navigate.largeFiles", "6. Large & Old Files", "6. Büyük Dosyalar", "Ctrl+6"},
      {"navigate.protection", "7. Protection & Privacy", "7. Güvenlik & Gizlilik", "Ctrl+7"},
      {"navigate.performance", "8. Performance & Maintenance", "8. Performans & Bakım", "Ctrl+8"},
      {"navigate.uninstaller", "9. Applications", "9. Uygulamalar", "Ctrl+9"},
      {"navigate.shredder", "0. File Shredder", "0. Dosya Öğütücü", "Ctrl+0"},
      {"file.runSmartCare", "Run Smart Care Scan", "Akıllı Bakım Taramasını Başlat", "Ctrl+Shift+S"},
      {"file.scanSystemJunk", "Scan System & AI Junk", "Sistem & AI Çöplerini Tara", "Ctrl+Shift+J"},
      {"file.scanFolder", "Scan Folder...", "Klasör Tara...", "Ctrl+O"},
      {"file.scanClusters", "Scan Clusters & Turbo Options...", "Tarama Kümeleri ve Turbo Seçenekler...", "Ctrl+K"},
      {"file.inspectBundle", "Inspect Application...", "Uygulamayı İncele...", "Ctrl+Shift+U"},
      {"file.exportCsv", "Export CSV Report...", "CSV Raporu Dışa Aktar...", "Ctrl+Shift+E"},
      {"file.exportJson", "Export JSON Audit...", "JSON Denetim Raporu...", ""},
      {"file.rescan", "Rescan Current View", "Mevcut Görünümü Yeniden Tara", "Ctrl+R"},
      {"file.cancelScan", "Cancel Active Scan", "Aktif Taramayı İptal Et", "Ctrl+."},
      {"app.quit", "Quit Sorvik", "Sorvik Uygulamasından Çık", "Ctrl+Q"},
      // One command on Ctrl+Z: the cleanup's undo.
      {"edit.undo", "Undo", "Geri Al", ""},
      {"edit.selectAll", "Select All", "Tümünü Seç", "Ctrl+A"},
      {"window.close", "Close Window", "Pencereyi Kapat", "Ctrl+W"},
  };
  // The first pass runs before any refresh, so it also checks that construction alone gives the
  // titles and shortcuts.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(shown(action(row.id).text()), QString::fromUtf8(row.english));
    EXPECT_EQ(action(row.id).shortcut(), QKeySequence(QString::fromUtf8(row.shortcut)));
  }
  // Switching the language retitles every command and menu at the next refresh.
  workspace.lang = vorn::VornLanguage::tr;
  menus->refresh();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(shown(action(row.id).text()), QString::fromUtf8(row.turkish));
  }
  // Menu titles are compared raw, without shown(), because their single "&" is the accelerator
  // mark and has to be there.
  EXPECT_EQ(menus->menu("navigate")->title(), "&Gezin");
  workspace.lang = vorn::VornLanguage::en;
  menus->refresh();
  EXPECT_EQ(menus->menu("navigate")->title(), "&Navigate");
  EXPECT_EQ(action("navigate.diskMap").text(), "4. Disk Map");

  // The cleanup's undo after the text undo and redo; the preferences
  // where the standard settings item would be.
  EXPECT_EQ(itemsOf(*menus->menu("edit")),
            (std::vector<std::string>{"edit.undo", "edit.redo", "edit.undoLastCleanup", "-", "edit.aiSettings",
                                      "language", "-", "edit.cut", "edit.copy", "edit.paste", "edit.selectAll"}));
  EXPECT_EQ(itemsOf(*menus->menu("app")),
            (std::vector<std::string>{"app.settings", "-", "app.feedback", "-", "app.quit"}));
  EXPECT_EQ(menus->menu("app")->title(), "Sorvik");
  EXPECT_EQ(itemsOf(*menus->menu("help")), (std::vector<std::string>{"help.sendFeedback"}));
  EXPECT_EQ(menus->menu("help")->title(), "&Help");
  EXPECT_EQ(itemsOf(*menus->menu("file")),
            (std::vector<std::string>{"file.runSmartCare", "file.scanSystemJunk", "-", "file.scanFolder",
                                      "file.scanClusters", "file.inspectBundle", "-", "file.exportCsv",
                                      "file.exportJson", "-", "file.rescan", "file.cancelScan"}));
  // A menu on the bar is represented by an action; its id is the object name of the menu behind
  // that action.
  std::vector<std::string> top;
  for (const QAction* item : bar->actions()) {
    top.push_back(item->menu()->objectName().toStdString());
  }
  EXPECT_EQ(top, (std::vector<std::string>{"app", "file", "edit", "navigate", "help", "window"}));
}

// "System & AI Junk" is no accelerator for " AI": an "&" of a title stands
// for itself, in both languages; only the menus' own titles keep a mark.
TEST_F(ApplicationMenusTest, AnAmpersandInATitleIsNoAcceleratorMark) {
  for (const vorn::VornLanguage language : {vorn::VornLanguage::en, vorn::VornLanguage::tr}) {
    workspace.lang = language;
    menus->refresh();
    int items = 0;
    for (const QAction* top : bar->actions()) {
      // findChildren searches recursively, so items of submenus are covered too. It also finds the
      // menu's own action, a child of the menu, which is skipped as "top" because its title
      // rightly keeps a mark.
      for (const QAction* item : top->menu()->findChildren<QAction*>()) {
        if (item->isSeparator() || item->text().isEmpty() || item == top) {
          continue;
        }
        ++items;
        SCOPED_TRACE(item->text().toStdString());
        // mnemonic() passes over a doubled "&": "2. System && AI Junk" yields an empty sequence,
        // while "2. System & AI Junk" would yield Alt+Space.
        EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
      }
    }
    // Keeps the check from passing on nothing: were the search to find no items, the loop above
    // would hold trivially. The count starts again for each language.
    EXPECT_GT(items, 30);
    // The mark moves with the translation: Alt+F opens the file menu in English, Alt+D in Turkish.
    EXPECT_EQ(QKeySequence::mnemonic(menus->menu("file")->title()),
              QKeySequence(Qt::ALT | (language == vorn::VornLanguage::tr ? Qt::Key_D : Qt::Key_F)));
  }
  workspace.lang = vorn::VornLanguage::en;
  menus->refresh();
  EXPECT_EQ(shown(action("navigate.systemJunk").text()), "2. System & AI Junk");
}

TEST_F(ApplicationMenusTest, EnabledAndShownFollowTheWorkspace) {
  // The first five flags are put into the workspace; the last three are what the menus must show
  // for them.
  struct Case {
    const char* name;
    bool scanning, smartCare, duplicates, canUndo, restoring;
    bool undoEnabled, rescanEnabled, cancelShown;
  };
  // The rows amount to three rules. Undo needs canUndo without restoring; rescan needs neither
  // scanning nor smartCare; cancel shows for scanning, smartCare or duplicates. So with duplicates
  // alone both rescan and cancel are offered, while with scanning only cancel is.
  const Case cases[] = {
      {"idle, nothing to undo", false, false, false, false, false, false, true, false},
      {"a cleanup to undo", false, false, false, true, false, true, true, false},
      {"undo while restoring", false, false, false, true, true, false, true, false},
      {"scanning", true, false, false, false, false, false, false, true},
      {"smart care running", false, true, false, false, false, false, false, true},
      {"background duplicates only", false, false, true, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All five flags are set for each row, so nothing carries over from the row before.
    workspace.scanning = c.scanning;
    workspace.smartCare = c.smartCare;
    workspace.duplicates = c.duplicates;
    workspace.canUndo = c.canUndo;
    workspace.restoring = c.restoring;
    menus->refresh();
    EXPECT_EQ(action("edit.undoLastCleanup").isEnabled(), c.undoEnabled);
    EXPECT_EQ(action("file.rescan").isEnabled(), c.rescanEnabled);
    EXPECT_EQ(action("file.cancelScan").isVisible(), c.cancelShown);
    // These two stay available in each of the states, including during a scan.
    EXPECT_TRUE(action("file.scanFolder").isEnabled());
    EXPECT_TRUE(action("navigate.shredder").isVisible());
  }
}

TEST_F(ApplicationMenusTest, EachCommandCallsItsOperation) {
  // Calls are compared in order and in full: a scan command must select its tab before it starts
  // the scan, and an extra call fails too. Tabs count from zero while titles count from one, so
  // "6. Large & Old Files" selects tab 5, and the shredder, titled 0, selects tab 9.
  const std::pair<std::string_view, std::vector<std::string>> expectations[] = {
      {"app.settings", {"showSettingsSheet"}},
      {"edit.aiSettings", {"showAISettings"}},
      {"help.sendFeedback", {"showFeedbackComposer"}},
      {"edit.undoLastCleanup", {"undoLastCleanup"}},
      {"navigate.smartCare", {"selectTab 0"}},
      {"navigate.largeFiles", {"selectTab 5"}},
      {"navigate.shredder", {"selectTab 9"}},
      {"file.runSmartCare", {"selectTab 0", "runSmartCareScan"}},
      {"file.scanSystemJunk", {"selectTab 1", "scanSystemJunk"}},
      {"file.scanFolder", {"pickFolderAndScan"}},
      {"file.scanClusters", {"openClusterPlanner"}},
      {"file.inspectBundle", {"pickAppForUninstaller"}},
      {"file.exportCsv", {"exportCurrentReport csv"}},
      {"file.exportJson", {"exportCurrentReport json"}},
      {"file.rescan", {"scanActiveTab"}},
      {"file.cancelScan", {"cancelActiveScan"}},
  };
  // Every command enabled and shown.
  workspace.canUndo = true;
  // Duplicates is the flag that shows the cancel command without disabling rescan; with scanning
  // set, rescan would be disabled and its trigger() would do nothing.
  workspace.duplicates = true;
  menus->refresh();
  for (const auto& [id, journal] : expectations) {
    SCOPED_TRACE(id);
    workspace.journal.clear();
    action(id).trigger();
    EXPECT_EQ(workspace.journal, journal);
  }
}

// The Language submenu hands the choice to the workspace, whose language
// every title then follows; Quit goes the shell's way out.
TEST_F(ApplicationMenusTest, LanguageChoiceAndQuitGoThroughTheWorkspaceAndTheShell) {
  sorvik::testing::ScopedEnvironment languages("LANGUAGE", "en");
  QMenu* language = menus->menu("edit")->findChild<QMenu*>("language");
  ASSERT_NE(language, nullptr);
  // QMenu sends aboutToShow just before it opens; emitting it by hand gets the submenu's response
  // without popping it up.
  Q_EMIT language->aboutToShow();
  action("language.tr").trigger();
  EXPECT_EQ(workspace.journal, std::vector<std::string>{"chooseLanguage tr"});
  menus->refresh();
  EXPECT_EQ(shown(action("file.rescan").text()), "Mevcut Görünümü Yeniden Tara");
  EXPECT_EQ(language->title(), "Dil");
  // Opened a second time, the submenu must mark the language just chosen.
  Q_EMIT language->aboutToShow();
  EXPECT_EQ(action("language.tr").text(), QString::fromUtf8("\u2713 Türkçe (Turkish)"));
  // The language choice is set through a static function and so outlives this fixture; following
  // the system again keeps Turkish from reaching later tests.
  vorn::VornLanguage::setFollowSystem();

  int quits = 0;
  // The lambda runs inside trigger(), so the count is ready on the next line without waiting for
  // events.
  QObject::connect(menus.get(), &ApplicationMenus::quitRequested, [&] { ++quits; });
  action("app.quit").trigger();
  EXPECT_EQ(quits, 1);
}

// The undo of a cleanup restores files from the Trash: Ctrl+Z typed to undo
// an edit in a text field must never reach it.
TEST(MainWindowTest, CtrlZInAFocusedTextFieldUndoesTheTextNotACleanup) {
  sorvik::testing::qtApplication();
  FakeWorkspace workspace;
  // With a cleanup to undo, the menu's command is enabled and really competes for the key;
  // otherwise an empty journal would prove nothing.
  workspace.canUndo = true;
  SpaceKeyPreviewFilter filter;
  // Declared after the workspace and the filter it refers to, so it is destroyed before them.
  MainWindow window(workspace, &workspace, filter);
  // The widgets need no delete: the layout parents the field and the list to the content, and
  // setCentralWidget hands the content to the window.
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* field = new QLineEdit;
  auto* list = new QListWidget;
  list->addItem("row");
  layout->addWidget(field);
  layout->addWidget(list);
  window.setCentralWidget(content);
  window.menus().refresh();
  window.show();
  window.activateWindow();
  // Focus and window shortcuts work only in the active window, so keys sent earlier could miss
  // both the field and the menu.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  field->setFocus();
  QTest::keyClicks(field, "abc");
  // Showing the window has already journalled mainWindowDidAppear, which would spoil the
  // comparison below.
  workspace.journal.clear();
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(workspace.journal, std::vector<std::string>{});
  // QLineEdit joins typing without a break into one undo step, so a single Ctrl+Z takes back all
  // of "abc". This also shows that the key reached the field rather than getting lost.
  EXPECT_EQ(field->text(), "");

  // Elsewhere in the window, Ctrl+Z is the menu's undo.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(workspace.journal, std::vector<std::string>{"undoLastCleanup"});

  // Nothing to undo: the shortcut does nothing.
  workspace.canUndo = false;
  // The command stays enabled until a refresh reads the changed flag.
  window.menus().refresh();
  workspace.journal.clear();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(workspace.journal, std::vector<std::string>{});
}

// A text that cannot be edited (the log, a read-only field) has nothing to
// undo: Ctrl+Z there is the menu's undo too, not a key two commands share
// and neither takes.
TEST(MainWindowTest, CtrlZOnAReadOnlyTextUndoesTheCleanup) {
  sorvik::testing::qtApplication();
  FakeWorkspace workspace;
  workspace.canUndo = true;
  SpaceKeyPreviewFilter filter;
  MainWindow window(workspace, &workspace, filter);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* log = new QPlainTextEdit(QStringLiteral("the log"));
  log->setReadOnly(true);
  auto* field = new QLineEdit(QStringLiteral("a path"));
  field->setReadOnly(true);
  layout->addWidget(log);
  layout->addWidget(field);
  window.setCentralWidget(content);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Both kinds of text widget are tried, since each handles its editing keys in its own class.
  for (QWidget* text : std::initializer_list<QWidget*>{log, field}) {
    SCOPED_TRACE(text->metaObject()->className());
    text->setFocus();
    window.menus().refresh();
    workspace.journal.clear();
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(workspace.journal, std::vector<std::string>{"undoLastCleanup"});
  }
  // The key must leave the texts alone as well as reach the menu.
  EXPECT_EQ(log->toPlainText(), "the log");
  EXPECT_EQ(field->text(), "a path");
}

TEST(MainWindowTest, NamedMainWithItsSizeAndMinimum) {
  sorvik::testing::qtApplication();
  FakeWorkspace workspace;
  SpaceKeyPreviewFilter filter;
  MainWindow window(workspace, &workspace, filter);
  window.setCentralWidget(new QWidget);
  EXPECT_EQ(window.objectName(), "main");
  EXPECT_EQ(window.size(), QSize(1320, 840));
  EXPECT_EQ(window.minimumSize(), QSize(780, 520));
  window.resize(400, 300);
  // The request for 400 by 300 is below the minimum in both directions, so Qt holds the window at
  // 780 by 520.
  EXPECT_EQ(window.size(), QSize(780, 520));

  // Each showing tells the workspace and installs the Space-bar hook.
  EXPECT_FALSE(filter.hasHook());
  window.show();
  EXPECT_TRUE(filter.hasHook());
  window.hide();
  window.show();
  // The journal is not cleared in this test, so the exact match also shows that neither
  // constructing nor hiding the window reports anything.
  EXPECT_EQ(workspace.journal, (std::vector<std::string>{"mainWindowDidAppear", "mainWindowDidAppear"}));
}

}  // namespace
}  // namespace sorvik
