#pragma once
// The suite's main menu as a model and its controller. An application
// describes its own menu content as VornMenuElement values (titles are
// providers, so they follow the interface language); the controller builds
// the window's menu bar from them with the standard menus around it
// (application, File, Edit, the custom menus, Window) and keeps every
// title, enabled and hidden state current lazily: before a menu opens and
// whenever the owner calls refresh() (Qt fires a shortcut only for an
// enabled action, so the owner refreshes after each change of its state).
// Command reads as Ctrl here, Option as Alt and Control as Meta.
// GUI thread only; the controller must outlive nothing it builds: the menus
// belong to the menu bar, the registries only refer to them.

#include "VornKit/Localization/VornLanguage.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vorn {

// The modifiers of a key equivalent, as the Mac names them.
enum VornMenuModifier : uint8_t {
  vornMenuCommand = 1,
  vornMenuShift = 2,
  vornMenuOption = 4,
  vornMenuControl = 8,
};
using VornMenuModifiers = uint8_t;

using VornMenuTitle = std::function<std::string()>;
using VornMenuCheck = std::function<bool()>;
using VornMenuAction = std::function<void()>;

// "z" with command and shift → Ctrl+Shift+Z; "," → Ctrl+,; "." → Ctrl+.
// Empty for an empty or unknown key: the modifiers alone are no shortcut.
std::string vornMenuShortcut(std::string_view keyEquivalent, VornMenuModifiers modifiers);

struct VornMenuElement {
  struct Item {
    VornMenuTitle title{};
    std::string keyEquivalent{};  // one key: a letter, a digit, "," or "."; empty for none
    VornMenuModifiers modifiers = vornMenuCommand;
    VornMenuCheck isEnabled{};  // none: always enabled
    VornMenuCheck isHidden{};   // none: never hidden
    bool skipWhenEditingText = false;
    VornMenuAction action{};
    std::string id{};  // the action's object name, for finding it; may be empty
  };
  struct Divider {
    VornMenuCheck isHidden{};
  };
  // Asked after each filling of a submenu: calls `refill` once its items are
  // out of date, while `context` (the submenu) lives; none: they change only
  // between openings.
  using RefillWhen = std::function<void(QObject* context, std::function<void()> refill)>;
  struct Submenu {
    VornMenuTitle title{};
    std::function<std::vector<VornMenuElement>()> items{};  // called again on every opening
    std::string id{};
    RefillWhen refillWhen{};
  };

  std::variant<Item, Divider, Submenu> kind;

  static VornMenuElement item(Item item) { return {std::move(item)}; }
  static VornMenuElement divider(VornMenuCheck isHidden = {}) { return {Divider{std::move(isHidden)}}; }
  static VornMenuElement submenu(VornMenuTitle title, std::function<std::vector<VornMenuElement>()> items,
                                 std::string id = {}) {
    return {Submenu{std::move(title), std::move(items), std::move(id)}};
  }

  // "Language" / "Dil": "System Language (<native name>)" and the languages
  // the interface has texts in, by English name, as the language menu button
  // offers them (VornLanguagePickerModel::offeredLanguages), the chosen one
  // (or the system entry while the preference follows the system) marked
  // "✓ ". Rebuilt on every opening, and once more when the languages with
  // texts were not known yet (VornLanguagePackLookup.h): the menu never
  // reads the language-pack folders itself.
  // With `hostWritesFile` a choice is kept in the store's memory only: the
  // host's `onSelect` has the settings file written off the GUI thread.
  static VornMenuElement languageSubmenu(std::function<VornLanguage()> current,
                                         std::function<void(VornLanguage)> onSelect,
                                         VornUserDefaults& defaults = VornUserDefaults::standard(),
                                         bool hostWritesFile = false);
};

struct VornCustomMenu {
  VornCustomMenu(VornMenuTitle title, std::vector<VornMenuElement> elements, std::string id = {})
      : title(std::move(title)), elements(std::move(elements)), id(std::move(id)) {}
  VornCustomMenu(std::string fixedTitle, std::vector<VornMenuElement> elements, std::string id = {})
      : title([fixedTitle = std::move(fixedTitle)] { return fixedTitle; }),
        elements(std::move(elements)),
        id(std::move(id)) {}

  VornMenuTitle title;
  std::vector<VornMenuElement> elements;
  std::string id;  // the menu's object name
};

// An entry with a callback turns the Edit menu's item into one of the
// application's: while a text field has the focus it still edits the text.
struct VornEditMenuOverrides {
  VornMenuAction undo{};
  VornMenuCheck canUndo{};
  VornMenuAction redo{};
  VornMenuCheck canRedo{};
  VornMenuAction cut{};
  VornMenuAction copy{};
  VornMenuAction paste{};
  VornMenuAction duplicate{};
  VornMenuAction selectAll{};
};

// What the standard items do: the Mac's responder actions ("undo:",
// "performClose:", "terminate:" ...) carried out on this desktop. The
// default acts on the focused widget and the application's windows.
using VornStandardMenuHandler = std::function<void(std::string_view selector)>;

