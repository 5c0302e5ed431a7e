/*
 * Draws the tray panel from a presentation and reports its clicks. The constructor builds the
 * widget tree once and fills it from an empty input; from then on setInput() has the presenter
 * compute a new presentation and writes it into the existing widgets, hiding the parts that have
 * nothing to show. Buttons change no state here: each emits actionRequested with its action, and
 * whoever is connected does the work and later calls setInput() again. Showing the panel emits the
 * refresh action in the same way.
 */
#include "SorvikApp/Views/Frame/MenuBarDiskMonitorView.h"

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Design/VornBadgeLabel.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

using shellWidgets::divider;
using shellWidgets::fontLabel;
using shellWidgets::qs;
using shellWidgets::setSymbol;
using shellWidgets::setTextColor;
using shellWidgets::symbolLabel;

// The accent marks the normal state, orange a volume low on space, blue purgeable space. The
// secondary tone is white at 150 of 255, about 59 % opaque. ProminentButton fills itself from
// shellWidgets::accent() instead, so a change to the constant here does not reach it.
const QColor accent(0x47, 0xE6, 0xC1);
const QColor orange(0xFF, 0x9F, 0x0A);
const QColor purgeableBlue(0x38, 0xBD, 0xF8);
const QColor secondary(255, 255, 255, 150);

// The label is made without a parent; it gets one when the layout it is added to is installed on a
// widget. Figures ask for the monospaced font, whose digits keep one width as values change.
QLabel* label(const std::string& text, double size, QFont::Weight weight, const QColor& color, bool mono = false) {
  QLabel* result =
      fontLabel(mono ? vorn::VornFonts::monospaced(size, weight) : vorn::VornFonts::system(size, weight), color);
  result->setText(qs(text));
  return result;
}

}  // namespace

// A capsule track with a fill scaled from the leading edge.
class MonitorBar : public QWidget {
 public:
  // Only the height is fixed. The width comes from the surrounding card, so the fill has to be
  // worked out at paint time.
  explicit MonitorBar(int height) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // Keeps the fraction as given, without limiting it, and schedules a repaint; nothing is drawn
  // inside this call.
  void set(double fraction, QColor fill) {
    fraction_ = fraction;
    fill_ = std::move(fill);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height as the radius makes the ends full semicircles: a bar 6 high gets a radius of
    // 3.
    const double radius = height() / 2.0;
    painter.setBrush(QColor(255, 255, 255, 31));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(fill_);
    // The clamp keeps the fill inside the track whatever set() received. On a track 200 wide, 0.02
    // paints 4 and 1.3 paints the full 200.
    painter.drawRoundedRect(QRectF(0, 0, width() * std::clamp(fraction_, 0.0, 1.0), height()), radius, radius);
  }

 private:
  double fraction_ = 0;
  QColor fill_;
};

namespace {

// Expects a layout that is already filled: setLayout() hands it to the panel, which also becomes
// the parent of the widgets in it and in its nested rows. The caller must still place the panel
// itself in a layout.
shellWidgets::ShapeBackground* card(QColor fill, QLayout* content) {
  auto* panel = new shellWidgets::ShapeBackground(std::move(fill), Qt::transparent, 8);
  content->setContentsMargins(8, 8, 8, 8);
  panel->setLayout(content);
  return panel;
}

// The panel's prominent action: its symbol and text in black at its leading
// edge, on the accent in a rounded rectangle.
class ProminentButton : public QPushButton {
 public:
  explicit ProminentButton(const QString& text) : QPushButton(text) {}

  // Since paintEvent() draws the whole button, the size is computed from the same paddings and
  // spacing instead of being taken from the style. With a 16 x 16 icon and a text 80 wide and 15
  // high, the width is 16 + 4 + 80 + 16 = 116 and the height 16 + 10 = 26. Without the icon it is
  // 96 x 25.
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    const int symbol = icon().isNull() ? 0 : iconSize().width() + symbolSpacing;
    const int height = std::max(metrics.height(), icon().isNull() ? 0 : iconSize().height());
    return {symbol + metrics.horizontalAdvance(text()) + 2 * paddingX, height + 2 * paddingY};
  }
  // The text is painted without eliding, so the layout must not make the button narrower than its
  // hint.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // The base class is not called, so what shows is exactly what is painted here. A look for
  // another button state would have to be added in this method.
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(vorn::glassShape::roundedRect(QRectF(rect()), radius), shellWidgets::accent());
    QRect content = rect().adjusted(paddingX, paddingY, -paddingX, -paddingY);
    if (!icon().isNull()) {
      const QSize side = iconSize();
      // The integer centre of an even height falls half a pixel high, and the added 1 makes up for
      // it. With a content rectangle from 5 to 20 and an icon 16 high, 12 - 8 + 1 = 5, the top
      // edge. Asking for the pixmap at the device's pixel ratio keeps it sharp on scaled screens.
      painter.drawPixmap(QPoint(content.left(), content.center().y() - side.height() / 2 + 1),
                         icon().pixmap(side, devicePixelRatioF()));
      // Moves the left edge past the icon, so the text below starts after it; without an icon the
      // text starts at the padding.
      content.setLeft(content.left() + side.width() + symbolSpacing);
    }
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
  }

 private:
  static constexpr int paddingX = 8;
  static constexpr int paddingY = 5;
  static constexpr int symbolSpacing = 4;
  static constexpr double radius = 6;
};

