// Shows each of the kit's design views in a real window and saves a
// screenshot of it: the glass components, the feedback buttons and the
// language controls (with the language menu open); and draws the symbol set
// as the window draws it. The version-and-logs sheet is taken from the
// running application (scripts/version-screenshot). Meant to run under Xvfb
// (scripts/design-screenshots); writes PNG files into the folder given as
// its argument.

#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornLanguagePicker.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornToastBanner.h"
#include "VornKit/Design/VornVersionAndLogsView.h"
#include "VornKit/System/ApplicationContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vorn;

// The application's own palette.
constexpr VornProductPalette palette = VornProductPalette::deepEmerald;

// Qt's own controls (combo box, menu, tool tips) in the palette's colours.
void useDarkFusion(QApplication& app) {
  // Fusion draws its controls from the application palette, so the colours set below reach the
  // combo box and the menu. A style that takes its look from the platform could ignore them.
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const VornGroundStops stops = groundStops(palette);
  QPalette dark;
  dark.setColor(QPalette::Window, qColor(stops.middle));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, qColor(stops.bottomRight));
  dark.setColor(QPalette::AlternateBase, qColor(stops.topLeft));
  dark.setColor(QPalette::Text, Qt::white);
  // A factor of 130 divides the colour's brightness by 1.3, so a value of 130 becomes 100, and
  // buttons stand out from the alternate rows, which use the same stop undarkened.
  dark.setColor(QPalette::Button, qColor(stops.topLeft).darker(130));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Highlight, qColor(accentColor(palette)));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::ToolTipBase, qColor(stops.bottomRight));
  dark.setColor(QPalette::ToolTipText, Qt::white);
  app.setPalette(dark);
}

// Lets the window server map and paint the window before it is captured.
void settle(QWidget& window) {
  // show() only asks for the window; it is on screen once its handle exists and reports itself
  // exposed, which takes turns of the event loop. processEvents returns early when nothing is
  // pending, so 50 ms is a ceiling for a pass, not a wait. The bound of 200 passes keeps a window
  // that is never exposed from hanging the run.
  window.show();
  window.raise();
  for (int pass = 0; pass < 200 && (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()); ++pass) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // Exposed means that the window may be drawn, not that its painting has reached the screen, so a
  // few more turns let layout and paint events through before the grab.
  for (int pass = 0; pass < 20; ++pass) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// The image format follows from the suffix of `name`, so it has to end in one that Qt can write,
// such as ".png". Paths written go to standard output and failures to standard error; the result
// feeds the exit code.
bool save(const QPixmap& image, const QString& folder, const char* name) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(name));
  if (!image.save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Grabs the area of the screen that the window covers instead of rendering the widget, so whatever
// lies over it is in the picture too; languageControls relies on this for its open menu. The
// window must have been through settle() first. geometry() leaves out the window manager's frame.
QPixmap capture(QWidget& window, int extraHeight = 0) {
  QScreen* screen = window.screen();
  const QRect frame = window.geometry();
  return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height() + extraHeight);
}

// The label is returned without a parent, and the layout it is added to gives it one. The text is
// read as UTF-8 because captions hold characters such as "·" and "ü", and plain text format keeps
// Qt from taking any of it for markup.
QLabel* caption(const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setTextFormat(Qt::PlainText);
  label->setFont(VornFonts::system(11));
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, qColor(VornGlassTokens::textSecondary));
  label->setPalette(colors);
  return label;
}

// The nine palettes side by side: each one's ground with its name in its
// accent colour.
QWidget* paletteStrip() {
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (const VornProductPalette each : allProductPalettes()) {
    auto* tile = new VornGroundBackground(each);
    tile->setFixedSize(58, 40);
    auto* inside = new QVBoxLayout(tile);
    inside->setContentsMargins(0, 0, 0, 0);
    // The raw value is passed with its length, so nothing here depends on a terminating zero.
    QString name = QString::fromLatin1(rawValue(each).data(), static_cast<qsizetype>(rawValue(each).size()));
    // The cut is by position, not by prefix: "deepEmerald" would become "Emerald", but a name
    // without a four-letter prefix would lose letters of its own.
    name.remove(0, 4);  // "deep"
    auto* label = new QLabel(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(VornFonts::system(10, QFont::DemiBold));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, qColor(accentColor(each)));
    label->setPalette(colors);
    inside->addWidget(label, 0, Qt::AlignCenter);
    row->addWidget(tile);
  }
  row->addStretch(1);
  return strip;
}

