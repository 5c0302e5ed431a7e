/*
 * Builds the standard menus of an application into a menu bar and keeps them current. Items are
 * registered by pointer in maps that hold their titles, checks, actions or selectors;
 * menuNeedsUpdate reads these when a menu opens, and refresh does so when the focus moves.
 * Submenus are rebuilt from their builder when they open. A triggered host item goes through
 * handleMenuAction, which validates it again, while a standard item hands its selector to the
 * standard handler. Host shortcuts must be claimed before the first standard item is made, and map
 * entries must go before their actions are deleted.
 */
#include "VornKit/Design/VornAppKitMainMenu.h"

#include "VornKit/Design/VornFeedbackService.h"
#include "VornKit/Design/VornLanguagePackLookup.h"
#include "VornKit/Design/VornLanguagePickerModel.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/System/VornAppVersion.h"
#include "VornKit/System/VornBundle.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace vorn {
namespace {

using viewParts::qs;

// A menu item's text is plain: Qt would read an "&" as an accelerator mark.
QString itemText(const std::string& title) {
  return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// "undo:" → the slot "undo()".
QByteArray slotSignature(std::string_view selector) {
  std::string name(selector);
  if (!name.empty() && name.back() == ':') {
    name.pop_back();
  }
  return QByteArray::fromStdString(name + "()");
}

// The focused widget or the nearest parent with the editing slot: the
// responder chain of this desktop.
QWidget* responderFor(std::string_view selector) {
  const QByteArray signature = slotSignature(selector);
  for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
    // The meta-object knows only declared slots, such as copy() on QLineEdit; an ordinary method
    // of that name is not found.
    if (widget->metaObject()->indexOfSlot(signature.constData()) >= 0) {
      return widget;
    }
    // The search ends at the window, so an editing command in a dialog never reaches the window
    // that is its parent.
    if (widget->isWindow()) {
      break;
    }
  }
  return nullptr;
}

bool isEditingSelector(std::string_view selector) {
  return selector == "undo:" || selector == "redo:" || selector == "cut:" || selector == "copy:" ||
         selector == "paste:" || selector == "selectAll:";
}

}  // namespace

// Gives the shortcut in Qt's portable text: "z" with command and shift becomes "Ctrl+Shift+Z".
// Modifiers are added in one fixed order, so equal combinations give equal strings, which the
// lookup of claimed shortcuts relies on.
std::string vornMenuShortcut(std::string_view keyEquivalent, VornMenuModifiers modifiers) {
  std::string key;
  if (keyEquivalent == "," || keyEquivalent == "comma") {
    key = ",";
  } else if (keyEquivalent == "." || keyEquivalent == "period") {
    key = ".";
  } else if (keyEquivalent.size() == 1) {
    const char c = keyEquivalent[0];
    if (c >= 'a' && c <= 'z') {
      key = std::string(1, static_cast<char>(c - 'a' + 'A'));
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      key = std::string(1, c);
    }
  }
  // Anything but a comma, a period, one ASCII letter or a digit gives no shortcut, whatever the
  // modifiers.
  if (key.empty()) {
    return {};
  }
  std::string result;
  for (const auto& [flag, name] : {std::pair{vornMenuCommand, "Ctrl+"}, std::pair{vornMenuShift, "Shift+"},
                                   std::pair{vornMenuOption, "Alt+"}, std::pair{vornMenuControl, "Meta+"}}) {
    if ((modifiers & flag) != 0) {
      result += name;
    }
  }
  return result + key;
}

