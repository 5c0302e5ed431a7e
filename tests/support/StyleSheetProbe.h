#pragma once
// Which widgets of a view go through Qt's style-sheet style (a style sheet
// on them or on a widget above them). Setting one restyles the widget and
// everything below it, which made a panel's build the longest event of a
// module switch; the views paint their shapes and keep their colours in
// palettes instead.

#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <cstring>

namespace sorvik::testing {

inline QStringList styledBySheet(const QWidget& root) {
  QStringList styled;
  QList<const QWidget*> widgets{&root};
  for (const QWidget* child : root.findChildren<QWidget*>()) {
    widgets << child;
  }
  for (const QWidget* widget : widgets) {
    if (std::strcmp(widget->style()->metaObject()->className(), "QStyleSheetStyle") == 0) {
      styled << QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                            widget->objectName());
    }
  }
  return styled;
}

}  // namespace sorvik::testing
