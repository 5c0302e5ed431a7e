/*
 * Checks the main menu that a controller builds into a menu bar from a configuration: its menus
 * and items, titles, shortcuts, enabled states and the submenus rebuilt on opening. The fixture
 * supplies closures that write to journals, so a test opens a menu, triggers an action and reads
 * which side received it. Titles and checks are asked again at a refresh or an opening, so tests
 * change a captured variable first and then refresh. The language tests add a settings file and
 * answers read on a worker, which arrive through posted events.
 */
#include "VornKit/Design/VornAppKitMainMenu.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include "VornKitUI/support/HeldWorkerPool.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// What a menu shows: its items' texts in order ("&&" read as "&"), "-" for
// a separator; hidden items left out.
std::vector<std::string> shownItems(const QMenu& menu) {
  std::vector<std::string> items;
  // text() returns a copy, so turning the escaped ampersands back into single ones leaves the
  // action itself as it was.
  for (const QAction* action : menu.actions()) {
    if (!action->isVisible()) {
      continue;
    }
    items.push_back(action->isSeparator() ? "-" : action->text().replace("&&", "&").toStdString());
  }
  return items;
}

// Every action of the bar must carry a menu, because its menu pointer is used without a check. The
// object names serve as ids and, unlike the titles, do not depend on the language.
std::vector<std::string> topMenuIds(const QMenuBar& bar) {
  std::vector<std::string> ids;
  for (const QAction* action : bar.actions()) {
    ids.push_back(action->menu()->objectName().toStdString());
  }
  return ids;
}

// Emitting the signal runs whatever the controller does on opening, without putting a popup on the
// screen that would take the focus away from the test's window.
void open(QMenu& menu) { Q_EMIT menu.aboutToShow(); }

// A window with a text field and a list, the text field focused or not.
struct FocusWindow {
  FocusWindow() {
    // The layout belongs to the window, and adding the widgets makes them its children, so the raw
    // pointers below stay valid as long as the window does and need no delete.
    auto* layout = new QVBoxLayout(&window);
    field = new QLineEdit;
    list = new QListWidget;
    list->addItem("row");
    layout->addWidget(field);
    layout->addWidget(list);
    window.show();
    window.activateWindow();
    // Activation arrives through events, so they are processed until the window is active. The
    // limit of 100 turns makes a platform that never activates it fail the check below instead of
    // hanging.
    for (int turn = 0; turn < 100 && QApplication::activeWindow() != &window; ++turn) {
      QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::activeWindow(), &window);
  }
  // The cast gives both branches of the conditional a common pointer type. Events are processed
  // afterwards so that the focus change has taken effect before a caller looks at the menus.
  void focus(bool onText) {
    (onText ? static_cast<QWidget*>(field) : list)->setFocus();
    QApplication::processEvents();
  }
  QWidget window;
  QLineEdit* field;
  QListWidget* list;
};

// Holds the bar and the two journals that the configuration's closures write to. The closures
// capture the fixture, so a controller must not be used after it.
class VornAppKitMainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs an application object before the first widget, so this comes before the menu bar.
    uitest::offscreenApplication();
    bar = std::make_unique<QMenuBar>();
  }

  // Sets the language, the standard handler and the feedback action whatever the caller put there;
  // only the application's name is kept if given. A test that wants another language therefore
  // changes the fixture's member, not the configuration.
  std::unique_ptr<VornAppMenuController> make(VornAppMenuConfiguration configuration) {
    if (configuration.appName.empty()) {
      configuration.appName = "Demo";
    }
    configuration.language = [this] { return language; };
    configuration.standardHandler = [this](std::string_view selector) { standard.emplace_back(selector); };
    configuration.openFeedback = [this] { journal.emplace_back("feedback"); };
    return std::make_unique<VornAppMenuController>(*bar, std::move(configuration));
  }
  // The line is captured by value, since the action runs long after the argument is gone.
  VornMenuAction note(std::string line) {
    return [this, line] { journal.push_back(line); };
  }

  // Read through a closure, so a change shows only once the controller refreshes its titles.
  VornLanguage language = VornLanguage::en;
  std::unique_ptr<QMenuBar> bar;
  // Two journals keep the application's own actions apart from the standard selectors, so a test
  // can tell which of the two an Edit item chose.
  std::vector<std::string> journal;
  std::vector<std::string> standard;
};