// The window lives on the stack and owns the widgets its layouts take in, so they go with it on
// return. The picture has to be taken before that, and only after settle().
bool glassComponents(const QString& folder) {
  VornGroundBackground window(palette);
  window.setWindowTitle(QStringLiteral("Glass components"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);

  // This application's emblem, another suite application's, the suite mark.
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new VornBrandMark(32, VornBrandMarkStyle::currentApp()));
  header->addWidget(new VornBrandMark(32, VornBrandMarkStyle::app(VornAppIdentity::tindle)));
  header->addWidget(new VornBrandMark(32, VornBrandMarkStyle::velmoraSuite()));
  header->addWidget(caption("Brand marks: this application, another, the suite · the nine palettes"));
  header->addStretch(1);
  column->addLayout(header);
  column->addWidget(paletteStrip());

  auto* cardContent = new QWidget;
  auto* cardColumn = new QVBoxLayout(cardContent);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  cardColumn->setSpacing(12);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new VornPrimaryButton(QStringLiteral("Scan Home Folder")));
  auto* active = new VornGlassButton("folder", QStringLiteral("Active"));
  // Set by hand so that the active look stands beside the ordinary buttons in one picture.
  active->setActive(true);
  buttons->addWidget(active);
  buttons->addWidget(new VornGlassButton("arrow.clockwise", QStringLiteral("Refresh")));
  buttons->addWidget(new VornGlassButton(QStringLiteral("Glass")));
  buttons->addStretch(1);
  cardColumn->addLayout(buttons);

  auto* chips = new QWidget;
  auto* flow = new VornFlowLayout(8, 6, chips);
  // Words of unequal length, too many for one row between the margins (640 - 2 * 24 = 592 pixels),
  // so the picture shows how the layout handles the overflow.
  for (const char* word : {"Caches", "Logs", "Downloads", "Flatpak", "node_modules", "Docker", "Trash", "Mail",
                           "Browser data", "Language packs", "Duplicates", "Large files", "Old files"}) {
    flow->addWidget(new VornGlassButton(QString::fromUtf8(word)));
  }
  cardColumn->addWidget(chips);

  auto* field = new QLineEdit;
  field->setPlaceholderText(QStringLiteral("Search findings"));
  applyGlassInputField(*field, 8, 10, 6);
  cardColumn->addWidget(field);
  column->addWidget(new VornGlassCard(16, 14, cardContent));

  auto* toasts = new QVBoxLayout;
  toasts->setSpacing(14);
  // The flag is the difference between the two banners: false goes with the message of success,
  // true with the failure.
  toasts->addWidget(new VornToastBanner(QStringLiteral("Moved 14 items (2.4 GB) to the Trash"), false), 0,
                    Qt::AlignHCenter);
  toasts->addWidget(new VornToastBanner(QStringLiteral("Could not move \"report.pdf\": permission denied"), true), 0,
                    Qt::AlignHCenter);
  column->addLayout(toasts);
  column->addStretch(1);

  // The size is a request: the layout's minimum wins if the content needs more, and capture()
  // reads the size the window really got.
  window.resize(640, 500);
  settle(window);
  return save(capture(window), folder, "design-glass-components.png");
}

bool feedbackButtons(const QString& folder) {
  VornGroundBackground window(palette);
  window.setWindowTitle(QStringLiteral("Feedback buttons"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);
  // Fixed values, so the picture does not change with the application's real version.
  const VornAppVersion version{"0.1.0", "1"};
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new VornFeedbackButton("Sorvik", version, VornFeedbackKind::feature, language,
                                          VornFeedbackButtonStyle::labeledPill));
    auto* badge = new VornVersionBadgeButton("Sorvik", version, nullptr, palette, language, true, true);
    row->addWidget(badge);
    row->addWidget(caption(language == VornLanguage::en ? "labelled pill · version pill with compact button"
                                                        : "Türkçe"));
    row->addStretch(1);
    column->addLayout(row);
  }
  column->addStretch(1);
  window.resize(620, 130);
  settle(window);
  return save(capture(window), folder, "design-feedback-button.png");
}

