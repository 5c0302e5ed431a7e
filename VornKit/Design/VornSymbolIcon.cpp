#include "VornKit/Design/VornSymbolIcon.h"

#include "VornKit/Design/Emblems/VornEmblemCanvas.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vorn::VornSymbolIcon {
namespace {

// The drawn forms are designed in a 16 x 16 box; outlines are 1.5 units wide.
constexpr double box = 16;
constexpr double line = 1.5;

QPainterPath stroked(const QPainterPath& path, double width = line) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return stroker.createStroke(path).simplified();
}

// The path helpers are the emblems' own.
using emblem::circle;
using emblem::polyline;

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

QPainterPath checkStroke(double scale = 1, QPointF offset = {}) {
  QPainterPath path = polyline({{4.5, 8.2}, {7, 10.7}, {11.5, 5.5}});
  return QTransform().translate(offset.x(), offset.y()).scale(scale, scale).map(path);
}

QPainterPath exclamation(double cx, double top, double bottom) {
  QPainterPath path = stroked(polyline({{cx, top}, {cx, bottom - 2.2}}), 1.6);
  path.addEllipse(QPointF(cx, bottom), 0.95, 0.95);
  return path;
}

QPainterPath bubble(double x, double y, double w, double h, bool tailLeft) {
  QPainterPath path = roundedRect(x, y, w, h, 2.2);
  QPainterPath tail = tailLeft ? polyline({{x + 1.5, y + h - 1}, {x + 0.5, y + h + 2.2}, {x + 4.2, y + h - 0.2}})
                               : polyline({{x + w - 1.5, y + h - 1}, {x + w - 0.5, y + h + 2.2},
                                           {x + w - 4.2, y + h - 0.2}});
  tail.closeSubpath();
  return path.united(tail);
}

QPainterPath arcPath(double cx, double cy, double r, double startDegrees, double sweepDegrees) {
  QPainterPath path;
  const QRectF rect(cx - r, cy - r, 2 * r, 2 * r);
  path.arcMoveTo(rect, startDegrees);
  path.arcTo(rect, startDegrees, sweepDegrees);
  return path;
}

