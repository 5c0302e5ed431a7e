#pragma once
// The brand mark: the emblem of a suite application, or the suite's own mark
// (three faceted pieces shaded like brushed metal with a diagonal sheen),
// drawn into a size x size square with a transparent background.
//
// The application emblems and the identity catalogue that resolves them live
// beside this file in their own units; until an identity resolves to an
// emblem, every style draws the suite mark, which is also what the
// `currentApp` style shows for an application the catalogue does not know.

#include <QPointF>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QPainter;

namespace vorn {

struct VornBrandMarkStyle {
  enum class Kind { app, currentApp, velmoraSuite };
  Kind kind = Kind::velmoraSuite;
  // The identity's name for `app`.
  std::string identity;

  static VornBrandMarkStyle app(std::string identity) { return {Kind::app, std::move(identity)}; }
  static VornBrandMarkStyle currentApp() { return {Kind::currentApp, {}}; }
  static VornBrandMarkStyle velmoraSuite() { return {Kind::velmoraSuite, {}}; }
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
  // Whether the suite mark is what this mark draws.
  bool drawsSuiteMark() const;

  // Paints the suite mark into a w x h canvas at the painter's origin.
  static void paintSuiteMark(QPainter& painter, double width, double height);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double size_;
  VornBrandMarkStyle style_;
};

}  // namespace vorn
