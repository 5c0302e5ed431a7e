#pragma once
// Drives a painted list's row menu as a user does, without blocking: the
// context-menu event a right click on the row sends pops the menu up (the
// list never waits in it), and an entry is chosen by its text while the
// menu stays open, so that a test can land a new scan in between.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace sorvik::testing {

// The row menu `view` shows now; null where none is open.
inline QMenu* shownRowMenu(const QAbstractItemView& view) {
  for (QMenu* menu : view.findChildren<QMenu*>(QStringLiteral("rowActionsMenu"))) {
    if (menu->isVisible()) {
      return menu;
    }
  }
  return nullptr;
}

// Right-clicks the row of `index` (the view shown): its menu, or null where
// the row offers none.
inline QMenu* openRowMenu(QAbstractItemView& view, const QModelIndex& index) {
  view.scrollTo(index);
  QCoreApplication::processEvents();
  const QPoint at = view.visualRect(index).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(view.viewport(), &event);
  return shownRowMenu(view);
}

inline QStringList entryTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    texts << action->text();
  }
  return texts;
}

// Chooses the menu's entry `text`; false where it has none.
inline bool chooseEntry(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) {
      action->trigger();
      return true;
    }
  }
  return false;
}

// Opens the menu of row `row` of `view`, lands `reorder` while it is open
// (a scan's result published through the view model, the view refreshed),
// then chooses the entry `entry` and lets the work it queued run. The menu
// stays open over the reorder: the item it names is still listed.
inline void chooseAfterReorder(QAbstractItemView& view, int row, const std::function<void()>& reorder,
                               const QString& entry) {
  // Held weakly: choosing an entry may take its item off the list, and the
  // menu closes (and goes) with it.
  const QPointer<QMenu> menu = openRowMenu(view, view.model()->index(row, 0, view.rootIndex()));
  ASSERT_NE(menu, nullptr) << "no menu on row " << row;
  ASSERT_TRUE(entryTexts(*menu).contains(entry)) << entryTexts(*menu).join(" | ").toStdString();
  reorder();
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(shownRowMenu(view), menu.data()) << "the menu closed though its item is still listed";
  ASSERT_TRUE(chooseEntry(*menu, entry));
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::processEvents();
  }
  if (menu != nullptr) {
    menu->close();
  }
  QCoreApplication::processEvents();
}

}  // namespace sorvik::testing
