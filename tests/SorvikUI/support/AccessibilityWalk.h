#pragma once
// Walks a widget tree as a keyboard and screen-reader user meets it: every
// interactive control shown (buttons, check boxes, line edits, combo boxes,
// spin boxes, item views, sliders, editable text) must carry a name that
// assistive technology reads (its accessible name, or what Qt derives from
// its text or buddy label), and must be reachable with Tab while it is
// enabled. A list whose rows are painted by a delegate of its own must
// have the one row delegate (RowActionDelegate) on it, so that its rows'
// controls are reached by the keys, and every control of its rows must
// have a name and an action. Returns one line per gap, naming the control
// by its class, its object name and its text, and the path of its parents,
// so that a failure says where to look.

#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QItemDelegate>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace sorvik::testing {

// Controls a user acts on. A scroll bar and a header belong to their view
// (the view scrolls and sorts with the keys); the editor inside a combo or
// spin box is part of its box.
inline bool isInteractiveControl(const QWidget& widget) {
  if (qobject_cast<const QScrollBar*>(&widget) != nullptr || qobject_cast<const QHeaderView*>(&widget) != nullptr) {
    return false;
  }
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    if (qobject_cast<const QComboBox*>(parent) != nullptr || qobject_cast<const QAbstractSpinBox*>(parent) != nullptr) {
      return false;
    }
  }
  if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) {
    return !text->isReadOnly() || (text->textInteractionFlags() & Qt::TextSelectableByKeyboard) != 0;
  }
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
    return !plain->isReadOnly();
  }
  return qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
         qobject_cast<const QLineEdit*>(&widget) != nullptr || qobject_cast<const QComboBox*>(&widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
         qobject_cast<const QAbstractItemView*>(&widget) != nullptr ||
         qobject_cast<const QAbstractSlider*>(&widget) != nullptr;
}

// The name a screen reader announces for the widget.
inline QString announcedName(QWidget& widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
  return face != nullptr ? face->text(QAccessible::Name).trimmed() : widget.accessibleName().trimmed();
}

inline QString describeControl(const QWidget& widget) {
  QString line = QString::fromLatin1(widget.metaObject()->className());
  if (!widget.objectName().isEmpty()) {
    line += QStringLiteral(" #") + widget.objectName();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->toolTip().isEmpty()) {
    line += QStringLiteral(" tip \"") + button->toolTip() + QLatin1Char('"');
  }
  QStringList path;
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    path.prepend(QString::fromLatin1(parent->metaObject()->className()) +
                 (parent->objectName().isEmpty() ? QString() : QStringLiteral("#") + parent->objectName()));
  }
  return line + QStringLiteral(" in ") + path.join(QLatin1Char('/'));
}

struct AccessibilityGaps {
  int controls = 0;  // how many controls the walk checked
  QStringList unnamed;
  QStringList untabbable;
  QStringList paintedWithoutKeys;  // painted rows without the row delegate
  QStringList unnamedRowControls;
  bool empty() const {
    return unnamed.isEmpty() && untabbable.isEmpty() && paintedWithoutKeys.isEmpty() && unnamedRowControls.isEmpty();
  }
  QString report() const {
    QString text;
    for (const QString& line : unnamed) {
      text += QStringLiteral("  no accessible name: ") + line + QLatin1Char('\n');
    }
    for (const QString& line : untabbable) {
      text += QStringLiteral("  not reachable by Tab: ") + line + QLatin1Char('\n');
    }
    for (const QString& line : paintedWithoutKeys) {
      text += QStringLiteral("  painted rows without the row delegate: ") + line + QLatin1Char('\n');
    }
    for (const QString& line : unnamedRowControls) {
      text += QStringLiteral("  row control without a name or an action: ") + line + QLatin1Char('\n');
    }
    return text;
  }
};

// A list whose delegate paints rows of its own: it must be the row
// delegate, on this list, and name every control of its first rows.
inline void checkPaintedRows(QAbstractItemView& view, AccessibilityGaps& gaps) {
  const QAbstractItemDelegate* delegate = view.itemDelegate();
  if (delegate == nullptr || delegate->metaObject() == &QStyledItemDelegate::staticMetaObject ||
      delegate->metaObject() == &QItemDelegate::staticMetaObject) {
    return;
  }
  const auto* rows = qobject_cast<const RowActionDelegate*>(delegate);
  if (rows == nullptr || rows->view() != &view) {
    gaps.paintedWithoutKeys << describeControl(view) + QStringLiteral(" (") +
                                   QString::fromLatin1(delegate->metaObject()->className()) + QLatin1Char(')');
    return;
  }
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
  for (int row = 0; list != nullptr && row < std::min(list->childCount(), 40); ++row) {
    QAccessibleInterface* item = list->child(row);
    for (int at = 0; item != nullptr && at < item->childCount(); ++at) {
      QAccessibleInterface* control = item->child(at);
      const bool named = control != nullptr && !control->text(QAccessible::Name).trimmed().isEmpty();
      const bool acts = control != nullptr && control->actionInterface() != nullptr &&
                        !control->actionInterface()->actionNames().isEmpty();
      if (!named || !acts) {
        gaps.unnamedRowControls << describeControl(view) + QStringLiteral(", row %1 \"%2\", control %3")
                                                               .arg(row)
                                                               .arg(item->text(QAccessible::Name))
                                                               .arg(at);
      }
    }
  }
}

// The gaps of the controls shown below `root` (root included), leaving out
// the subtrees of `skip` (e.g. a panel walked on its own).
inline AccessibilityGaps accessibilityGaps(QWidget& root, const QWidget* skip = nullptr) {
  AccessibilityGaps gaps;
  const auto visit = [&](auto& self, QWidget& widget) -> void {
    if (&widget == skip || (widget.isWindow() && &widget != &root)) {
      return;  // a dialog or popup of its own: walked when it is shown
    }
    if (&widget != &root && !widget.isVisibleTo(&root)) {
      // A list hidden while it is empty (a queue, a report not yet made)
      // still takes its rows' keys from the row delegate once it shows.
      for (QAbstractItemView* view : widget.findChildren<QAbstractItemView*>()) {
        checkPaintedRows(*view, gaps);
      }
      if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
        checkPaintedRows(*view, gaps);
      }
      return;
    }
    if (isInteractiveControl(widget)) {
      ++gaps.controls;
      if (announcedName(widget).isEmpty()) {
        gaps.unnamed << describeControl(widget);
      }
      const QWidget& focusTaker = widget.focusProxy() != nullptr ? *widget.focusProxy() : widget;
      if (widget.isEnabled() && (focusTaker.focusPolicy() & Qt::TabFocus) != Qt::TabFocus) {
        gaps.untabbable << describeControl(widget);
      }
      if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
        checkPaintedRows(*view, gaps);
      }
    }
    for (QObject* child : widget.children()) {
      if (auto* childWidget = qobject_cast<QWidget*>(child)) {
        self(self, *childWidget);
      }
    }
  };
  visit(visit, root);
  return gaps;
}

}  // namespace sorvik::testing
