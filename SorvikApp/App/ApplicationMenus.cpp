#include "SorvikApp/App/ApplicationMenus.h"

#include "VornKit/Localization/VornText.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace sorvik {
namespace {

QString text(std::string_view english, std::string_view turkish, vorn::VornLanguage language) {
  return QString::fromStdString(vorn::vornText(english, turkish, language));
}

// The table's titles are plain text ("System & AI Junk"), but Qt reads an
// "&" in an action's text as the mark of its accelerator key: each one is
// doubled to stand for itself. The menus' own titles keep their marks.
QString plainText(std::string_view english, std::string_view turkish, vorn::VornLanguage language) {
  return text(english, turkish, language).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

ApplicationMenus::ApplicationMenus(QMenuBar& bar, WorkspaceCommands& commands, QObject* parent)
    : QObject(parent), commands_(commands) {
  for (const MenuPlace place : {MenuPlace::file, MenuPlace::edit, MenuPlace::navigate, MenuPlace::help}) {
    QMenu* menu = bar.addMenu(QString());
    menus_[place] = menu;
    connect(menu, &QMenu::aboutToShow, this, &ApplicationMenus::refresh);
  }
  for (const MenuCommand& command : menuCommands()) {
    QMenu* menu = menus_.at(command.place);
    if (command.isSeparator()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromUtf8(command.id.data(), static_cast<qsizetype>(command.id.size())));
    action->setShortcut(QKeySequence(QString::fromStdString(qtShortcut(command.shortcut)), QKeySequence::PortableText));
    // The window's shortcuts: a focused text field keeps its own Ctrl+Z.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, &command] { command.perform(commands_); });
    actions_.emplace(std::string(command.id), action);
    rows_.emplace(action, &command);
  }
  menus_.at(MenuPlace::file)->addSeparator();
  QAction* quit = menus_.at(MenuPlace::file)->addAction(QString());
  quit->setObjectName(QStringLiteral("app.quit"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, this, &ApplicationMenus::quitRequested);
  actions_.emplace("app.quit", quit);
  refresh();
}

void ApplicationMenus::refresh() {
  const vorn::VornLanguage language = commands_.language();
  for (const auto& [place, menu] : menus_) {
    menu->setTitle(text(menuTitle(place, false), menuTitle(place, true), language));
  }
  for (const auto& [action, row] : rows_) {
    action->setText(plainText(row->english, row->turkish, language));
    action->setEnabled(row->enabled(commands_));
    action->setVisible(row->visible(commands_));
  }
  actions_.at("app.quit")->setText(text("&Quit", "&Çık", language));
}

QAction* ApplicationMenus::action(std::string_view id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

QMenu* ApplicationMenus::menu(MenuPlace place) const { return menus_.at(place); }

}  // namespace sorvik
