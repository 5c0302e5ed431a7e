#pragma once
// What assistive technology reads of a list painted by a RowActionDelegate:
// the list (role List) has one child per row (role ListItem, named by the
// row's accessible text), and each row one child per control it shows (a
// push button or a check box, with its name in the interface language, its
// state: focused, checked, disabled, and its action, press or toggle, which
// works the control as a click does). The interfaces are made when asked
// for, kept while the rows stand, and dropped when the model changes. GUI
// thread only.

#include <QModelIndex>

class QAbstractItemView;

namespace sorvik::rowAccessibility {

// Installs, once, the factory that gives each item view whose delegate is a
// RowActionDelegate this interface.
void installFactory();
// Gives `view`, whose delegate was just put on it, this interface (also
// where one of Qt's own was made for it before).
void adopt(QAbstractItemView& view);

// Tells assistive technology that the row's control `id` (or, for
// RowActionDelegate::noTarget, the row) has the keyboard focus.
void announceFocus(QAbstractItemView& view, const QModelIndex& index, int id);

}  // namespace sorvik::rowAccessibility
