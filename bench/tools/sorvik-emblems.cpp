// sorvik-emblems OUT.png | --app-icons FOLDER: the emblem contact sheet and
// the application's icons (see the description below).

#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/Emblems/VornAppIcon.h"
#include "VornKit/Design/Emblems/VornAppIdentity.h"
#include "VornKit/Design/Emblems/VornEmblemCanvas.h"
#include "VornKit/Design/Emblems/VornEmblemRenderer.h"
#include "VornKit/Design/VornQtColor.h"
#include "ToolArguments.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vorn;

// Draws emblems into images in memory and saves them as PNG files, in one of two modes chosen in
// main. The contact sheet is one image holding two stacked panels; drawPanel fills each from the
// same grid constants, taking its emblems from the kit's glass renderer or from flatLightEmblem.
// The icon mode skips the grid and saves one image per freedesktop size. Both modes share the
// palette constant and return the exit status. The Qt application object has to exist before
// either runs, since text drawing needs its fonts.
const sorvik::tools::ToolSyntax syntax{
    .name = "sorvik-emblems",
    .usage = "OUT.png\n--app-icons FOLDER",
    .description =
        "The first form writes a contact sheet of all 75 suite emblems at 64 pixels, in declaration order,\n"
        "15 to a row, each with its name: on top in white glass over the deep emerald ground (as the kit's\n"
        "views show them), below in flat light (deep emerald primary, its accent) on a light ground, where\n"
        "knock-outs are painted in light grey instead of erased.\n"
        "\n"
        "The second form writes this application's icon at the freedesktop sizes as\n"
        "FOLDER/hicolor/<size>x<size>/apps/sorvik.png, the files stored under SorvikApp/Resources/icons.\n"
        "\n"
        "No display is needed: the tool renders offscreen. Exits 1 when a file cannot be written, 2 on a\n"
        "usage error.\n",
    .options = {{"--app-icons", sorvik::tools::ToolValue::text}},
    .maximumOperands = 1,
};

// The grid is in pixels. A 92 pixel cell leaves 14 on either side of a 64 pixel emblem, and 26
// below it for the name after a 2 pixel gap. Changing one of these sizes means checking the
// others.
constexpr int emblemSize = 64;
constexpr int columns = 15;
constexpr int cellWidth = 92;
constexpr int cellHeight = 92;
constexpr int padding = 12;
constexpr int titleHeight = 28;
// Used for the glass ground, the flat tone and the application icons alike, so a change here
// recolours all three.
constexpr VornProductPalette palette = VornProductPalette::deepEmerald;

