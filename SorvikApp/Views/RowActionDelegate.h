#pragma once
// The delegate of a painted list whose rows end in action buttons (preview,
// ignore, reveal, Trash, Uninstall and the like). A view describes its
// buttons once (symbol or labelled plate, tint, tooltip in both languages,
// the id its action is known by) and, per row, where its check box and
// buttons stand; this class hit-tests them, takes a click on the release
// over the very place the press was on, shows each button's tooltip and
// paints the buttons over the row the view paints. GUI thread only.

#include "SorvikApp/Views/SymbolPixmapCache.h"
#include "VornKit/Localization/VornText.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QRectF>
#include <QStyledItemDelegate>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class RowActionDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int noTarget = -1;

  // How a button is drawn: a bare symbol filling its place, or a glass plate
  // with an optional symbol before a label.
  enum class Look { symbol, plate };
  // Its texts and symbol name are views of string literals, kept as long as
  // the delegate.
  struct Button {
    int id = noTarget;
    Look look = Look::symbol;
    std::string_view symbol{};
    QColor tint{};  // the symbol look's
    std::string_view englishLabel{};  // the plate look's
    std::string_view turkishLabel{};
    // Empty: the button has no tooltip of its own (the row's shows, if any).
    std::string_view englishTip{};
    std::string_view turkishTip{};

    Button withoutTip() const {
      Button copy = *this;
      copy.englishTip = copy.turkishTip = {};
      return copy;
    }
    Button withTurkishTip(std::string_view tip) const {
      Button copy = *this;
      copy.turkishTip = tip;
      return copy;
    }
  };
  // The buttons the lists share, with the tooltip most of them show.
  static Button previewButton(int id);
  static Button ignoreButton(int id);
  static Button revealButton(int id);
  static Button trashButton(int id);
  // A place in a row that takes a click: a button or the row's check box.
  struct Target {
    int id = noTarget;
    QRectF rect;        // empty: not in this row
    double margin = 0;  // how far around `rect` a pointer still counts
  };

  // The target under `point` in the row drawn in `rowRect`, or noTarget.
  int targetAt(const QRect& rowRect, const QModelIndex& index, const QPointF& point) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const final;

  // Paints the row's check box in `rect` (for the views' row painting).
  void paintCheckBox(QPainter& painter, const QRectF& rect, bool on) const;

 protected:
  RowActionDelegate(std::vector<Button> buttons, QObject* parent);

  virtual vorn::VornLanguage language() const = 0;
  // The row's targets, in hit-test order; none for a row that takes no
  // click (a header, a row whose item is gone).
  virtual std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const = 0;
  // Everything of the row but its buttons, which are painted over it.
  virtual void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const = 0;
  // Runs the target's action for the row; false when there is none.
  virtual bool trigger(int row, int id) = 0;
  // The tooltip over the row where no button has one of its own.
  virtual QString rowToolTip(const QModelIndex&) const { return {}; }

  // Runs `action` once the event being handled is done: it may reset the
  // list (a selection, an ignore) under the delegate's feet.
  bool runAfterEvent(std::function<void()> action);
  // Adds `id` to the set, or takes it out when it is there.
  template <typename Field>
  static void toggleMember(Field& field, const std::string& id) {
    field.mutate([&](std::set<std::string>& chosen) {
      if (!chosen.erase(id)) {
        chosen.insert(id);
      }
    });
  }

  SymbolPixmapCache& symbols() const { return symbols_; }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  const Button* button(int id) const;
  void paintButton(QPainter& painter, const Button& button, const QRectF& rect) const;

  std::vector<Button> buttons_;
  mutable SymbolPixmapCache symbols_;
  // Where the left button went down: the row and its target.
  QPersistentModelIndex pressedIndex_;
  int pressedTarget_ = noTarget;
};

}  // namespace sorvik