bool languageControls(const QString& folder) {
  VornGroundBackground window(palette);
  window.setWindowTitle(QStringLiteral("Language controls"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  auto* button = new VornLanguageMenuButton(VornLanguage::tr, {});
  row->addWidget(button);
  row->addWidget(new VornLanguagePicker(std::nullopt, VornLanguage::en, true, {}));
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
  // Much taller than the one row needs: the menu opens below its button, and capture() cuts off
  // whatever falls outside the window.
  window.resize(560, 420);
  settle(window);
  // The menu comes after the window has settled, because mapToGlobal needs the window's final
  // position. popup() returns at once, where exec() would block until the menu closed. The offset
  // puts the menu 4 pixels under the button: for a button 28 high, at y = 32.
  QMenu* menu = button->buildMenu();
  menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
  settle(*menu);
  // The window is captured, not the menu, which is in the picture because it lies over the window
  // on screen. It must stay open until the grab is done.
  const bool saved = save(capture(window), folder, "design-language-picker.png");
  menu->close();
  return saved;
}

// The symbol set as the window draws it, over the ground: each symbol's name
// with, on the left, what the window shows (the icon theme's symbol where it
// has one of the same meaning) and, on the right, the set's own drawing,
// which stands in where the theme has none (and wherever no theme is).
bool symbolSet(const QString& folder) {
  // The icon theme holds for the whole process. main() calls this function last, so the other
  // pictures are drawn before the theme is changed here.
  QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
  QIcon::setThemeName(QStringLiteral("Adwaita"));
  std::vector<std::string_view> names = VornSymbolIcon::allSymbols();
  std::sort(names.begin(), names.end());
  constexpr int columns = 4;
  constexpr int cellWidth = 330;
  constexpr int cellHeight = 40;
  constexpr int side = 24;
  // Rounds up, so a part-filled last column still fits: 41 names give (41 + 3) / 4 = 11 rows. With
  // no names it is 0, but then the loop that divides by it never runs.
  const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
  QPixmap sheet(columns * cellWidth + 24, rows * cellHeight + 24);
  sheet.fill(qColor(groundStops(palette).middle));
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(VornFonts::system(11));
  const QColor tint = qColor(VornGlassTokens::textPrimary);
  for (size_t index = 0; index < names.size(); ++index) {
    // Names run down each column before the next one starts. With 11 rows, index 12 is column 1,
    // row 1, which puts the cell at x = 12 + 330 = 342 and y = 12 + 40 = 52.
    const int x = 12 + static_cast<int>(index) / rows * cellWidth;
    const int y = 12 + static_cast<int>(index) % rows * cellHeight;
    painter.drawPixmap(x, y + (cellHeight - side) / 2, VornSymbolIcon::pixmap(names[index], side, tint));
    QPixmap own(side, side);
    // A new pixmap starts with undefined content, so it is cleared before the symbol is drawn on
    // it.
    own.fill(Qt::transparent);
    {
      // The inner block ends this painter before the pixmap is drawn onto the sheet.
      QPainter ownPainter(&own);
      VornSymbolIcon::drawFallback(ownPainter, QRectF(0, 0, side, side), names[index], tint);
    }
    painter.drawPixmap(x + side + 8, y + (cellHeight - side) / 2, own);
    painter.setPen(qColor(VornGlassTokens::textSecondary));
    // The text starts 68 pixels into the cell, past both drawings, and is 330 - 48 - 24 = 258
    // wide, so it ends 4 pixels before the next cell.
    painter.drawText(QRect(x + 2 * side + 20, y, cellWidth - 2 * side - 24, cellHeight), Qt::AlignVCenter,
                     QString::fromUtf8(names[index].data(), static_cast<qsizetype>(names[index].size())));
  }
  // The painter must let go of the sheet before it is saved.
  painter.end();
  return save(sheet, folder, "design-symbols.png");
}

}  // namespace

int main(int argc, char** argv) {
  vorn::setApplicationName("Sorvik");
  QApplication app(argc, argv);
  useDarkFusion(app);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // Makes missing parent folders too. If that fails, the saves below report it.
  QDir().mkpath(folder);
  bool ok = glassComponents(folder);
  // The call stands left of `&& ok` so that it runs even after an earlier failure; the other way
  // round, one failed picture would skip the rest.
  ok = feedbackButtons(folder) && ok;
  ok = languageControls(folder) && ok;
  ok = symbolSet(folder) && ok;
  return ok ? 0 : 1;
}