// Most callers pass an empty text, which setInput() replaces along with the accessible name. The
// object name is independent of the language and stays. The icon's colour is fixed here, black on
// the accent fill and white otherwise.
QPushButton* button(const std::string& name, const std::string& text, std::string_view icon, bool prominent) {
  QPushButton* result = prominent ? new ProminentButton(qs(text)) : new QPushButton(qs(text));
  result->setObjectName(qs(name));
  result->setAccessibleName(qs(text));
  result->setFont(vorn::VornFonts::system(12, prominent ? QFont::DemiBold : QFont::Normal));
  if (!icon.empty()) {
    result->setIcon(vorn::VornSymbolIcon::icon(icon, prominent ? QColor(Qt::black) : QColor(Qt::white)));
  }
  result->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return result;
}

// An icon takes precedence: when one is given, the text is not shown. The tooltip serves as the
// accessible name, with the text as fallback, because an icon alone gives a screen reader nothing
// to say.
QToolButton* borderless(const std::string& name, const std::string& text, std::string_view icon,
                        const std::string& tooltip, const QColor& color) {
  auto* result = new QToolButton;
  result->setObjectName(qs(name));
  result->setAutoRaise(true);
  if (!icon.empty()) {
    result->setIcon(vorn::VornSymbolIcon::icon(icon, color));
  } else {
    result->setText(qs(text));
    result->setFont(vorn::VornFonts::system(11));
  }
  result->setToolTip(qs(tooltip));
  result->setAccessibleName(qs(tooltip.empty() ? text : tooltip));
  QPalette palette = result->palette();
  // Colours the text of buttons without an icon. An icon already received the colour when it was
  // made above.
  palette.setColor(QPalette::ButtonText, color);
  result->setPalette(palette);
  return result;
}

}  // namespace

// The widgets of one volume card, as plain pointers: the row does not own them, the Qt parent
// chain does. Copying a row therefore copies references to the same widgets.
struct MenuBarDiskMonitorView::VolumeRow {
  shellWidgets::ShapeBackground* panel;
  QLabel* icon;
  QLabel* name;
  QLabel* free;
  MonitorBar* bar;
  QLabel* used;
  QLabel* trailing;
};

// The order is fixed: build() creates the widgets that setInput() writes to. The empty input
// leaves the panel in a complete state before real data arrives, with English texts, the loading
// line shown, and the score, alert, volume cards and lifetime row hidden.
MenuBarDiskMonitorView::MenuBarDiskMonitorView(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setObjectName(QStringLiteral("menuBarDiskMonitor"));
  setFixedWidth(panelWidth);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x1B, 0x20, 0x26));
  palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF4, 0xF5));
  setPalette(palette);
  build();
  setInput({}, {});
}

// Defined here because volumes_ holds VolumeRow values, and that type is complete only in this
// file.
MenuBarDiskMonitorView::~MenuBarDiskMonitorView() = default;