// Builds the language submenu as an element whose title and items are worked out anew on each
// call, so both follow the current language. `defaults` is captured by reference and must outlive
// the element and the menu items made from it.
VornMenuElement VornMenuElement::languageSubmenu(std::function<VornLanguage()> current,
                                                 std::function<void(VornLanguage)> onSelect,
                                                 VornUserDefaults& defaults, bool hostWritesFile) {
  VornMenuTitle title = [current] { return vornText("Language", "Dil", current()); };
  auto items = [current, onSelect, &defaults, hostWritesFile] {
    const VornLanguage language = current();
    const bool followsSystem = VornLanguage::isFollowingSystem(defaults);
    const VornLanguagePickerModel::HasTexts hasTexts = VornLanguagePickerModel::storeHasTexts();
    const std::string check = "\u2713 ";
    std::vector<VornMenuElement> elements;
    // The label is computed now and captured as a value; it stays right because the submenu is
    // rebuilt on every opening.
    elements.push_back(item({
        .title = [title = (followsSystem ? check : std::string()) +
                          VornLanguagePickerModel::systemEntryLabel(language, hasTexts)] { return title; },
        .keyEquivalent = {},
        .action =
            [onSelect, &defaults, hostWritesFile] {
              const auto applyInHost = [&] { onSelect(VornLanguage::systemResolved()); };
              if (hostWritesFile) {
                VornLanguage::applyFollowSystemInMemory(applyInHost, defaults);
              } else {
                VornLanguage::applyFollowSystem(applyInHost, defaults);
              }
            },
        .id = "language.system",
    }));
    elements.push_back(divider());
    // Empty while the system's language is followed: comparing with an empty optional is false, so
    // no single language gets a check mark beside the system entry's.
    const std::optional<VornLanguage> chosen = followsSystem ? std::nullopt : std::optional(language);
    for (const VornLanguage each : VornLanguagePickerModel::offeredLanguages(chosen, hasTexts)) {
      elements.push_back(item({
          .title = [title = (each == chosen ? check : std::string()) +
                            VornLanguagePickerModel::entryLabel(each, language, hasTexts)] { return title; },
          .keyEquivalent = {},
          .action =
              [onSelect, each, &defaults, hostWritesFile] {
                if (hostWritesFile) {
                  VornLanguage::setCurrentInMemory(each, defaults);
                } else {
                  VornLanguage::setCurrent(each, defaults);
                }
                onSelect(each);
              },
          .id = "language." + std::string(each.rawValue()),
      }));
    }
    return elements;
  };
  VornMenuElement element = submenu(std::move(title), std::move(items), "language");
  // Gives the submenu a way to be filled again once the language packs are known; armRefill
  // registers the callback with the built menu as its context.
  std::get<Submenu>(element.kind).refillWhen = [](QObject* context, std::function<void()> refill) {
    languagePackLookup::whenKnown(context, std::move(refill));
  };
  return element;
}

