#pragma once
// The brand mark: the emblem of a suite application, or the suite's own mark
// (three faceted pieces shaded like brushed metal with a diagonal sheen),
// drawn into a size x size square with a transparent background.
//
// `app` shows that identity's emblem through a VornAppEmblem of the mark's
// size, in its own colours. `currentApp` asks the identity catalogue for the
// running application when the mark is made: its emblem when the catalogue
// knows it, else the suite mark. `velmoraSuite` always draws the suite mark.

#include "VornKit/Design/Emblems/VornAppIdentity.h"

#include <QPointF>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace vorn {

class VornAppEmblem;

struct VornBrandMarkStyle {
  enum class Kind { app, currentApp, velmoraSuite };
  Kind kind = Kind::velmoraSuite;
  // The identity shown by `app`; unused by the other kinds.
  VornAppIdentity identity = VornAppIdentity::sorvik;

  static VornBrandMarkStyle app(VornAppIdentity identity) { return {Kind::app, identity}; }
  static VornBrandMarkStyle currentApp() { return {Kind::currentApp}; }
  static VornBrandMarkStyle velmoraSuite() { return {Kind::velmoraSuite}; }

  friend bool operator==(const VornBrandMarkStyle& left, const VornBrandMarkStyle& right) {
    return left.kind == right.kind && (left.kind != Kind::app || left.identity == right.identity);
  }
};

// The suite mark's outline in a 64 x 64 box, y downward.
namespace VornBrandMarkGeometry {
inline constexpr double viewBoxSize = 64;
using Piece = std::array<QPointF, 8>;
const Piece& topRightPiece();
const Piece& leftPiece();
const Piece& bottomRightPiece();
// The three pieces in that order; made once, shared afterwards.
const std::vector<Piece>& allPieces();
}  // namespace VornBrandMarkGeometry

class VornBrandMark : public QWidget {
  Q_OBJECT

 public:
  VornBrandMark(double size, VornBrandMarkStyle style, QWidget* parent = nullptr);

  double markSize() const { return size_; }
  const VornBrandMarkStyle& style() const { return style_; }
  // The application whose emblem this mark shows; nothing when it draws the
  // suite mark.
  std::optional<VornAppIdentity> shownIdentity() const { return shown_; }
  bool drawsSuiteMark() const { return !shown_; }
  // The emblem view that fills the mark, or null for the suite mark.
  VornAppEmblem* emblem() const { return emblem_; }

  // Paints the suite mark into a w x h canvas at the painter's origin.
  static void paintSuiteMark(QPainter& painter, double width, double height);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double size_;
  VornBrandMarkStyle style_;
  std::optional<VornAppIdentity> shown_;
  VornAppEmblem* emblem_ = nullptr;
};

}  // namespace vorn