TEST_F(VornAppKitMainMenuTest, ShortcutsReadCommandAsCtrl) {
  struct Case {
    std::string_view key;
    VornMenuModifiers modifiers;
    std::string_view qt;
  };
  // Command becomes Ctrl, Option becomes Alt and Control becomes Meta, so Command with Control
  // does not collapse into a single Ctrl. An empty key, a key name such as "tab" and the question
  // mark give an empty string, which means no shortcut.
  for (const Case& c : {Case{"z", vornMenuCommand, "Ctrl+Z"}, Case{",", vornMenuCommand, "Ctrl+,"},
                        Case{".", vornMenuCommand, "Ctrl+."}, Case{"s", vornMenuCommand | vornMenuShift, "Ctrl+Shift+S"},
                        Case{"0", vornMenuCommand, "Ctrl+0"}, Case{"k", vornMenuCommand | vornMenuOption, "Ctrl+Alt+K"},
                        Case{"k", vornMenuCommand | vornMenuControl, "Ctrl+Meta+K"}, Case{"", vornMenuCommand, ""},
                        Case{"tab", vornMenuCommand, ""}, Case{"?", vornMenuCommand, ""}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(vornMenuShortcut(c.key, c.modifiers), c.qt);
  }
}

TEST_F(VornAppKitMainMenuTest, StandardMenusInTheirOrderWithAndWithoutTheOptionalParts) {
  struct Case {
    const char* name;
    bool fileItems;
    bool settings;
    bool settingsTitle;
    std::vector<std::string> menus;
    std::vector<std::string> appItems;
  };
  // No Hide or Show All: a Linux desktop hides no application as a whole.
  const std::vector<std::string> plainApp{"Send Feedback & Ideas…", "-", "Quit Demo"};
  // The first case has a settings title but no settings action, and no settings entry appears: the
  // action decides whether the entry exists, the title only what it says.
  const Case cases[] = {
      {"no File items, no settings", false, false, true, {"app", "edit", "tools", "window"}, plainApp},
      {"File items: File between the application menu and Edit", true, false, false,
       {"app", "file", "edit", "tools", "window"}, plainApp},
      {"settings without a title", false, true, false, {"app", "edit", "tools", "window"},
       {"Settings…", "-", "Send Feedback & Ideas…", "-", "Quit Demo"}},
      {"settings with the application's title", false, true, true, {"app", "edit", "tools", "window"},
       {"Preferences…", "-", "Send Feedback & Ideas…", "-", "Quit Demo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous pass's controller is already destroyed at the end of its scope; clearing the
    // bar makes sure that the ids read below belong to this pass alone.
    bar->clear();
    VornAppMenuConfiguration configuration;
    if (c.fileItems) {
      configuration.fileMenuItems.push_back(VornMenuElement::item({.title = [] { return "Open"; }, .keyEquivalent = "o"}));
    }
    if (c.settings) {
      configuration.onOpenSettings = note("settings");
    }
    if (c.settingsTitle) {
      configuration.settingsTitle = [] { return "Preferences…"; };
    }
    // A custom menu without any items still gets its place, between Edit and Window.
    configuration.customMenus.emplace_back(std::string("Tools"), std::vector<VornMenuElement>{}, "tools");
    auto controller = make(std::move(configuration));
    EXPECT_EQ(topMenuIds(*bar), c.menus);
    EXPECT_EQ(shownItems(*controller->menu("app")), c.appItems);
    EXPECT_EQ(shownItems(*controller->windowsMenu()),
              (std::vector<std::string>{"Minimize", "Close Window", "-", "Bring All to Front"}));
  }
}

TEST_F(VornAppKitMainMenuTest, TurkishTitlesKeepTheApplicationsName) {
  language = VornLanguage::tr;
  VornAppMenuConfiguration configuration;
  configuration.onOpenSettings = note("settings");
  // The File menu exists only if the configuration has items for it, and its title is checked
  // below.
  configuration.fileMenuItems.push_back(VornMenuElement::item({.title = [] { return "x"; }}));
  auto controller = make(std::move(configuration));
  EXPECT_EQ(controller->menu("app")->title(), "Demo");
  EXPECT_EQ(shownItems(*controller->menu("app")),
            (std::vector<std::string>{"Ayarlar…", "-", "Geri Bildirim & Fikir Gönder…", "-",
                                      "Demo Uygulamasından Çık"}));
  EXPECT_EQ(shownItems(*controller->menu("edit")),
            (std::vector<std::string>{"Geri Al", "Yinele", "-", "Kes", "Kopyala", "Yapıştır", "Tümünü Seç"}));
  EXPECT_EQ(shownItems(*controller->windowsMenu()),
            (std::vector<std::string>{"Küçült", "Pencereyi Kapat", "-", "Tümünü Öne Getir"}));
  // Titles may carry an ampersand that marks the mnemonic letter; it is taken out of the returned
  // copy before comparing.
  EXPECT_EQ(controller->menu("file")->title().remove('&'), "Dosya");
  EXPECT_EQ(controller->menu("edit")->title().remove('&'), "Düzen");
  EXPECT_EQ(controller->windowsMenu()->title().remove('&'), "Pencere");

  // Back to English: every title follows at the next refresh; nothing is rebuilt.
  QAction* quit = controller->action("app.quit");
  language = VornLanguage::en;
  controller->refresh();
  // The same pointer proves that the refresh renamed the existing action. Code that keeps an
  // action pointer can rely on it across a language change.
  EXPECT_EQ(controller->action("app.quit"), quit);
  EXPECT_EQ(quit->text(), "Quit Demo");
  EXPECT_EQ(controller->menu("edit")->title().remove('&'), "Edit");
  EXPECT_EQ(controller->menu("app")->title(), "Demo");
}

TEST_F(VornAppKitMainMenuTest, ShortcutsOfTheStandardItems) {
  struct Case {
    const char* id;
    const char* shortcut;
  };
  VornAppMenuConfiguration configuration;
  configuration.onOpenSettings = note("settings");
  // Duplicate is in the Edit menu only when it has an override; without this line its action would
  // be missing and the loop below would stop at the null check.
  configuration.editOverrides = VornEditMenuOverrides{.duplicate = note("duplicate")};
  auto controller = make(std::move(configuration));
  for (const Case& c : {Case{"app.settings", "Ctrl+,"}, Case{"app.feedback", ""}, Case{"app.quit", "Ctrl+Q"},
                        Case{"edit.undo", "Ctrl+Z"}, Case{"edit.redo", "Ctrl+Shift+Z"}, Case{"edit.cut", "Ctrl+X"}, Case{"edit.copy", "Ctrl+C"},
                        Case{"edit.paste", "Ctrl+V"}, Case{"edit.duplicate", "Ctrl+D"},
                        Case{"edit.selectAll", "Ctrl+A"}, Case{"window.minimize", "Ctrl+M"},
                        Case{"window.close", "Ctrl+W"}, Case{"window.bringAllToFront", ""}}) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(controller->action(c.id), nullptr);
    EXPECT_EQ(controller->action(c.id)->shortcut(), QKeySequence(c.shortcut));
  }

  // Close Window without a key has no shortcut, whatever its modifiers.
  controller.reset();
  // The old controller is let go first because the assignment below builds the new one before it
  // would release the old, and two controllers would then share one bar.
  bar->clear();
  VornAppMenuConfiguration noKey;
  noKey.closeWindowKeyEquivalent = "";
  noKey.closeWindowModifiers = vornMenuCommand | vornMenuShift;
  controller = make(std::move(noKey));
  EXPECT_TRUE(controller->action("window.close")->shortcut().isEmpty());
}

// One shortcut, one command: a key the application gives one of its own
// items is that item's alone, and the standard entry that would carry it
// too is shown without it (two actions on one key would both stay silent).
TEST_F(VornAppKitMainMenuTest, AKeyOfTheApplicationsOwnItemIsThatItemsAlone) {
  VornAppMenuConfiguration configuration;
  configuration.editMenuItems.push_back(VornMenuElement::item({.title = [] { return "Undo Cleanup"; },
                                                                .keyEquivalent = "z",
                                                                .modifiers = vornMenuCommand,
                                                                .action = note("cleanup"),
                                                                .id = "own.undo"}));
  // This item sits in the File menu and takes the key of an entry in the Window menu, so the clash
  // has to be settled across menus, not only within one.
  configuration.fileMenuItems.push_back(VornMenuElement::item({.title = [] { return "Minimise All"; },
                                                                .keyEquivalent = "m",
                                                                .modifiers = vornMenuCommand,
                                                                .action = note("minimise"),
                                                                .id = "own.minimise"}));
  auto controller = make(std::move(configuration));
  EXPECT_EQ(controller->action("own.undo")->shortcut(), QKeySequence("Ctrl+Z"));
  EXPECT_TRUE(controller->action("edit.undo")->shortcut().isEmpty());
  EXPECT_EQ(controller->action("own.minimise")->shortcut(), QKeySequence("Ctrl+M"));
  EXPECT_TRUE(controller->action("window.minimize")->shortcut().isEmpty());
  // The others keep theirs, and no key is left on two actions.
  EXPECT_EQ(controller->action("edit.redo")->shortcut(), QKeySequence("Ctrl+Shift+Z"));
  std::map<QString, int> actionsOfKey;
  // The search goes through the bar's children at every depth, so actions inside menus are counted
  // with the rest. Actions without a shortcut are left out, as many of them share the empty one.
  for (const QAction* action : bar->findChildren<QAction*>()) {
    if (!action->shortcut().isEmpty()) {
      ++actionsOfKey[action->shortcut().toString()];
    }
  }
  for (const auto& [key, count] : actionsOfKey) {
    EXPECT_EQ(count, 1) << key.toStdString();
  }
  // The standard entry still works from the menu.
  EXPECT_EQ(controller->action("edit.undo")->text(), "Undo");
}

TEST_F(VornAppKitMainMenuTest, EditMenuWithOverridesAndTheApplicationsOwnItems) {
  struct Case {
    const char* name;
    std::optional<VornEditMenuOverrides> overrides;
    std::vector<std::string> items;
  };
  const std::vector<std::string> standardItems{"Undo", "Redo", "Undo Cleanup", "-", "Cut", "Copy", "Paste",
                                               "Select All"};
  // The application's own item comes after Redo and before the separator. An override for
  // Duplicate alone adds that entry between Paste and Select All and leaves the standard ones in
  // place.
  const Case cases[] = {
      {"no overrides", std::nullopt, standardItems},
      {"only duplicate", VornEditMenuOverrides{.duplicate = note("duplicate")},
       {"Undo", "Redo", "Undo Cleanup", "-", "Cut", "Copy", "Paste", "Duplicate", "Select All"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar->clear();
    VornAppMenuConfiguration configuration;
    configuration.editOverrides = c.overrides;
    configuration.editMenuItems.push_back(
        VornMenuElement::item({.title = [] { return "Undo Cleanup"; }, .action = note("cleanup"), .id = "own"}));
    auto controller = make(std::move(configuration));
    EXPECT_EQ(shownItems(*controller->menu("edit")), c.items);
  }
}

// An Edit entry with an override edits the text while a text field has the
// focus and is the application's action elsewhere; a standard entry acts
// on the focused widget only, and is disabled where nothing can take it.
TEST_F(VornAppKitMainMenuTest, EditActionsWithAndWithoutTextFocus) {
  FocusWindow window;
  VornAppMenuConfiguration configuration;
  // The override captures this by reference. It is declared before the controller and therefore
  // outlives it.
  bool canUndo = false;
  configuration.editOverrides =
      VornEditMenuOverrides{.undo = note("undo"), .canUndo = [&] { return canUndo; }, .copy = note("copy")};
  auto controller = make(std::move(configuration));
  QMenu& edit = *controller->menu("edit");

  struct Case {
    const char* name;
    bool textFocus;
    bool canUndo;
    const char* id;
    bool enabled;
    std::vector<std::string> journal;
    std::vector<std::string> standard;
  };
  // Undo has an override with a check, copy an override without one, and paste, select all and
  // redo have none. In the text field undo stays enabled although canUndo is false, because the
  // field takes it and the application's check does not apply. On the list redo is disabled even
  // with canUndo true, as that check belongs to undo alone.
  const Case cases[] = {
      {"undo, no text focus, nothing to undo", false, false, "edit.undo", false, {}, {}},
      {"undo, no text focus, something to undo", false, true, "edit.undo", true, {"undo"}, {}},
      {"undo in a text field, nothing of the application's", true, false, "edit.undo", true, {}, {"undo:"}},
      {"copy elsewhere is the application's", false, false, "edit.copy", true, {"copy"}, {}},
      {"copy in a text field copies the text", true, false, "edit.copy", true, {}, {"copy:"}},
      {"standard paste in a text field", true, false, "edit.paste", true, {}, {"paste:"}},
      {"standard paste on a list: nothing takes it", false, false, "edit.paste", false, {}, {}},
      {"standard select all on a list selects the rows", false, false, "edit.selectAll", true, {}, {"selectAll:"}},
      {"standard redo without an override on a list", false, true, "edit.redo", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.focus(c.textFocus);
    canUndo = c.canUndo;
    // Without the intended focus the rest of the case would test the wrong branch, so it stops
    // here.
    ASSERT_EQ(VornAppMenuController::isTextInputFocused(), c.textFocus);
    // The enabled states are worked out on opening, so this has to follow the changes to the focus
    // and to canUndo.
    open(edit);
    QAction* action = controller->action(c.id);
    EXPECT_EQ(action->isEnabled(), c.enabled);
    journal.clear();
    standard.clear();
    // Disabled items are not triggered, and their rows expect both journals to stay empty.
    if (action->isEnabled()) {
      action->trigger();
    }
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(standard, c.standard);
  }
}

// The default handler sends an editing action to the focused widget.
TEST_F(VornAppKitMainMenuTest, StandardEditingActionsReachTheFocusedField) {
  FocusWindow window;
  window.focus(true);
  // insert() goes through the field's undo history, which gives the undo below something to take
  // back; it turns "abc" into an empty text again.
  window.field->insert("abc");
  VornAppMenuController::performStandardAction("selectAll:");
  EXPECT_EQ(window.field->selectedText(), "abc");
  VornAppMenuController::performStandardAction("undo:");
  EXPECT_EQ(window.field->text(), "");
  EXPECT_TRUE(VornAppMenuController::focusedWidgetResponds("paste:"));
  // The answer depends on the kind of widget in focus: a list cannot take a paste, yet it can
  // select all its rows.
  window.focus(false);
  EXPECT_FALSE(VornAppMenuController::focusedWidgetResponds("paste:"));
  EXPECT_TRUE(VornAppMenuController::focusedWidgetResponds("selectAll:"));
}

TEST_F(VornAppKitMainMenuTest, ValidationOfBoundItems) {
  FocusWindow window;
  // Both flags are captured by reference in the item's checks, so the cases below steer one
  // controller without building it again.
  bool hidden = false;
  bool enabled = true;
  VornAppMenuConfiguration configuration;
  configuration.customMenus.emplace_back(
      std::string("Tools"),
      std::vector<VornMenuElement>{
          VornMenuElement::item({.title = [] { return "Checked"; },
                                 .keyEquivalent = "k",
                                 .isEnabled = [&] { return enabled; },
                                 .isHidden = [&] { return hidden; },
                                 .action = note("checked"),
                                 .id = "checked"}),
          VornMenuElement::item({.title = [] { return "Free"; }, .action = note("free"), .id = "free"}),
          VornMenuElement::item({.title = [] { return "Not while typing"; },
                                 .skipWhenEditingText = true,
                                 .action = note("typing"),
                                 .id = "typing"}),
          VornMenuElement::item({.title = [] { return "No key"; },
                                 .keyEquivalent = "",
                                 .modifiers = vornMenuCommand | vornMenuShift,
                                 .id = "nokey"}),
      },
      "tools");
  auto controller = make(std::move(configuration));
  QMenu& tools = *controller->menu("tools");
  QAction* checked = controller->action("checked");

  struct Case {
    const char* name;
    bool hidden, enabled, textFocus;
    bool checkedValid, checkedShown, typingValid;
  };
  // The last three columns are the expected results. A hidden item counts as invalid even when its
  // enabled check says yes, and text focus affects only the item that is skipped while text is
  // edited.
  const Case cases[] = {
      {"plain", false, true, false, true, true, true},
      {"disabled", false, false, false, false, true, true},
      {"hidden wins over enabled", true, true, false, false, false, true},
      {"typing in a text field", false, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again in every pass, since the end of the previous one left it true.
    hidden = c.hidden;
    enabled = c.enabled;
    window.focus(c.textFocus);
    // Validation does more than answer: it also updates the item's visibility, which the next line
    // reads before any menu has been opened.
    EXPECT_EQ(controller->validateMenuItem(checked), c.checkedValid);
    EXPECT_EQ(checked->isVisible(), c.checkedShown);
    EXPECT_EQ(controller->validateMenuItem(controller->action("typing")), c.typingValid);
    EXPECT_TRUE(controller->validateMenuItem(controller->action("free")));
    // Opening the menu has to reach the same result for its items as validating them one by one
    // did.
    open(tools);
    EXPECT_EQ(checked->isEnabled(), c.checkedValid);
    EXPECT_EQ(checked->isVisible(), c.checkedShown);
    EXPECT_EQ(controller->action("typing")->isEnabled(), c.typingValid);
    // A shortcut that reaches a stale item still asks its checks first.
    journal.clear();
    // Shown and enabled by hand to imitate an item whose state is out of date. Qt ignores a
    // trigger on a disabled action, so without this the empty journal would prove nothing about
    // the check made at trigger time.
    checked->setVisible(true);
    checked->setEnabled(true);
    hidden = true;
    checked->trigger();
    EXPECT_EQ(journal, std::vector<std::string>{});
  }
  // Items that are not bound are always valid; an item without a key has no shortcut.
  EXPECT_TRUE(controller->validateMenuItem(controller->action("window.minimize")));
  EXPECT_TRUE(controller->action("nokey")->shortcut().isEmpty());
}

// A dynamic submenu is rebuilt on each opening: after any number of
// openings it holds one set of items, and the registries one set of
// entries, also for the submenus nested in it.
TEST_F(VornAppKitMainMenuTest, RebuildingSubmenusLeavesNothingBehind) {
  // Counting the calls of both builder closures shows when a submenu is really built again, which
  // its titles alone would not reveal.
  int builds = 0;
  int nestedBuilds = 0;
  bool dividerHidden = false;
  VornAppMenuConfiguration configuration;
  configuration.customMenus.emplace_back(
      std::string("Tools"),
      std::vector<VornMenuElement>{
          VornMenuElement::submenu(
              [] { return "Recent"; },
              [&] {
                ++builds;
                return std::vector<VornMenuElement>{
                    VornMenuElement::item({.title = [] { return "One"; }, .action = note("one")}),
                    VornMenuElement::divider([&] { return dividerHidden; }),
                    VornMenuElement::submenu(
                        [] { return "More"; },
                        [&] {
                          ++nestedBuilds;
                          return std::vector<VornMenuElement>{
                              VornMenuElement::item({.title = [] { return "Two"; }, .action = note("two")})};
                        },
                        "more"),
                };
              },
              "recent"),
          VornMenuElement::divider(),
          VornMenuElement::divider([&] { return dividerHidden; }),
      },
      "tools");
  auto controller = make(std::move(configuration));
  // Both levels are built once with the controller, before any opening, so the counts taken below
  // already include the nested items.
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(nestedBuilds, 1);
  const size_t bindings = controller->bindingCount();
  const size_t menus = controller->menuRegistryCount();
  QMenu* recent = controller->menu("tools")->findChild<QMenu*>("recent");
  ASSERT_NE(recent, nullptr);
  for (int opening = 1; opening <= 5; ++opening) {
    open(*recent);
    // Objects handed to deleteLater() wait for an event loop, and none runs here. Delivering the
    // deletions by hand removes them before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(builds, 1 + opening);
    EXPECT_EQ(shownItems(*recent), (std::vector<std::string>{"One", "-", "More"}));
    EXPECT_EQ(controller->bindingCount(), bindings);
    EXPECT_EQ(controller->menuRegistryCount(), menus);
    // The search covers nested levels, so the single menu found is "more"; a leftover of an
    // earlier build would raise the count.
    EXPECT_EQ(recent->findChildren<QMenu*>().size(), 1);
  }
  // The rebuilt items still act.
  journal.clear();
  recent->actions().front()->trigger();
  // The nested menu is looked up again because the openings replaced it, and a pointer taken
  // before them could be stale.
  recent->findChild<QMenu*>("more")->actions().front()->trigger();
  EXPECT_EQ(journal, (std::vector<std::string>{"one", "two"}));

  // A divider with a check follows it at every refresh of its menu.
  QMenu& tools = *controller->menu("tools");
  // Neither of the two dividers is hidden yet, so both show next to each other. Only the second
  // has a check, which is why one remains after the next opening.
  EXPECT_EQ(shownItems(tools), (std::vector<std::string>{"Recent", "-", "-"}));
  dividerHidden = true;
  open(tools);
  EXPECT_EQ(shownItems(tools), (std::vector<std::string>{"Recent", "-"}));
}

// Adds a settings file of its own and a View menu that holds only the Language submenu. What is
// stored, what the system prefers and what the interface currently uses are set separately, since
// the rows depend on all three.
class VornLanguageSubmenuTest : public VornAppKitMainMenuTest {
 protected:
  // The Language submenu's titles, as one opening shows them once the
  // languages with texts are known (read on a worker: with `waitForPacks`
  // false, as the opening shows them before that).
  std::vector<std::string> titles(bool waitForPacks = true) {
    // The controller goes before the bar is cleared, as it was built on that bar. Each call builds
    // a new one, so no rows from an earlier call are left.
    controller.reset();
    bar->clear();
    VornAppMenuConfiguration configuration;
    configuration.customMenus.emplace_back(
        std::string("View"),
        std::vector<VornMenuElement>{VornMenuElement::languageSubmenu(
            [this] { return language; },
            [this](VornLanguage chosen) {
              selected.push_back(chosen);
              // With a host that writes the file itself, the choice is put only into the memory of
              // the defaults; otherwise it is stored the usual way.
              if (hostWritesFile) {
                VornLanguage::setCurrentInMemory(chosen, defaults);
              } else {
                VornLanguage::setCurrent(chosen, defaults);
              }
            },
            defaults, hostWritesFile)},
        "view");
    controller = make(std::move(configuration));
    QMenu* submenu = controller->menu("view")->findChild<QMenu*>("language");
    open(*submenu);
    if (waitForPacks) {
      // Two steps are needed: first the worker must finish reading, then its answer, posted to
      // this thread, must be delivered. Reading the rows after only the first step would still
      // show the earlier state.
      backgroundWork::pool().waitForDone();
      QCoreApplication::sendPostedEvents();
    }
    return shownItems(*submenu);
  }
  static long checkedRows(const std::vector<std::string>& titles) {
    return std::count_if(titles.begin() + 2, titles.end(), [](const std::string& t) { return t.starts_with("✓ "); });
  }

  // Declared before the defaults, so the folder is removed only after the object that keeps its
  // file there is gone.
  TemporaryFolder folder;
  VornUserDefaults defaults{folder / "settings.json"};
  // Declared after the defaults and owned by the derived class, so it is destroyed before them and
  // before the bar in the base class, both of which it was built with.
  std::unique_ptr<VornAppMenuController> controller;
  std::vector<VornLanguage> selected;
  bool hostWritesFile = false;  // the host has the file written elsewhere
};

// The submenu offers the languages the interface has texts in (here English
// and Turkish), and the chosen one even without; an entry whose language has
// none says that its texts are English.
TEST_F(VornLanguageSubmenuTest, CheckMarksFollowTheStoredChoice) {
  struct Case {
    const char* name;
    const char* preferred;
    std::optional<std::string> stored;
    VornLanguage current;
    std::vector<std::string> rows;
  };
  // The system entry names the language the preferred list leads to, and English if nothing in the
  // list maps. Its note appears because German has no texts here. In the second case the interface
  // is Turkish, so the entry and its note are Turkish, while the check mark sits on the stored
  // choice.
  const Case cases[] = {
      {"following the system, German preferred", "de_DE:en", "system", VornLanguage::en,
       {"✓ System Language (Deutsch) — English texts", "-", "English", "Türkçe (Turkish)"}},
      {"Turkish chosen", "de_DE:en", "tr", VornLanguage::tr,
       {"Sistem Dili (Deutsch) — metinler İngilizce", "-", "English", "✓ Türkçe (Turkish)"}},
      {"no preferred language maps", "xx:sr-Latn", "system", VornLanguage::en,
       {"✓ System Language (English)", "-", "English", "Türkçe (Turkish)"}},
      {"nothing stored counts as the system", "de", std::nullopt, VornLanguage::en,
       {"✓ System Language (Deutsch) — English texts", "-", "English", "Türkçe (Turkish)"}},
      {"a language without texts chosen before", "en_GB", "uk", VornLanguage::uk,
       {"System Language (English)", "-", "English", "Türkçe (Turkish)", "✓ Українська (Ukrainian) — English texts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment preferred("LANGUAGE", c.preferred);
    // An absent value removes the key instead of storing an empty string, so that the case really
    // covers a file without a choice.
    if (c.stored) {
      defaults.set(VornLanguage::defaultsKey, *c.stored);
    } else {
      defaults.remove(VornLanguage::defaultsKey);
    }
    // The interface language is set by hand; the stored choice alone does not change what the
    // configuration's closure returns.
    language = c.current;
    EXPECT_EQ(titles(), c.rows);
  }
}

// A language pack installed in the suite's folder adds its language.
TEST_F(VornLanguageSubmenuTest, AnInstalledPackAddsItsLanguage) {
  ScopedEnvironment preferred("LANGUAGE", "de_DE:en");
  defaults.set(VornLanguage::defaultsKey, "system");
  const std::filesystem::path packs = VornLocalizationStore::sharedSuiteLocalizationsDirectory();
  std::filesystem::create_directories(packs);
  {
    // The inner scope closes the stream, so the text is in the file before the catalogs are
    // reloaded.
    std::ofstream pack(packs / "de.json");
    pack << R"j({"Language": "Sprache"})j";
  }
  VornLocalizationStore::shared().reloadCatalogs();
  // One translated entry is enough for German to count as having texts: it gets a row of its own,
  // and the note on the system entry disappears.
  EXPECT_EQ(titles(), (std::vector<std::string>{"✓ System Language (Deutsch)", "-", "English", "Deutsch (German)",
                                                "Türkçe (Turkish)"}));
  // The store is shared by the whole process and the folder by the tests that use it, so both are
  // put back; otherwise German would show up in the rows other tests expect.
  std::filesystem::remove(packs / "de.json");
  VornLocalizationStore::shared().reloadCatalogs();
}

// The submenu never reads the language-pack folders itself (a few hundred
// checks for files, slow on a slow home): opened before the read on a
// worker has answered, it shows what is known (English, Turkish, the chosen
// language, and no note it cannot know yet), and the open submenu is filled
// in when the answer comes.
TEST_F(VornLanguageSubmenuTest, OpenedBeforeThePacksAreReadItShowsWhatIsKnownAndFillsInLater) {
  ScopedEnvironment preferred("LANGUAGE", "de_DE:en");
  defaults.set(VornLanguage::defaultsKey, "system");
  const std::filesystem::path packs = VornLocalizationStore::sharedSuiteLocalizationsDirectory();
  std::filesystem::create_directories(packs);
  {
    std::ofstream pack(packs / "de.json");
    pack << R"j({"Language": "Sprache"})j";
  }
  VornLocalizationStore::shared().reloadCatalogs();
  {
    // While the pool is held, no worker can answer, which makes the state before the read
    // reproducible instead of a race.
    uitest::HeldWorkerPool held;
    // Passing false skips the wait for the pool, which could not finish while it is held.
    EXPECT_EQ(titles(false),
              (std::vector<std::string>{"✓ System Language (Deutsch)", "-", "English", "Türkçe (Turkish)"}));
    // No value means that the store does not know yet, as opposed to knowing that there are no
    // texts. A value here would mean that opening the submenu had read the packs itself.
    EXPECT_EQ(VornLocalizationStore::shared().knownHasTexts(VornLanguage::de), std::nullopt)
        << "the GUI thread read the packs";
    held.release();
  }
  // A round of reading an earlier test began may answer first: its answer
  // predates this pack, so the submenu asks again and a new round follows.
  QMenu* submenu = controller->menu("view")->findChild<QMenu*>("language");
  const std::vector<std::string> filledIn{"✓ System Language (Deutsch)", "-", "English", "Deutsch (German)",
                                          "Türkçe (Turkish)"};
  // Processes events until the rows match, for at most 20 seconds. Waiting for the pool once would
  // not do, because the first answer may be followed by another round. The submenu is not opened
  // again in between, so the rows have to change in the menu as it stands.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownItems(*submenu) == filledIn; }, 20'000))
      << testing::PrintToString(shownItems(*submenu));
  std::filesystem::remove(packs / "de.json");
  VornLocalizationStore::shared().reloadCatalogs();
}

TEST_F(VornLanguageSubmenuTest, ChoosingStoresTheChoiceAndTellsTheHost) {
  ScopedEnvironment preferred("LANGUAGE", "de_DE:en");
  defaults.set(VornLanguage::defaultsKey, "fr");
  language = VornLanguage::fr;
  // Called only to build the controller and its submenu; the rows are not looked at here.
  titles();
  QMenu* submenu = controller->menu("view")->findChild<QMenu*>("language");
  EXPECT_EQ(submenu->title(), "Language");

  controller->action("language.tr")->trigger();
  EXPECT_EQ(selected, std::vector<VornLanguage>{VornLanguage::tr});
  EXPECT_EQ(defaults.string(VornLanguage::defaultsKey), "tr");

  // The system entry stores "system" even though the host applies a language.
  selected.clear();
  controller->action("language.system")->trigger();
  // The host is given a real language to apply, German from the preferred list, while the settings
  // keep the word "system". The choice can so follow a later change of the system's language.
  EXPECT_EQ(selected, std::vector<VornLanguage>{VornLanguage::de});
  EXPECT_EQ(defaults.string(VornLanguage::defaultsKey), "system");

  // The titles change only when the submenu opens again.
  language = VornLanguage::tr;
  // A refresh renames the submenu itself, but its rows keep the old language until it is opened,
  // as the two checks around the opening show.
  controller->refresh();
  EXPECT_EQ(submenu->title(), "Dil");
  open(*submenu);
  EXPECT_EQ(submenu->actions().front()->text(), "✓ Sistem Dili (Deutsch) — metinler İngilizce");
}

// A host that writes the settings file off the GUI thread (the workspace's
// menu): neither entry writes it here; the store's memory holds the choice.
TEST_F(VornLanguageSubmenuTest, AHostThatWritesTheFileGetsEveryChoiceInMemoryOnly) {
  ScopedEnvironment preferred("LANGUAGE", "de_DE:en");
  // Stored in the file before the host takes over writing; the checks below expect this value to
  // stay there until the flush.
  defaults.set(VornLanguage::defaultsKey, "fr");
  language = VornLanguage::fr;
  hostWritesFile = true;
  titles();
  // A new defaults object reads the file afresh, so it shows what is on disk and not the choice
  // held in the fixture's memory.
  const auto fileHolds = [this] { return VornUserDefaults(defaults.file()).string(VornLanguage::defaultsKey); };

  controller->action("language.tr")->trigger();
  EXPECT_EQ(defaults.string(VornLanguage::defaultsKey), "tr");
  EXPECT_EQ(fileHolds(), "fr");
  // The system entry has to follow the same rule as a language entry: memory holds "system", and
  // the file still holds "fr".
  controller->action("language.system")->trigger();
  EXPECT_EQ(selected, (std::vector<VornLanguage>{VornLanguage::tr, VornLanguage::de}));
  EXPECT_EQ(defaults.string(VornLanguage::defaultsKey), "system");
  EXPECT_EQ(fileHolds(), "fr");

  // The file holds the pending choice afterwards although flush() returns false, so false must not
  // be read as a sign that nothing was written.
  EXPECT_FALSE(defaults.flush());
  EXPECT_EQ(fileHolds(), "system");
}

}  // namespace
}  // namespace vorn