VornAppMenuController::VornAppMenuController(QMenuBar& bar, VornAppMenuConfiguration configuration, QObject* parent)
    : QObject(parent), bar_(&bar), configuration_(std::move(configuration)) {
  // Empty handlers get defaults here, so the rest of the class calls language, standardHandler and
  // openFeedback without checking them.
  if (!configuration_.language) {
    configuration_.language = [] { return VornLanguage::current(); };
  }
  if (!configuration_.standardHandler) {
    configuration_.standardHandler = &VornAppMenuController::performStandardAction;
  }
  if (!configuration_.openFeedback) {
    configuration_.openFeedback = [this] {
      // A returned address leads to the message about a browser not found; without one there is
      // nothing left to do. The language is read at the click, so the message follows a later
      // change.
      if (const std::optional<QUrl> page = VornFeedbackService::openInBrowser(
              configuration_.appName, VornAppVersion::current(VornBundle::main(), "1.0.0", "100"),
              VornFeedbackKind::feature, configuration_.language(), std::nullopt)) {
        QMessageBox::information(nullptr, QString::fromStdString(configuration_.appName),
                                 QString::fromStdString(
                                     VornFeedbackService::browserNotFoundText(*page, configuration_.language())));
      }
    };
  }

  // Must come before any standard item is added, since addStandard asks ownShortcuts_ whether a
  // key is taken.
  claimShortcuts(configuration_.fileMenuItems);
  claimShortcuts(configuration_.editMenuItems);
  for (const VornCustomMenu& custom : configuration_.customMenus) {
    claimShortcuts(custom.elements);
  }

  // The application menu: its title is the application's name, in every language.
  const std::string appName = configuration_.appName;
  QMenu* app = newMenu([appName] { return appName; }, "app");
  // Without its updater menuNeedsUpdate leaves this title alone, so it stays the name set above.
  menuTitleUpdaters_.erase(app);
  if (configuration_.onOpenSettings) {
    VornMenuTitle settingsTitle = configuration_.settingsTitle;
    if (!settingsTitle) {
      settingsTitle = [this] { return text("Settings…", "Ayarlar…"); };
    }
    // The binding's fields are title, isEnabled, isHidden, skipWhenEditingText and action; an
    // empty check counts as enabled and as shown.
    addBound(app, {settingsTitle, {}, {}, false, configuration_.onOpenSettings}, ",", vornMenuCommand, "app.settings");
    app->addSeparator();
  }
  addBound(app, {[this] { return text("Send Feedback & Ideas…", "Geri Bildirim & Fikir Gönder…"); }, {}, {}, false,
                 [this] { configuration_.openFeedback(); }},
           {}, 0, "app.feedback");
  // No "Hide" and "Show All" here: a Linux desktop hides no application as
  // a whole, and the menu bar is part of the window it would hide, so "Show
  // All" could never be reached. Window ▸ Minimize does what is possible.
  app->addSeparator();
  addStandard(app, [this, appName] { return text("Quit " + appName, appName + " Uygulamasından Çık"); }, "q",
              vornMenuCommand, "terminate:", "app.quit");

  if (!configuration_.fileMenuItems.empty()) {
    QMenu* file = newMenu([this] { return text("&File", "&Dosya"); }, "file");
    appendElements(configuration_.fileMenuItems, file);
  }

  QMenu* edit = newMenu([this] { return text("&Edit", "Dü&zen"); }, "edit");
  populateEditMenu(edit);

  for (const VornCustomMenu& custom : configuration_.customMenus) {
    QMenu* menu = newMenu(custom.title, custom.id);
    appendElements(custom.elements, menu);
  }

  windowsMenu_ = newMenu([this] { return text("&Window", "&Pencere"); }, "window");
  addStandard(windowsMenu_, [this] { return text("Minimize", "Küçült"); }, "m", vornMenuCommand,
              "performMiniaturize:", "window.minimize");
  addStandard(windowsMenu_, [this] { return text("Close Window", "Pencereyi Kapat"); },
              configuration_.closeWindowKeyEquivalent, configuration_.closeWindowModifiers, "performClose:",
              "window.close");
  windowsMenu_->addSeparator();
  addStandard(windowsMenu_, [this] { return text("Bring All to Front", "Tümünü Öne Getir"); }, {}, 0,
              "arrangeInFront:", "window.bringAllToFront");

  // Editing items and items that skip while text is edited follow the focus.
  connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
  // addBound and addStandard set no enabled state, so this first pass greys out what cannot be
  // used before a menu is opened.
  refresh();
}

VornAppMenuController::~VornAppMenuController() {
  // The menus belong to the bar; take away what would call back into this.
  for (const QPointer<QMenu>& menu : topMenus_) {
    // Null when the bar went first and took the menu with it.
    if (menu) {
      menu->disconnect(this);
      for (QMenu* sub : menu->findChildren<QMenu*>()) {
        sub->disconnect(this);
      }
      for (QAction* action : menu->findChildren<QAction*>()) {
        action->disconnect(this);
      }
    }
  }
}

std::string VornAppMenuController::text(std::string_view en, std::string_view tr) const {
  return vornText(en, tr, configuration_.language());
}

// Makes a top-level menu. Its title goes in unescaped so that a mark such as the one in "&File"
// sets the accelerator, and the menu is held by a QPointer because the bar owns it and may delete
// it first.
QMenu* VornAppMenuController::newMenu(const VornMenuTitle& title, std::string_view id) {
  QMenu* menu = bar_->addMenu(QString::fromStdString(title()));
  menu->setObjectName(qs(id));
  menuTitleUpdaters_[menu] = title;
  topMenus_.emplace_back(menu);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
  return menu;
}