QPainterPath shape(std::string_view name) {
  if (name == "exclamationmark.triangle.fill") {
    QPainterPath triangle = polyline({{8, 1.2}, {15.2, 14.3}, {0.8, 14.3}});
    triangle.closeSubpath();
    triangle = stroked(triangle, 1.2).united(triangle);
    return triangle.subtracted(exclamation(8, 5.4, 11.8));
  }
  if (name == "checkmark.circle.fill") {
    return circle(8, 8, 7.3).subtracted(stroked(checkStroke(), 1.7));
  }
  if (name == "xmark.circle.fill") {
    QPainterPath cross = polyline({{5.2, 5.2}, {10.8, 10.8}});
    cross.addPath(polyline({{10.8, 5.2}, {5.2, 10.8}}));
    return circle(8, 8, 7.3).subtracted(stroked(cross, 1.7));
  }
  if (name == "checkmark") {
    return stroked(QTransform().translate(-1.5, -0.8).scale(1.2, 1.2).map(checkStroke()), 1.8);
  }
  if (name == "globe") {
    QPainterPath outline = circle(8, 8, 6.6);
    QPainterPath meridian;
    meridian.addEllipse(QPointF(8, 8), 2.8, 6.6);
    outline.addPath(meridian);
    outline.addPath(polyline({{1.4, 8}, {14.6, 8}}));
    outline.addPath(polyline({{2.6, 4.6}, {13.4, 4.6}}));
    outline.addPath(polyline({{2.6, 11.4}, {13.4, 11.4}}));
    return stroked(outline, 1.2);
  }
  if (name == "tag.fill") {
    QPainterPath tag = polyline({{1.5, 2.5}, {8.2, 2.5}, {14.8, 9.1}, {9.1, 14.8}, {1.5, 7.2}});
    tag.closeSubpath();
    return tag.subtracted(circle(5, 6, 1.4));
  }
  if (name == "clock.arrow.circlepath") {
    QPainterPath path = arcPath(8.5, 8, 6, 200, -330);
    path.addPath(polyline({{8.5, 4.6}, {8.5, 8}, {11, 9.6}}));
    QPainterPath result = stroked(path, 1.3);
    QPainterPath head = polyline({{0.6, 6.2}, {4.6, 6.2}, {2.6, 9.4}});
    head.closeSubpath();
    return result.united(head);
  }
  if (name == "doc.text.magnifyingglass") {
    QPainterPath doc = roundedRect(2.5, 1.2, 9, 13, 1.6);
    doc.addPath(polyline({{4.8, 4.6}, {9.2, 4.6}}));
    doc.addPath(polyline({{4.8, 7.2}, {7.4, 7.2}}));
    QPainterPath result = stroked(doc, 1.2);
    QPainterPath lens = circle(11, 10.6, 2.5);
    lens.addPath(polyline({{12.9, 12.5}, {15, 14.6}}));
    return result.united(stroked(lens, 1.4));
  }
  if (name == "arrow.clockwise") {
    QPainterPath result = stroked(arcPath(8, 8.6, 5.6, 120, -300), 1.6);
    QPainterPath head = polyline({{4.4, 0.8}, {9.0, 3.0}, {4.8, 6.0}});
    head.closeSubpath();
    return result.united(head);
  }
  if (name == "doc.on.doc") {
    QPainterPath back = roundedRect(5.2, 1.2, 9, 10.5, 1.6);
    QPainterPath front = roundedRect(1.8, 4.4, 9, 10.5, 1.6);
    return stroked(back, 1.2).subtracted(front).united(stroked(front, 1.2));
  }
  if (name == "folder") {
    QPainterPath folder = polyline({{1.2, 3}, {6, 3}, {7.6, 4.8}, {14.8, 4.8}, {14.8, 13.4}, {1.2, 13.4}});
    folder.closeSubpath();
    folder.addPath(polyline({{1.2, 6.8}, {14.8, 6.8}}));
    return stroked(folder, 1.2);
  }
  if (name == "trash") {
    QPainterPath bin = polyline({{3.4, 4.6}, {4.4, 14.6}, {11.6, 14.6}, {12.6, 4.6}});
    bin.addPath(polyline({{1.8, 3.6}, {14.2, 3.6}}));
    bin.addPath(polyline({{6, 3.4}, {6, 1.6}, {10, 1.6}, {10, 3.4}}));
    bin.addPath(polyline({{6.6, 6.6}, {6.8, 12.4}}));
    bin.addPath(polyline({{9.4, 6.6}, {9.2, 12.4}}));
    return stroked(bin, 1.2);
  }
  if (name == "bubble.left.and.exclamationmark.bubble.right") {
    QPainterPath left = bubble(0.8, 1.2, 8.8, 6.4, true);
    QPainterPath right = bubble(5.6, 6.6, 9.6, 6.6, false);
    QPainterPath result = stroked(left, 1.1).subtracted(right).united(right);
    return result.subtracted(exclamation(10.4, 7.9, 11.1));
  }
  if (name == "bubble.left.and.bubble.right.fill") {
    QPainterPath left = bubble(0.8, 1.2, 8.8, 6.4, true);
    QPainterPath right = bubble(5.6, 6.6, 9.6, 6.6, false);
    return left.subtracted(stroked(right, 2.2)).united(right);
  }
  if (name == "ladybug.fill") {
    QPainterPath body;
    body.addEllipse(QPointF(8, 9.4), 5.6, 5.6);
    body = body.united(circle(8, 3.2, 2.2));
    return body.subtracted(stroked(polyline({{8, 4.6}, {8, 15}}), 1)).subtracted(circle(5.6, 9, 1)).subtracted(
        circle(10.4, 11.4, 1));
  }
  if (name == "sparkles") {
    auto star = [](double cx, double cy, double r) {
      QPainterPath path = polyline({{cx, cy - r}, {cx + r * 0.26, cy - r * 0.26}, {cx + r, cy},
                                    {cx + r * 0.26, cy + r * 0.26}, {cx, cy + r}, {cx - r * 0.26, cy + r * 0.26},
                                    {cx - r, cy}, {cx - r * 0.26, cy - r * 0.26}});
      path.closeSubpath();
      return path;
    };
    return star(6.4, 9.4, 5.8).united(star(12.6, 3.6, 2.8));
  }
  if (name == "lightbulb.fill") {
    QPainterPath bulb = circle(8, 6.4, 5);
    bulb = bulb.united(roundedRect(5.4, 9.2, 5.2, 3.2, 0.8));
    bulb.addPath(roundedRect(6, 13.2, 4, 1.8, 0.9));
    return bulb;
  }
  if (name == "magnifyingglass" || name == "magnifyingglass.circle") {
    QPainterPath lens = circle(6.6, 6.6, 4.4);
    lens.addPath(polyline({{9.8, 9.8}, {14, 14}}));
    if (name == "magnifyingglass") {
      return stroked(lens, 1.6);
    }
    QPainterPath small = QTransform().translate(3.4, 3.4).scale(0.6, 0.6).map(lens);
    return circle(8, 8, 7.3).subtracted(stroked(small, 1.4));
  }
  if (name == "chevron.down" || name == "chevron.right") {
    const QPainterPath chevron = name == "chevron.down" ? polyline({{3.5, 5.8}, {8, 10.4}, {12.5, 5.8}})
                                                         : polyline({{5.8, 3.5}, {10.4, 8}, {5.8, 12.5}});
    return stroked(chevron, 2);
  }
  if (name == "chevron.down.circle" || name == "chevron.right.circle") {
    const QPainterPath chevron = name == "chevron.down.circle" ? polyline({{5.2, 6.8}, {8, 9.6}, {10.8, 6.8}})
                                                                : polyline({{6.8, 5.2}, {9.6, 8}, {6.8, 10.8}});
    QPainterPath ring = stroked(circle(8, 8, 6.6), 1.3);
    return ring.united(stroked(chevron, 1.5));
  }
  if (name == "folder.fill" || name == "folder.badge.questionmark") {
    QPainterPath folder = polyline({{1.2, 3}, {6, 3}, {7.6, 4.8}, {14.8, 4.8}, {14.8, 13.4}, {1.2, 13.4}});
    folder.closeSubpath();
    if (name == "folder.fill") {
      return folder;
    }
    QPainterPath mark = arcPath(8, 8.1, 1.7, 160, -230);
    mark.addPath(polyline({{8, 9.8}, {8, 10.6}}));
    QPainterPath result = stroked(folder, 1.2).united(stroked(mark, 1.2));
    result.addEllipse(QPointF(8, 12), 0.7, 0.7);
    return result;
  }
  if (name == "doc.fill" || name == "doc.on.doc.fill") {
    if (name == "doc.fill") {
      QPainterPath doc = polyline({{3, 1.2}, {9.6, 1.2}, {13, 4.6}, {13, 14.8}, {3, 14.8}});
      doc.closeSubpath();
      return doc.subtracted(stroked(polyline({{9.4, 1.4}, {9.4, 4.8}, {12.8, 4.8}}), 1));
    }
    QPainterPath back = roundedRect(5.2, 1.2, 9, 10.5, 1.6);
    QPainterPath front = roundedRect(1.8, 4.4, 9, 10.5, 1.6);
    return back.subtracted(stroked(front, 2.2)).united(front);
  }
  if (name == "eye") {
    QPainterPath lid;
    lid.moveTo(1, 8);
    lid.quadTo(8, 0.5, 15, 8);
    lid.quadTo(8, 15.5, 1, 8);
    QPainterPath result = stroked(lid, 1.2);
    return result.united(circle(8, 8, 2.4));
  }
  if (name == "checkmark.shield") {
    QPainterPath shield;
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.2);
    shield.quadTo(14, 11.5, 8, 15);
    shield.quadTo(2, 11.5, 2, 3.2);
    shield.closeSubpath();
    return stroked(shield, 1.2).united(stroked(QTransform().translate(1.2, 0.6).scale(0.85, 0.85).map(checkStroke()), 1.4));
  }
  if (name == "checkmark.seal.fill") {
    QPainterPath seal;
    for (int point = 0; point < 24; ++point) {
      const double angle = point * std::numbers::pi / 12;
      const double radius = point % 2 == 0 ? 7.4 : 6.2;
      const QPointF at(8 + radius * std::cos(angle), 8 + radius * std::sin(angle));
      point == 0 ? seal.moveTo(at) : seal.lineTo(at);
    }
    seal.closeSubpath();
    return seal.subtracted(stroked(checkStroke(), 1.7));
  }
  if (name == "photo" || name == "photo.on.rectangle.angled") {
    QPainterPath frame = roundedRect(1.2, 3, 13.6, 10, 1.6);
    QPainterPath scene = polyline({{2.4, 12}, {6.4, 7.4}, {9, 10}, {10.8, 8.4}, {13.6, 11.4}});
    QPainterPath result = stroked(frame, 1.2).united(stroked(scene, 1.2));
    result = result.united(circle(10.6, 5.8, 1.1));
    if (name == "photo.on.rectangle.angled") {
      QPainterPath back = QTransform().translate(8, 8).rotate(-12).translate(-8, -8).map(roundedRect(2.4, 1.4, 12, 9, 1.6));
      result = result.united(stroked(back, 1).subtracted(roundedRect(1.2, 3, 13.6, 10, 1.6)));
    }
    return result;
  }
  if (name == "circle") {
    return stroked(circle(8, 8, 6.6), 1.4);
  }
  if (name == "trash.fill") {
    QPainterPath bin = polyline({{3.4, 4.6}, {4.4, 14.6}, {11.6, 14.6}, {12.6, 4.6}});
    bin.closeSubpath();
    bin = bin.subtracted(stroked(polyline({{6.6, 6.6}, {6.8, 12.4}}), 1)).subtracted(
        stroked(polyline({{9.4, 6.6}, {9.2, 12.4}}), 1));
    QPainterPath lid = polyline({{1.8, 3.4}, {14.2, 3.4}});
    lid.addPath(polyline({{6, 3.2}, {6, 1.6}, {10, 1.6}, {10, 3.2}}));
    return bin.united(stroked(lid, 1.3));
  }
  if (name == "arrow.right") {
    QPainterPath arrow = polyline({{1.8, 8}, {13.6, 8}});
    arrow.addPath(polyline({{9, 3.4}, {13.6, 8}, {9, 12.6}}));
    return stroked(arrow, 1.6);
  }
  if (name == "arrow.turn.down.right") {
    QPainterPath arrow = polyline({{3, 2}, {3, 10}, {13.4, 10}});
    arrow.addPath(polyline({{9.6, 6.2}, {13.4, 10}, {9.6, 13.8}}));
    return stroked(arrow, 1.6);
  }
  if (name == "list.bullet.indent") {
    QPainterPath lines = polyline({{1.5, 3}, {14.5, 3}});
    lines.addPath(polyline({{6, 8}, {14.5, 8}}));
    lines.addPath(polyline({{6, 13}, {14.5, 13}}));
    QPainterPath result = stroked(lines, 1.5);
    result.addEllipse(QPointF(2.6, 8), 1.2, 1.2);
    result.addEllipse(QPointF(2.6, 13), 1.2, 1.2);
    return result;
  }
  if (name == "rectangle.stack") {
    QPainterPath front = roundedRect(1.5, 6, 13, 8.6, 1.6);
    QPainterPath back = polyline({{3, 3.6}, {13, 3.6}});
    back.addPath(polyline({{4.6, 1.4}, {11.4, 1.4}}));
    return stroked(front, 1.2).united(stroked(back, 1.2));
  }
  return {};
}

