#pragma once
// Looks at a laid-out widget tree as a reader of the screen does: every text
// shown must be whole. A label's one line must fit its width (a label that
// elides shows the shorter text, and so fits); a wrapped label must be as tall
// as its lines; a button, a check box or an edit field must have at least
// the room it asks for (a glass button, the room of its label); and nothing may lie partly outside what its parents
// show (a scroll area's viewport counts as showing what the user can scroll
// to). Returns one line per cut, naming the widget by its class, its text
// and the path of its parents, so that a failure says where to look.

#include "VornKit/Design/VornGlassButton.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace sorvik::testing {

inline QString describeShown(const QWidget& widget, const QString& text) {
  QString line = QString::fromLatin1(widget.metaObject()->className());
  if (!widget.objectName().isEmpty()) {
    line += QStringLiteral(" #") + widget.objectName();
  }
  line += QStringLiteral(" \"") + text + QStringLiteral("\" ") + QString::number(widget.width()) +
          QLatin1Char('x') + QString::number(widget.height());
  QStringList path;
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    path.prepend(QString::fromLatin1(parent->metaObject()->className()) +
                 (parent->objectName().isEmpty() ? QString() : QStringLiteral("#") + parent->objectName()));
  }
  return line + QStringLiteral(" in ") + path.join(QLatin1Char('/'));
}

inline QString plainText(const QLabel& label) {
  if (label.textFormat() == Qt::RichText ||
      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()))) {
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
  }
  return label.text();
}

// What of `widget` its ancestors show, in its own coordinates. Inside a
// scroll area the viewport shows what the user can scroll to in a direction
// the area shows a scroll bar for when needed, and so do the viewport's own
// ancestors; without a scroll bar nothing says that there is more.
inline QRect shownPart(const QWidget& widget, const QWidget& root) {
  constexpr int far = 1000000;
  QRect shown = widget.rect();
  bool verticalFree = false;
  bool horizontalFree = false;
  const QWidget* child = &widget;
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr && child != &root;
       child = parent, parent = parent->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        area != nullptr && area->viewport() == parent) {
      verticalFree = verticalFree || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
      horizontalFree = horizontalFree || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    }
    QRect room = parent->rect();
    if (verticalFree) {
      room.setTop(-far);
      room.setBottom(far);
    }
    if (horizontalFree) {
      room.setLeft(-far);
      room.setRight(far);
    }
    const QPoint offset = widget.mapTo(parent, QPoint(0, 0));
    shown &= room.translated(-offset);
  }
  return shown;
}

// The cuts of the texts shown below `root` (root included).
inline QStringList cutTexts(QWidget& root) {
  QStringList cuts;
  const auto visit = [&](auto& self, QWidget& widget) -> void {
    if (&widget != &root && (!widget.isVisibleTo(&root) || widget.isWindow())) {
      return;
    }
    // Laid out to no room at all (an item of a row that gave way
    // altogether), it shows nothing, so nothing of it is cut.
    if (&widget != &root && widget.rect().isEmpty()) {
      return;
    }
    QString text;
    QString why;
    if (auto* label = qobject_cast<QLabel*>(&widget); label != nullptr && label->pixmap().isNull()) {
      text = plainText(*label).trimmed();
      const QRect room = label->contentsRect();
      if (text.isEmpty()) {
      } else if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height() + 1) {
          why = QStringLiteral("wrapped lines taller than the label");
        }
      } else {
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
          widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        if (widest > room.width() + 1) {
          why = QStringLiteral("one line wider than the label");
        }
      }
    } else if (auto* glass = qobject_cast<vorn::VornGlassButton*>(&widget)) {
      // A glass button squeezed by its layout draws its label into its
      // padding: the label is whole while it fits the whole width.
      text = glass->label();
      if (!text.isEmpty() &&
          glass->sizeHint().width() - 2 * vorn::VornGlassButton::horizontalPadding > glass->width() + 1) {
        why = QStringLiteral("narrower than its text");
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
      text = button->text();
      if (!text.isEmpty() && button->sizeHint().width() > button->width() + 1 &&
          button->minimumSizeHint().width() > button->width() + 1) {
        why = QStringLiteral("narrower than its text");
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
      text = edit->placeholderText();
      if (edit->minimumSizeHint().width() > edit->width() + 1) {
        why = QStringLiteral("narrower than it needs");
      }
    }
    if (why.isEmpty() && !text.isEmpty() && shownPart(widget, root) != widget.rect()) {
      why = QStringLiteral("partly outside what its parents show");
    }
    if (!why.isEmpty()) {
      cuts << describeShown(widget, text) + QStringLiteral(": ") + why;
    }
    for (QObject* child : widget.children()) {
      if (auto* childWidget = qobject_cast<QWidget*>(child)) {
        self(self, *childWidget);
      }
    }
  };
  visit(visit, root);
  return cuts;
}

}  // namespace sorvik::testing