QImage flatLightEmblem(VornAppIdentity identity, const VornEmblemTone& tone) {
  QImage image(emblemSize, emblemSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels. Clearing it to transparent also lets the panel's ground
  // show around the emblem.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Maps the emblem's design coordinates onto the image, so the renderer needs no pixel size.
  painter.setTransform(VornEmblemCanvas::designTransform(emblemSize));
  VornEmblemRenderer::drawFlatEmblem(identity, painter, tone);
  return image;
}

// One panel: a title, then the 75 emblems with their names.
void drawPanel(QPainter& painter, int top, const QString& title, bool whiteGlass) {
  // Division rounded up, so a partly filled last row still gets its space: 75 emblems give 89 / 15
  // = 5 rows, and 76 would give 6.
  const int rows = static_cast<int>((vornAppIdentityCount + columns - 1) / columns);
  const QRect area(0, top, columns * cellWidth + 2 * padding, titleHeight + rows * cellHeight + 2 * padding);
  if (whiteGlass) {
    const VornGroundStops stops = groundStops(palette);
    // Running from corner to corner makes the gradient diagonal, with the middle colour halfway.
    QLinearGradient ground(area.topLeft(), area.bottomRight());
    ground.setColorAt(0, qColor(stops.topLeft));
    ground.setColorAt(0.5, qColor(stops.middle));
    ground.setColorAt(1, qColor(stops.bottomRight));
    painter.fillRect(area, ground);
  } else {
    painter.fillRect(area, QColor(0xFA, 0xFB, 0xFD));
  }
  const QColor text = whiteGlass ? qColor(VornGlassTokens::textSecondary) : QColor(0x30, 0x36, 0x40);
  const auto stops = groundStops(palette);
  const VornEmblemTone flat = VornEmblemTone::flatLight(qColor(stops.topLeft), qColor(accentColor(palette)));

  QFont titleFont = painter.font();
  // Pixel sizes, unlike point sizes, do not vary with the screen's resolution, so the names keep
  // fitting their cells.
  titleFont.setPixelSize(14);
  titleFont.setBold(true);
  QFont nameFont = painter.font();
  nameFont.setPixelSize(11);
  painter.setPen(text);
  painter.setFont(titleFont);
  painter.drawText(QRect(padding, top + padding, area.width() - 2 * padding, titleHeight),
                   Qt::AlignLeft | Qt::AlignTop, title);
  painter.setFont(nameFont);
  for (const VornAppIdentity identity : allAppIdentities()) {
    // The position alone fixes the cell: index 16 falls in column 1, row 1, so x = 12 + 92 = 104
    // and y = top + 12 + 28 + 92 = top + 132.
    const int index = static_cast<int>(position(identity));
    const int x = padding + (index % columns) * cellWidth;
    const int y = top + padding + titleHeight + (index / columns) * cellHeight;
    const QImage emblem = whiteGlass ? VornEmblemRenderer::bitmap(identity, emblemSize) : flatLightEmblem(identity, flat);
    painter.drawImage(QPoint(x + (cellWidth - emblemSize) / 2, y), emblem);
    // The name gets the full cell width, wider than the emblem, and is centred beneath it. Its
    // length is passed along, so the text need not end in a null.
    painter.drawText(QRect(x, y + emblemSize + 2, cellWidth, cellHeight - emblemSize - 2),
                     Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(rawValue(identity).data(),
                                                                        static_cast<qsizetype>(rawValue(identity).size())));
  }
}

int writeContactSheet(const QString& out) {
  const int rows = static_cast<int>((vornAppIdentityCount + columns - 1) / columns);
  // Has to equal the height drawPanel gives its area, or the second panel would overlap the first
  // or leave a gap. With 5 rows it is 28 + 460 + 24 = 512, which makes the sheet 1404 x 1024.
  const int panelHeight = titleHeight + rows * cellHeight + 2 * padding;
  QImage sheet(columns * cellWidth + 2 * padding, 2 * panelHeight, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  drawPanel(painter, 0, QStringLiteral("White glass, 64 px"), true);
  drawPanel(painter, panelHeight, QStringLiteral("Flat light, 64 px"), false);
  // Ends the painting before the image is saved.
  painter.end();
  // The format is named, so the file is a PNG whatever its extension.
  if (!sheet.save(out, "PNG")) {
    std::fprintf(stderr, "sorvik-emblems: cannot write %s\n", qPrintable(out));
    return 1;
  }
  return 0;
}

int writeAppIcons(const QString& folder) {
  // Stops at the first failure; icons already written for earlier sizes stay in place.
  for (const int size : VornAppIcon::freedesktopSizes) {
    // One arg call fills both %2 places: size 48 gives FOLDER/hicolor/48x48/apps.
    const QString directory = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
    // mkpath also creates missing parents and succeeds when the directory already exists, so the
    // tool can be run again over the same folder.
    if (!QDir().mkpath(directory)) {
      std::fprintf(stderr, "sorvik-emblems: cannot create %s\n", qPrintable(directory));
      return 1;
    }
    const QString file = directory + QStringLiteral("/sorvik.png");
    if (!VornAppIcon::image(VornAppIdentity::sorvik, palette, size).save(file, "PNG")) {
      std::fprintf(stderr, "sorvik-emblems: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = sorvik::tools::ToolArguments::read(syntax, argc, argv);
  const bool icons = arguments.has("--app-icons");
  // Exactly one of the option and the operand may be given. The two sides are equal when both are
  // present (true, true) or both absent (false, false). The code below reads operand 0 without
  // another check, so it depends on usageError not returning.
  if (icons == (arguments.operands().size() == 1)) {
    arguments.usageError(icons ? "--app-icons takes no OUT.png" : "missing operand");
  }
  // Names are drawn with fonts; no display is needed for that either.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt picks its platform in this constructor, so the variable has to be set before it. The final
  // 0 in the setenv call keeps a value the user has already set.
  QGuiApplication application(argc, argv);
  return icons ? writeAppIcons(QString::fromLocal8Bit(arguments.text("--app-icons").c_str()))
               : writeContactSheet(QString::fromLocal8Bit(arguments.operands()[0].c_str()));
}