struct VornAppMenuConfiguration {
  std::string appName;
  std::function<VornLanguage()> language;
  VornMenuTitle settingsTitle;   // none: "Settings…"
  VornMenuAction onOpenSettings;  // none: no Settings item
  std::vector<VornMenuElement> fileMenuItems;  // empty: no File menu
  std::optional<VornEditMenuOverrides> editOverrides;
  // The application's own Edit items, placed after the undo and redo items.
  std::vector<VornMenuElement> editMenuItems;
  std::vector<VornCustomMenu> customMenus;  // between Edit and Window
  std::string closeWindowKeyEquivalent = "w";
  VornMenuModifiers closeWindowModifiers = vornMenuCommand;
  // Opens the web feedback page; none: the kit's feedback service in the
  // desktop's browser, for `appName` in the current language.
  VornMenuAction openFeedback;
  VornStandardMenuHandler standardHandler;  // none: performStandardAction
};

class VornAppMenuController : public QObject {
  Q_OBJECT

 public:
  // Builds the application, File, Edit, custom and Window menus into `bar`.
  VornAppMenuController(QMenuBar& bar, VornAppMenuConfiguration configuration, QObject* parent = nullptr);
  ~VornAppMenuController() override;

  QMenuBar& mainMenu() const { return *bar_; }
  QMenu* windowsMenu() const { return windowsMenu_; }
  // A top-level menu by its object name ("app", "file", "edit", "window" or
  // a custom menu's id); an action by its object name, anywhere in the bar.
  QMenu* menu(std::string_view id) const;
  QAction* action(std::string_view id) const;

  // The item's state from its providers: false when it is hidden, or wants
  // no editing of text while a text field has the focus, else its enabled
  // check. Items the controller does not bind are always valid.
  bool validateMenuItem(QAction* item);
  // Before `menu` opens: its title, and either a rebuild (a dynamic
  // submenu) or every item's title, hidden and enabled state.
  void menuNeedsUpdate(QMenu* menu);
  // menuNeedsUpdate for every menu the controller made (shortcuts of closed
  // menus fire only while their actions are enabled).
  void refresh();

  // A text field (line edit, text edit, plain text edit, a spin box's
  // field) of the active window has the keyboard focus.
  static bool isTextInputFocused();
  // The Mac's responder actions here: undo:, redo:, cut:, copy:, paste:,
  // selectAll: go to the focused widget (or the nearest parent that has the
  // slot); performMiniaturize: and performClose: act on the active window,
  // arrangeInFront: raises every window, terminate: quits.
  static void performStandardAction(std::string_view selector);
  // Whether the focused widget (or a parent) can take an editing action.
  static bool focusedWidgetResponds(std::string_view selector);

  // Registry sizes, for the tests that rebuild submenus.
  size_t bindingCount() const { return bindings_.size() + hiddenChecks_.size() + titleUpdaters_.size(); }
  size_t menuRegistryCount() const { return menuTitleUpdaters_.size() + dynamicSubmenuBuilders_.size(); }

 private:
  struct ItemBinding {
    VornMenuTitle title{};
    VornMenuCheck isEnabled{};
    VornMenuCheck isHidden{};
    bool skipWhenEditingText = false;
    VornMenuAction action{};
  };

  QMenu* newMenu(const VornMenuTitle& title, std::string_view id);
  void appendElements(const std::vector<VornMenuElement>& elements, QMenu* menu);
  // Asks a filled submenu's element when to fill it again.
  void armRefill(QMenu* submenu);
  void unregisterBindings(QMenu* menu);
  void handleMenuAction(QAction* sender);
  QAction* addBound(QMenu* menu, ItemBinding binding, std::string_view key, VornMenuModifiers modifiers,
                    std::string_view id);
  QAction* addStandard(QMenu* menu, VornMenuTitle title, std::string_view key, VornMenuModifiers modifiers,
                       std::string selector, std::string_view id);
  void populateEditMenu(QMenu* menu);
  // Notes the shortcuts of the application's own items.
  void claimShortcuts(const std::vector<VornMenuElement>& elements);
  // The shortcut of a standard entry: none when one of the application's
  // own items has it.
  std::string standardShortcut(std::string_view key, VornMenuModifiers modifiers) const;
  std::string text(std::string_view en, std::string_view tr) const;

  QMenuBar* bar_;
  VornAppMenuConfiguration configuration_;
  QMenu* windowsMenu_ = nullptr;
  std::vector<QPointer<QMenu>> topMenus_;
  std::map<QAction*, ItemBinding> bindings_;
  std::map<QAction*, VornMenuCheck> hiddenChecks_;
  std::map<QAction*, VornMenuTitle> titleUpdaters_;
  std::map<QMenu*, VornMenuTitle> menuTitleUpdaters_;
  struct DynamicSubmenu {
    std::function<std::vector<VornMenuElement>()> items;
    VornMenuElement::RefillWhen refillWhen;
  };
  std::map<QMenu*, DynamicSubmenu> dynamicSubmenuBuilders_;
  // The standard items' selectors, and which of them edit text.
  std::map<QAction*, std::string> standardSelectors_;
  // One shortcut, one command: Qt fires neither of two enabled actions on
  // one key, so a key the application gives one of its own items is that
  // item's alone ("Ctrl+Z").
  std::set<std::string> ownShortcuts_;
};

}  // namespace vorn