struct Entry {
  std::string_view symbol;
  std::string_view theme;
};

// Symbolic icons named as the freedesktop icon-naming rules and Adwaita name them.
constexpr std::array<Entry, 38> entries{{
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"xmark.circle.fill", "window-close-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"globe", "preferences-desktop-locale-symbolic"},
    {"tag.fill", "tag-symbolic"},
    {"clock.arrow.circlepath", "document-open-recent-symbolic"},
    {"doc.text.magnifyingglass", "system-search-symbolic"},
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"folder", "folder-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"bubble.left.and.exclamationmark.bubble.right", "dialog-information-symbolic"},
    {"bubble.left.and.bubble.right.fill", "user-available-symbolic"},
    {"ladybug.fill", "bug-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"lightbulb.fill", "dialog-information-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"magnifyingglass.circle", "system-search-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"chevron.right", "pan-end-symbolic"},
    {"chevron.down.circle", "pan-down-symbolic"},
    {"chevron.right.circle", "pan-end-symbolic"},
    {"folder.fill", "folder-symbolic"},
    {"folder.badge.questionmark", "folder-saved-search-symbolic"},
    {"doc.fill", "text-x-generic-symbolic"},
    {"doc.on.doc.fill", "edit-copy-symbolic"},
    {"eye", "view-reveal-symbolic"},
    {"checkmark.shield", "security-high-symbolic"},
    {"checkmark.seal.fill", "emblem-default-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"photo.on.rectangle.angled", "image-x-generic-symbolic"},
    {"circle", "radio-symbolic"},
    {"trash.fill", "user-trash-symbolic"},
    {"arrow.right", "go-next-symbolic"},
    {"arrow.turn.down.right", "go-next-symbolic"},
    {"list.bullet.indent", "format-indent-more-symbolic"},
    {"rectangle.stack", "view-paged-symbolic"},
}};

const Entry* find(std::string_view symbol) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return entry.symbol == symbol; });
  return found == entries.end() ? nullptr : &*found;
}

}  // namespace