// Built once; setInput() only changes texts, colours and what is shown, so
// that an open panel is never rebuilt under the pointer.
void MenuBarDiskMonitorView::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(11);
  // Connects a button to the panel's one signal. The action is captured by value, since the lambda
  // outlives this call, and having the panel as context ends the connection with it.
  const auto ask = [this](QAbstractButton* control, MenuBarMonitorAction action) {
    connect(control, &QAbstractButton::clicked, this, [this, action] { Q_EMIT actionRequested(action); });
  };

  // Kept as a member because setInput() later inserts the feedback button into this row.
  header_ = new QHBoxLayout;
  header_->addWidget(new vorn::VornBrandMark(18, vorn::VornBrandMarkStyle::currentApp()));
  header_->addWidget(label("Sorvik Pro", 13, QFont::Bold, QColor(0xF2, 0xF4, 0xF5)));
  score_ = new vorn::VornBadgeLabel(vorn::withAlpha(accent, 0.16), 8);
  score_->setFont(vorn::VornFonts::monospaced(11, QFont::Bold));
  setTextColor(*score_, accent);
  score_->setObjectName(QStringLiteral("monitorScore"));
  score_->setContentsMargins(6, 2, 6, 2);
  header_->addWidget(score_);
  header_->addStretch(1);
  // Name and tooltip are empty until the first setInput(), which knows the language.
  refresh_ = borderless("monitor.refresh", {}, "arrow.clockwise", {}, Qt::white);
  ask(refresh_, MenuBarMonitorAction::refresh);
  header_->addWidget(refresh_);
  column->addLayout(header_);
  column->addWidget(divider());

  auto* alert = new QVBoxLayout;
  alert->setSpacing(6);
  auto* alertRow = new QHBoxLayout;
  alertRow->setSpacing(6);
  alertRow->addWidget(symbolLabel("checkmark.shield.fill", 14, accent));
  alertTitle_ = label({}, 11, QFont::Bold, Qt::white);
  alertRow->addWidget(alertTitle_);
  alertRow->addStretch(1);
  alertBytes_ = label({}, 11, QFont::Bold, accent, true);
  alertRow->addWidget(alertBytes_);
  alert->addLayout(alertRow);
  auto* alertButtons = new QHBoxLayout;
  alertButtons->setSpacing(6);
  cleanNow_ = button("monitor.cleanNow", {}, {}, true);
  dismiss_ = button("monitor.dismiss", {}, {}, false);
  // Undoes the expanding width set by button(), so that these two stay as wide as their text and
  // the stretch after them takes the rest.
  cleanNow_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  dismiss_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ask(cleanNow_, MenuBarMonitorAction::cleanNow);
  ask(dismiss_, MenuBarMonitorAction::dismissAlert);
  alertButtons->addWidget(cleanNow_);
  alertButtons->addWidget(dismiss_);
  alertButtons->addStretch(1);
  alert->addLayout(alertButtons);
  // Putting the notice into one panel lets setInput() show or hide it with a single call.
  alert_ = card(vorn::withAlpha(accent, 0.12), alert);
  alert_->setObjectName(QStringLiteral("monitorAlert"));
  column->addWidget(alert_);

  loading_ = label({}, 11, QFont::Normal, secondary);
  loading_->setObjectName(QStringLiteral("monitorLoading"));
  column->addWidget(loading_);
  // Three rows always exist, to match the presenter's limit, and setInput() shows as many as there
  // are cards. The two numbers belong together: more rows here would stay hidden, and more cards
  // there would have no row to appear in.
  for (int i = 0; i < 3; ++i) {
    VolumeRow row{};
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    auto* title = new QHBoxLayout;
    row.icon = new QLabel;
    row.icon->setObjectName(QStringLiteral("monitorVolumeSymbol"));
    title->addWidget(row.icon);
    row.name = label({}, 11, QFont::DemiBold, Qt::white);
    title->addWidget(row.name);
    title->addStretch(1);
    row.free = label({}, 11, QFont::Normal, secondary, true);
    title->addWidget(row.free);
    stack->addLayout(title);
    row.bar = new MonitorBar(6);
    row.bar->setObjectName(QStringLiteral("monitorVolumeBar"));
    stack->addWidget(row.bar);
    auto* figures = new QHBoxLayout;
    row.used = label({}, 10, QFont::Normal, secondary, true);
    figures->addWidget(row.used);
    figures->addStretch(1);
    row.trailing = label({}, 10, QFont::Normal, secondary, true);
    figures->addWidget(row.trailing);
    stack->addLayout(figures);
    row.panel = card(QColor(255, 255, 255, 13), stack);
    row.panel->setObjectName(QStringLiteral("monitorVolume"));
    column->addWidget(row.panel);
    volumes_.push_back(row);
  }

  auto* memory = new QVBoxLayout;
  memory->setSpacing(4);
  auto* memoryRow = new QHBoxLayout;
  memoryIcon_ = new QLabel;
  memoryRow->addWidget(memoryIcon_);
  memoryTitle_ = label({}, 11, QFont::DemiBold, Qt::white);
  memoryRow->addWidget(memoryTitle_);
  memoryRow->addStretch(1);
  memoryFigures_ = label({}, 10, QFont::Normal, secondary, true);
  memoryRow->addWidget(memoryFigures_);
  memory->addLayout(memoryRow);
  memoryBar_ = new MonitorBar(5);
  memoryBar_->setObjectName(QStringLiteral("monitorMemoryBar"));
  memory->addWidget(memoryBar_);
  auto* memoryPanel = card(QColor(255, 255, 255, 13), memory);
  memoryPanel->setObjectName(QStringLiteral("monitorMemory"));
  column->addWidget(memoryPanel);

  // A widget instead of a bare layout, because a layout cannot be hidden; this way the icon, label
  // and figure disappear together.
  lifetime_ = new QWidget;
  lifetime_->setObjectName(QStringLiteral("monitorLifetime"));
  auto* lifetimeRow = new QHBoxLayout(lifetime_);
  lifetimeRow->setContentsMargins(4, 0, 4, 0);
  lifetimeRow->addWidget(symbolLabel("sparkles", 12, accent));
  lifetimeLabel_ = label({}, 10, QFont::Normal, secondary);
  lifetimeRow->addWidget(lifetimeLabel_);
  lifetimeRow->addStretch(1);
  lifetimeBytes_ = label({}, 10, QFont::Bold, accent, true);
  lifetimeRow->addWidget(lifetimeBytes_);
  column->addWidget(lifetime_);
  column->addWidget(divider());

  smartCare_ = button("monitor.smartCare", {}, "sparkles", true);
  ask(smartCare_, MenuBarMonitorAction::smartCare);
  column->addWidget(smartCare_);
  // Equal stretch gives both buttons the same share of the row, so the two rows line up as a grid
  // even though their texts differ in length.
  const auto pair = [&](QPushButton* left, QPushButton* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    column->addLayout(row);
  };
  systemJunk_ = button("monitor.systemJunk", {}, "wand.and.stars", false);
  security_ = button("monitor.security", {}, "checkmark.shield.fill", false);
  vadUdara_ = button("monitor.vadUdara", {}, "hammer.fill", false);
  emptyTrash_ = button("monitor.emptyTrash", {}, "trash.slash", false);
  ask(systemJunk_, MenuBarMonitorAction::systemJunk);
  ask(security_, MenuBarMonitorAction::security);
  ask(vadUdara_, MenuBarMonitorAction::vadUdara);
  ask(emptyTrash_, MenuBarMonitorAction::emptyTrash);
  pair(systemJunk_, security_);
  pair(vadUdara_, emptyTrash_);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 2, 0, 0);
  // The dash only stands in until setInput() writes the translated text; this button and the quit
  // button have no icon to show instead.
  open_ = borderless("monitor.open", "-", {}, {}, accent);
  preferences_ = borderless("monitor.preferences", {}, "gearshape.fill", {}, Qt::white);
  quit_ = borderless("monitor.quit", "-", {}, {}, secondary);
  ask(open_, MenuBarMonitorAction::openMain);
  ask(preferences_, MenuBarMonitorAction::preferences);
  ask(quit_, MenuBarMonitorAction::quit);
  footer->addWidget(open_);
  footer->addStretch(1);
  footer->addWidget(preferences_);
  footer->addWidget(quit_);
  column->addLayout(footer);
}