// Adds an item whose title, checks and action come from `binding`. The shortcut is fixed here and
// not looked at again; title, visibility and enabled state are renewed by menuNeedsUpdate.
QAction* VornAppMenuController::addBound(QMenu* menu, ItemBinding binding, std::string_view key,
                                         VornMenuModifiers modifiers, std::string_view id) {
  QAction* action = menu->addAction(itemText(binding.title()));
  action->setObjectName(qs(id));
  const std::string shortcut = vornMenuShortcut(key, modifiers);
  if (!shortcut.empty()) {
    action->setShortcut(QKeySequence(QString::fromStdString(shortcut), QKeySequence::PortableText));
    action->setShortcutContext(Qt::WindowShortcut);
  }
  if (binding.isHidden) {
    action->setVisible(!binding.isHidden());
  }
  connect(action, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
  // Stored under the action's pointer, which is how a trigger finds it; the move comes last
  // because the lines above still read `binding`.
  bindings_[action] = std::move(binding);
  return action;
}

// Notes the keys of the host's items so that standard items give way: a host item on command and
// "m" claims "Ctrl+M", and Minimize then has no shortcut. Qt triggers neither of two active
// actions that share one.
void VornAppMenuController::claimShortcuts(const std::vector<VornMenuElement>& elements) {
  // A submenu's items are made anew on every opening: only a menu's own
  // items hold their keys.
  for (const VornMenuElement& element : elements) {
    if (const auto* item = std::get_if<VornMenuElement::Item>(&element.kind)) {
      if (std::string shortcut = vornMenuShortcut(item->keyEquivalent, item->modifiers); !shortcut.empty()) {
        ownShortcuts_.insert(std::move(shortcut));
      }
    }
  }
}

// Empty both when the key maps to no shortcut and when a host item has claimed it.
std::string VornAppMenuController::standardShortcut(std::string_view key, VornMenuModifiers modifiers) const {
  std::string shortcut = vornMenuShortcut(key, modifiers);
  return ownShortcuts_.contains(shortcut) ? std::string() : shortcut;
}

// Adds an item that has a selector instead of an action of its own. It is entered in
// titleUpdaters_ and standardSelectors_ but not in bindings_, so the second half of the loop in
// menuNeedsUpdate takes care of it.
QAction* VornAppMenuController::addStandard(QMenu* menu, VornMenuTitle title, std::string_view key,
                                            VornMenuModifiers modifiers, std::string selector, std::string_view id) {
  QAction* action = menu->addAction(itemText(title()));
  action->setObjectName(qs(id));
  const std::string shortcut = standardShortcut(key, modifiers);
  if (!shortcut.empty()) {
    action->setShortcut(QKeySequence(QString::fromStdString(shortcut), QKeySequence::PortableText));
    action->setShortcutContext(Qt::WindowShortcut);
  }
  titleUpdaters_[action] = std::move(title);
  // The lambda takes its own copy of the selector before the map entry moves it away.
  connect(action, &QAction::triggered, this, [this, selector] { configuration_.standardHandler(selector); });
  standardSelectors_[action] = std::move(selector);
  return action;
}

void VornAppMenuController::populateEditMenu(QMenu* menu) {
  const std::optional<VornEditMenuOverrides>& overrides = configuration_.editOverrides;
  // An entry with an override edits text while a text field has the focus
  // and is the application's action everywhere else.
  const auto entry = [&](std::string_view en, std::string_view tr, std::string_view key, VornMenuModifiers modifiers,
                         const char* selector, const VornMenuAction& action, const VornMenuCheck& can,
                         std::string_view id) {
    VornMenuTitle title = [this, en = std::string(en), tr = std::string(tr)] { return text(en, tr); };
    if (!overrides || !action) {
      addStandard(menu, std::move(title), key, modifiers, selector, id);
      return;
    }
    VornMenuCheck enabled;
    if (can) {
      // Text editing wins: with a text field focused the entry is enabled even if can() is false.
      // `can` is captured by value, as its reference may be bound to a temporary made for this
      // call.
      enabled = [can] { return isTextInputFocused() || can(); };
    }
    // addBound reads the key as it is given: a claimed one is left out here.
    const bool claimed = standardShortcut(key, modifiers).empty();
    // An empty key gives no shortcut, while the item itself stays in the menu.
    addBound(menu,
             {std::move(title), std::move(enabled), {}, false,
              [this, action, selector = std::string(selector)] {
                if (isTextInputFocused()) {
                  configuration_.standardHandler(selector);
                } else {
                  action();
                }
              }},
             claimed ? std::string_view() : key, modifiers, id);
  };
  entry("Undo", "Geri Al", "z", vornMenuCommand, "undo:", overrides ? overrides->undo : VornMenuAction{},
        overrides ? overrides->canUndo : VornMenuCheck{}, "edit.undo");
  entry("Redo", "Yinele", "z", vornMenuCommand | vornMenuShift, "redo:",
        overrides ? overrides->redo : VornMenuAction{}, overrides ? overrides->canRedo : VornMenuCheck{}, "edit.redo");
  if (!configuration_.editMenuItems.empty()) {
    appendElements(configuration_.editMenuItems, menu);
  }
  menu->addSeparator();
  entry("Cut", "Kes", "x", vornMenuCommand, "cut:", overrides ? overrides->cut : VornMenuAction{}, {}, "edit.cut");
  entry("Copy", "Kopyala", "c", vornMenuCommand, "copy:", overrides ? overrides->copy : VornMenuAction{}, {},
        "edit.copy");
  entry("Paste", "Yapıştır", "v", vornMenuCommand, "paste:", overrides ? overrides->paste : VornMenuAction{}, {},
        "edit.paste");
  // Duplicate has no standard selector to fall back on, so it appears only with an override.
  if (overrides && overrides->duplicate) {
    addBound(menu, {[this] { return text("Duplicate", "Çoğalt"); }, {}, {}, false, overrides->duplicate}, "d",
             vornMenuCommand, "edit.duplicate");
  }
  entry("Select All", "Tümünü Seç", "a", vornMenuCommand, "selectAll:",
        overrides ? overrides->selectAll : VornMenuAction{}, {}, "edit.selectAll");
}

// Adds the elements in order, calling itself for submenus, so they may be nested. It registers
// what it makes; a menu that is filled again must first go through unregisterBindings and clear,
// as menuNeedsUpdate does.
void VornAppMenuController::appendElements(const std::vector<VornMenuElement>& elements, QMenu* menu) {
  for (const VornMenuElement& element : elements) {
    if (const auto* item = std::get_if<VornMenuElement::Item>(&element.kind)) {
      addBound(menu, {item->title, item->isEnabled, item->isHidden, item->skipWhenEditingText, item->action},
               item->keyEquivalent, item->modifiers, item->id);
    } else if (const auto* sub = std::get_if<VornMenuElement::Submenu>(&element.kind)) {
      // As a child of `menu` the submenu is found by the searches in refresh, action and the
      // destructor.
      auto* child = new QMenu(itemText(sub->title()), menu);
      child->setObjectName(qs(sub->id));
      viewParts::scrollWhenTallerThanScreen(*child);
      QAction* parentItem = menu->addMenu(child);
      parentItem->setObjectName(qs(sub->id));
      menuTitleUpdaters_[child] = sub->title;
      dynamicSubmenuBuilders_[child] = {sub->items, sub->refillWhen};
      titleUpdaters_[parentItem] = sub->title;
      connect(child, &QMenu::aboutToShow, this, [this, child] { menuNeedsUpdate(child); });
      // Filled at once and not just on opening, so action() can find its items and their shortcuts
      // are set from the start.
      appendElements(sub->items(), child);
      armRefill(child);
    } else {
      const auto& divider = std::get<VornMenuElement::Divider>(element.kind);
      QAction* separator = menu->addSeparator();
      if (divider.isHidden) {
        separator->setVisible(!divider.isHidden());
        hiddenChecks_[separator] = divider.isHidden;
      }
    }
  }
}

// Renews the item's title and visibility and answers whether it may run now. A hidden item never
// may; then skipWhenEditingText refuses while a text field has the focus; isEnabled is asked last.
// Items without a binding pass.
bool VornAppMenuController::validateMenuItem(QAction* item) {
  const auto found = bindings_.find(item);
  if (found == bindings_.end()) {
    return true;
  }
  const ItemBinding& binding = found->second;
  item->setText(itemText(binding.title()));
  if (binding.isHidden) {
    const bool hidden = binding.isHidden();
    item->setVisible(!hidden);
    if (hidden) {
      return false;
    }
  } else {
    item->setVisible(true);
  }
  if (binding.skipWhenEditingText && isTextInputFocused()) {
    return false;
  }
  return binding.isEnabled ? binding.isEnabled() : true;
}

// Runs when a menu is about to open, from refresh and for a refill. A menu with a builder is
// emptied and rebuilt; in others the existing actions stay, and only their text, visibility and
// enabled state are renewed.
void VornAppMenuController::menuNeedsUpdate(QMenu* menu) {
  if (const auto title = menuTitleUpdaters_.find(menu); title != menuTitleUpdaters_.end()) {
    // Top-level titles may carry an accelerator mark; a submenu's is plain.
    const bool topLevel = std::any_of(topMenus_.begin(), topMenus_.end(), [menu](const auto& m) { return m == menu; });
    menu->setTitle(topLevel ? QString::fromStdString(title->second()) : itemText(title->second()));
  }
  if (const auto builder = dynamicSubmenuBuilders_.find(menu); builder != dynamicSubmenuBuilders_.end()) {
    // Copied because the map is changed below: unregistering erases the entries of nested submenus
    // and appending adds new ones.
    const auto build = builder->second.items;
    // Must precede clear, which deletes the menu's own actions: the maps are keyed by their
    // pointers, and a new action could get the address of an old one.
    unregisterBindings(menu);
    menu->clear();
    appendElements(build(), menu);
    armRefill(menu);
    return;
  }
  for (QAction* item : menu->actions()) {
    if (const auto found = bindings_.find(item); found != bindings_.end()) {
      const ItemBinding& binding = found->second;
      item->setText(itemText(binding.title()));
      const bool hidden = binding.isHidden && binding.isHidden();
      item->setVisible(!hidden);
      if (hidden) {
        item->setEnabled(false);
      } else if (binding.skipWhenEditingText && isTextInputFocused()) {
        item->setEnabled(false);
      } else {
        item->setEnabled(binding.isEnabled ? binding.isEnabled() : true);
      }
      continue;
    }
    if (const auto title = titleUpdaters_.find(item); title != titleUpdaters_.end()) {
      item->setText(itemText(title->second()));
    }
    if (const auto check = hiddenChecks_.find(item); check != hiddenChecks_.end()) {
      item->setVisible(!check->second());
    }
    // Only the editing selectors depend on the focus; Quit, Minimize and the like stay enabled.
    if (const auto selector = standardSelectors_.find(item);
        selector != standardSelectors_.end() && isEditingSelector(selector->second)) {
      item->setEnabled(focusedWidgetResponds(selector->second));
    }
  }
}

// Asks refillWhen to call back when the submenu should be filled again. The refill goes through
// menuNeedsUpdate, which arms again, so a refillWhen that called back at once every time would
// never end.
void VornAppMenuController::armRefill(QMenu* submenu) {
  const auto found = dynamicSubmenuBuilders_.find(submenu);
  if (found == dynamicSubmenuBuilders_.end() || !found->second.refillWhen) {
    return;
  }
  // The menus may outlive the controller (they are the menu bar's).
  found->second.refillWhen(submenu, [controller = QPointer<VornAppMenuController>(this), submenu] {
    // The submenu may have been unregistered by a rebuild of its parent in the meantime; the
    // lookup uses only its pointer.
    if (controller && controller->dynamicSubmenuBuilders_.contains(submenu)) {
      controller->menuNeedsUpdate(submenu);
      viewParts::fitOpenMenuToScreen(*submenu);
    }
  });
}

// Brings the state up to date without a menu opening. Qt ignores the shortcut of a disabled
// action, so after a focus change Copy must be enabled here for its key to work.
void VornAppMenuController::refresh() {
  // Walk the menus that still exist: the bar may have dropped some.
  for (const QPointer<QMenu>& top : topMenus_) {
    if (!top) {
      continue;
    }
    menuNeedsUpdate(top);
    for (QMenu* sub : top->findChildren<QMenu*>()) {
      const auto title = menuTitleUpdaters_.find(sub);
      if (title == menuTitleUpdaters_.end()) {
        continue;  // an old submenu on its way out
      }
      if (dynamicSubmenuBuilders_.contains(sub)) {
        // Rebuilt when it opens; here only its title follows.
        sub->setTitle(itemText(title->second()));
      } else {
        menuNeedsUpdate(sub);
      }
    }
  }
}

// Removes the map entries of the menu's items, going down through nested submenus, before the
// actions disappear. The menu's own title and builder entries are kept, since a rebuild goes on
// using them.
void VornAppMenuController::unregisterBindings(QMenu* menu) {
  for (QAction* item : menu->actions()) {
    bindings_.erase(item);
    hiddenChecks_.erase(item);
    titleUpdaters_.erase(item);
    standardSelectors_.erase(item);
    if (QMenu* sub = item->menu()) {
      unregisterBindings(sub);
      menuTitleUpdaters_.erase(sub);
      dynamicSubmenuBuilders_.erase(sub);
      // The submenu is the menu's child, not the item's: it goes with it.
      sub->deleteLater();
    }
  }
}

void VornAppMenuController::handleMenuAction(QAction* sender) {
  const auto found = bindings_.find(sender);
  if (found == bindings_.end()) {
    return;
  }
  // A shortcut reaches the item without a menu opening: validate as the
  // menu would have.
  if (!validateMenuItem(sender)) {
    return;
  }
  // A copy, because the action may cause a rebuild that erases this binding while it is still
  // running.
  const VornMenuAction action = found->second.action;
  if (action) {
    action();
  }
}

// Finds top-level menus only, by the id stored as their object name; null when there is none or
// the bar has dropped it.
QMenu* VornAppMenuController::menu(std::string_view id) const {
  for (const QPointer<QMenu>& menu : topMenus_) {
    if (menu && menu->objectName() == qs(id)) {
      return menu;
    }
  }
  return nullptr;
}

// Searches nested submenus too and returns the first item with the id, or null. Submenu items are
// replaced on each opening, so the pointer should not be kept.
QAction* VornAppMenuController::action(std::string_view id) const {
  for (const QPointer<QMenu>& menu : topMenus_) {
    if (!menu) {
      continue;
    }
    if (auto* found = menu->findChild<QAction*>(qs(id)); found != nullptr) {
      return found;
    }
  }
  return nullptr;
}

// False without a focused widget, since qobject_cast of null is null. A spin box counts because
// the user types into it as well.
bool VornAppMenuController::isTextInputFocused() {
  const QWidget* focus = QApplication::focusWidget();
  return qobject_cast<const QLineEdit*>(focus) != nullptr || qobject_cast<const QTextEdit*>(focus) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(focus) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(focus) != nullptr;
}

bool VornAppMenuController::focusedWidgetResponds(std::string_view selector) {
  return responderFor(selector) != nullptr;
}

// The default standardHandler. An unknown selector does nothing, and neither does minimizing or
// closing without an active window.
void VornAppMenuController::performStandardAction(std::string_view selector) {
  if (isEditingSelector(selector)) {
    if (QWidget* responder = responderFor(selector)) {
      // invokeMethod takes the bare name, so the parentheses are cut off: "copy()" becomes "copy".
      QMetaObject::invokeMethod(responder, slotSignature(selector).chopped(2).constData());
    }
    return;
  }
  if (selector == "terminate:") {
    // Queued so that quitting waits until the event loop runs again, after the menu's handler has
    // returned.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return;
  }
  QWidget* active = QApplication::activeWindow();
  if (selector == "performMiniaturize:" && active != nullptr) {
    active->showMinimized();
  } else if (selector == "performClose:" && active != nullptr) {
    active->close();
  } else if (selector == "arrangeInFront:") {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      // Popups, tooltips and menus are top-level widgets too, and are passed over here.
      if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
          qobject_cast<QMenu*>(window) != nullptr) {
        continue;
      }
      if (window->isVisible()) {
        window->raise();
      }
    }
  }
}

}  // namespace vorn

#include "moc_VornAppKitMainMenu.cpp"