const std::vector<std::string_view>& allSymbols() {
  static const std::vector<std::string_view> symbols = [] {
    std::vector<std::string_view> list;
    for (const Entry& entry : entries) {
      list.push_back(entry.symbol);
    }
    return list;
  }();
  return symbols;
}

bool contains(std::string_view symbolName) { return find(symbolName) != nullptr; }

std::optional<std::string_view> themeName(std::string_view symbolName) {
  if (const Entry* entry = find(symbolName)) {
    return entry->theme;
  }
  return std::nullopt;
}

void drawFallback(QPainter& painter, const QRectF& square, std::string_view symbolName, const QColor& tint) {
  const QPainterPath path = shape(symbolName);
  if (path.isEmpty()) {
    return;
  }
  const double scale = std::min(square.width(), square.height()) / box;
  const QTransform transform = QTransform()
                                   .translate(square.center().x() - box * scale / 2,
                                              square.center().y() - box * scale / 2)
                                   .scale(scale, scale);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawPath(transform.map(path));
  painter.restore();
}

QPixmap pixmap(std::string_view symbolName, int side, const QColor& tint, qreal devicePixelRatio) {
  const Entry* entry = find(symbolName);
  if (entry == nullptr || side <= 0) {
    return {};
  }
  const int pixels = static_cast<int>(std::ceil(side * devicePixelRatio));
  QPixmap result(pixels, pixels);
  result.setDevicePixelRatio(devicePixelRatio);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  const QIcon themed = QIcon::fromTheme(QString::fromUtf8(entry->theme.data(), static_cast<qsizetype>(entry->theme.size())));
  if (!themed.isNull()) {
    // A symbolic icon is one shape: keep its coverage, paint it in the tint.
    painter.drawPixmap(QRect(0, 0, side, side), themed.pixmap(QSize(side, side), devicePixelRatio));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(0, 0, side, side), tint);
  } else {
    drawFallback(painter, QRectF(0, 0, side, side), symbolName, tint);
  }
  return result;
}

QIcon icon(std::string_view symbolName, const QColor& tint, int side) {
  QIcon result;
  for (const int size : {side, side * 2}) {
    const QPixmap image = pixmap(symbolName, size, tint);
    if (!image.isNull()) {
      result.addPixmap(image);
    }
  }
  return result;
}

}  // namespace vorn::VornSymbolIcon
