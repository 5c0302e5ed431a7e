#pragma once
// The check that no view draws text in points: the widgets of a window that
// draw text in a font sized in points, or that were given a font in points
// (a point is 1/72 inch at the screen's DPI, so 13 points draw 17 pixels at
// 96 dpi and every padding looks cramped). Popups (menus, a drop-down's
// list) are the platform's and not looked at. Shared by the kit's and the
// application's view tests.

#include "VornKit/Design/VornLanguagePicker.h"
#include "VornKit/Design/VornVersionBadge.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace vorn::uitest {

// Whether `widget` draws text in its font (a symbol-only tool button of Qt's
// and a button that only hosts another widget draw none).
inline bool drawsText(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return !label->text().isEmpty();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return !button->text().isEmpty() || qobject_cast<const VornLanguageMenuButton*>(&widget) != nullptr;
  }
  return qobject_cast<const QLineEdit*>(&widget) != nullptr || qobject_cast<const QComboBox*>(&widget) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(&widget) != nullptr ||
         qobject_cast<const QTextEdit*>(&widget) != nullptr ||
         qobject_cast<const VornVersionBadge*>(&widget) != nullptr;
}

// One line per widget of `root`'s window that draws text in points, naming
// its class, its text and its size.
inline std::vector<std::string> pointSizedWidgets(QWidget& root) {
  std::vector<QWidget*> widgets{&root};
  for (QWidget* child : root.findChildren<QWidget*>()) {
    if (child->window() == root.window()) {
      widgets.push_back(child);
    }
  }
  std::vector<std::string> found;
  for (const QWidget* widget : widgets) {
    if ((widget->testAttribute(Qt::WA_SetFont) || drawsText(*widget)) && widget->font().pixelSize() <= 0) {
      QString text;
      if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
      } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
      }
      found.push_back(std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\" (" +
                      widget->objectName().toStdString() + ") at " + std::to_string(widget->font().pointSizeF()) +
                      " pt");
    }
  }
  return found;
}

}  // namespace vorn::uitest