// Rewrites the panel from the input alone, so calls need no particular order and repeating one
// changes nothing. Optional texts that are unset are written as empty strings while their part is
// hidden.
void MenuBarDiskMonitorView::setInput(const MenuBarMonitorInput& input, const vorn::VornAppVersion& version) {
  presentation_ = presentMenuBarMonitor(input);
  const MenuBarMonitorPresentation& p = presentation_;
  // The kit's feedback button takes its language and version when made.
  if (feedback_ == nullptr || feedbackLanguage_ != input.language || !(feedbackVersion_ == version)) {
    // On the first call the pointer is null and the delete does nothing. Later the old button must
    // go before a new one is made; destroying a widget also removes it from its layout, so no gap
    // or second button is left in the header.
    delete feedback_;
    feedback_ = new vorn::VornFeedbackButton("Sorvik", version, vorn::VornFeedbackKind::feature, input.language,
                                             vorn::VornFeedbackButtonStyle::compactIcon);
    // Looks the position up each time, to land directly before the refresh button. The brand mark,
    // title, score and stretch hold 0 to 3 and refresh holds 4, so the new button takes 4 and
    // refresh moves to 5.
    header_->insertWidget(header_->indexOf(refresh_), feedback_);
    feedbackLanguage_ = input.language;
    feedbackVersion_ = version;
  }
  score_->setVisible(p.scoreText.has_value());
  score_->setText(qs(p.scoreText.value_or(std::string())));
  refresh_->setToolTip(qs(p.refreshTooltip));
  refresh_->setAccessibleName(qs(p.refreshTooltip));

  alert_->setVisible(p.alertTitle.has_value());
  alertTitle_->setText(qs(p.alertTitle.value_or(std::string())));
  alertBytes_->setText(qs(p.alertBytes));
  for (QPushButton* control : {cleanNow_, dismiss_}) {
    // The pointer comparison picks the text. The accessible name is set along with it, because the
    // buttons were built with both empty.
    const std::string& text = control == cleanNow_ ? p.cleanNowText : p.dismissText;
    control->setText(qs(text));
    control->setAccessibleName(qs(text));
  }

  loading_->setVisible(p.loadingText.has_value());
  loading_->setText(qs(p.loadingText.value_or(std::string())));
  for (size_t i = 0; i < volumes_.size(); ++i) {
    const VolumeRow& row = volumes_[i];
    row.panel->setVisible(i < p.volumes.size());
    // A row without a card is only hidden. It keeps its old contents, which are overwritten before
    // it is shown again.
    if (i >= p.volumes.size()) {
      continue;
    }
    const MenuBarVolumeCard& volume = p.volumes[i];
    // The icon and the bar share this tone. The free figure turns orange with them when space is
    // low, but falls back to the secondary tone, not the accent, when it is not.
    const QColor tone = volume.isLow ? orange : accent;
    setSymbol(*row.icon, volume.symbol, 14, tone);
    row.name->setText(qs(volume.name));
    row.free->setText(qs(volume.freeText));
    setTextColor(*row.free, volume.isLow ? orange : secondary);
    row.bar->set(volume.barFraction, tone);
    row.used->setText(qs(volume.usedText));
    row.trailing->setText(qs(volume.trailingText));
    // The same flag chose the wording in the presenter, so blue appears only beside a purgeable
    // figure and never beside a total.
    setTextColor(*row.trailing, volume.trailingIsPurgeable ? purgeableBlue : secondary);
  }

  // Reads the value as 0xRRGGBB and makes it opaque: 0xFF9F0A becomes red 255, green 159, blue 10.
  const QColor level = QColor::fromRgb(p.memoryColor);
  setSymbol(*memoryIcon_, "memorychip.fill", 14, level);
  memoryTitle_->setText(qs(p.memoryTitle));
  memoryFigures_->setText(qs(p.memoryFigures));
  memoryBar_->set(p.memoryBarFraction, level);

  lifetime_->setVisible(p.lifetimeLabel.has_value());
  lifetimeLabel_->setText(qs(p.lifetimeLabel.value_or(std::string())));
  lifetimeBytes_->setText(qs(p.lifetimeBytes));

  // The pairs hold pointers into presentation_, so no text is copied; they stay valid because
  // nothing in the loop replaces the presentation.
  for (const auto& [control, text] : {std::pair{smartCare_, &p.smartCareText}, std::pair{systemJunk_, &p.systemJunkText},
                                      std::pair{security_, &p.securityText}, std::pair{vadUdara_, &p.vadUdaraText},
                                      std::pair{emptyTrash_, &p.emptyTrashText}}) {
    control->setText(qs(*text));
    control->setAccessibleName(qs(*text));
  }
  // Disabled while the Trash is being emptied, so a click cannot ask for it a second time; the
  // next input with the flag cleared enables it again.
  emptyTrash_->setEnabled(p.emptyTrashEnabled);
  open_->setText(qs(p.openText));
  open_->setAccessibleName(qs(p.openText));
  preferences_->setToolTip(qs(p.preferencesTooltip));
  preferences_->setAccessibleName(qs(p.preferencesTooltip));
  quit_->setText(qs(p.quitText));
  quit_->setAccessibleName(qs(p.quitText));
  // Must come last: parts shown or hidden above change the height the panel needs. The width is
  // fixed, so only the height follows.
  adjustSize();
}

// Asks for new figures whenever the panel is shown. Until the receiver answers with setInput(),
// the panel displays the previous values. The signal must be connected before the panel is first
// shown, or that first request is lost.
void MenuBarDiskMonitorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Q_EMIT actionRequested(MenuBarMonitorAction::refresh);
}

}  // namespace sorvik

#include "moc_MenuBarDiskMonitorView.cpp"
