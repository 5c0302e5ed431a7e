/*
 * Turns the monitor's input into the popup's widgets and the user's clicks into one signal.
 * setInput() has the presenter work out texts, fractions and flags, keeps the result in
 * presentation_, and rebuild() then replaces the whole content widget with a new one drawn from
 * it. The small builders above the class make labels, icons, bars and buttons without a parent;
 * the layouts they are put in hand them over to the content widget, so they go when it goes. No
 * widget is updated in place, so pointers to parts of the content must not be kept across a call
 * of setInput().
 */
#include "SorvikApp/Views/MenuBarDiskMonitorView.h"

#include "SorvikApp/Views/TintedPanel.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// The style sheets below repeat this colour by value, as #47E6C1 in button() and as 71,230,193 for
// the score badge, so a change here has to be made there too.
const QColor accent(0x47, 0xE6, 0xC1);
const QColor orange(0xFF, 0x9F, 0x0A);
const QColor purgeableBlue(0x38, 0xBD, 0xF8);
// White at 150 of 255, about 59 % opaque, so the panel's dark background shows through and dims
// the text.
const QColor secondary(255, 255, 255, 150);

// Works on its own copy, so the shared colour constants keep their full opacity.
QColor withAlpha(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

// fromStdString() reads the bytes as UTF-8, so texts with letters outside ASCII have to arrive in
// that encoding.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// The colour goes into the palette's WindowText role, which QLabel draws its text with. The mono
// variant is used for figures.
QLabel* label(const std::string& text, double size, QFont::Weight weight, const QColor& color, bool mono = false) {
  auto* result = new QLabel(qt(text));
  result->setFont(mono ? vorn::VornFonts::monospaced(size, weight) : vorn::VornFonts::system(size, weight));
  QPalette palette = result->palette();
  palette.setColor(QPalette::WindowText, color);
  result->setPalette(palette);
  return result;
}

// The tint is part of the rendered pixmap, so another colour needs another call; it cannot be
// changed on the finished label.
QLabel* symbol(std::string_view name, const QColor& tint, int side = 14) {
  auto* result = new QLabel;
  result->setPixmap(vorn::VornSymbolIcon::icon(name, tint, side).pixmap(side, side));
  return result;
}

// A capsule track with a fill scaled from the leading edge.
class MonitorBar : public QWidget {
 public:
  // The height is fixed and the width expands, so the layout decides how many pixels a fraction is
  // worth.
  MonitorBar(double fraction, QColor fill, int height) : fraction_(fraction), fill_(std::move(fill)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // Gives back the fraction as it was passed in, even outside 0 to 1; the limit is applied in
  // painting alone.
  double fraction() const { return fraction_; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height rounds the ends to semicircles: a bar 6 pixels high gets a radius of 3.
    const double radius = height() / 2.0;
    painter.setBrush(QColor(255, 255, 255, 31));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(fill_);
    // Clamping keeps the fill inside the track. On a bar 200 pixels wide, 0.25 fills 50 pixels,
    // while 1.3 fills 200 and -0.1 fills none.
    painter.drawRoundedRect(QRectF(0, 0, width() * std::clamp(fraction_, 0.0, 1.0), height()), radius, radius);
  }

 private:
  double fraction_;
  QColor fill_;
};

// Takes over the layout: its margins are overwritten with 8 on each side and the panel becomes its
// owner, so it must not already belong to another widget.
TintedPanel* card(QColor fill, QLayout* content) {
  auto* panel = new TintedPanel(std::move(fill), Qt::transparent, 8);
  content->setContentsMargins(8, 8, 8, 8);
  panel->setLayout(content);
  return panel;
}

// The name is the fixed object name for finding the button; the text is what the user reads and
// hears. An empty icon name leaves the button without an icon. The width expands so that buttons
// sharing a row can divide it between them.
QPushButton* button(const std::string& name, const std::string& text, std::string_view icon, bool prominent) {
  auto* result = new QPushButton(qt(text));
  result->setObjectName(qt(name));
  result->setAccessibleName(qt(text));
  if (!icon.empty()) {
    // Black on the prominent button's light fill, white on the plain one, to stay readable on
    // either.
    result->setIcon(vorn::VornSymbolIcon::icon(icon, prominent ? QColor(Qt::black) : QColor(Qt::white)));
  }
  result->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (prominent) {
    result->setStyleSheet(QStringLiteral("QPushButton { background: #47E6C1; color: black; border-radius: 6px; "
                                         "padding: 5px 8px; text-align: left; font-weight: 600; }"));
  }
  return result;
}

// Shows either the icon or the text, never both: the text is used only when the icon name is
// empty.
QToolButton* borderless(const std::string& name, const std::string& text, std::string_view icon,
                        const std::string& tooltip, const QColor& color) {
  auto* result = new QToolButton;
  result->setObjectName(qt(name));
  result->setAutoRaise(true);
  if (!icon.empty()) {
    result->setIcon(vorn::VornSymbolIcon::icon(icon, color));
  } else {
    result->setText(qt(text));
    result->setFont(vorn::VornFonts::system(11));
  }
  result->setToolTip(qt(tooltip));
  // An icon button has no text to read out, so its tooltip names it; a text button without a
  // tooltip falls back to its text.
  result->setAccessibleName(qt(tooltip.empty() ? text : tooltip));
  QPalette palette = result->palette();
  palette.setColor(QPalette::ButtonText, color);
  result->setPalette(palette);
  return result;
}

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  // The line is a background one pixel high; the style sheet takes the frame's own border away.
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,38); border: none;"));
  return line;
}

}  // namespace

MenuBarDiskMonitorView::MenuBarDiskMonitorView(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setObjectName(QStringLiteral("menuBarDiskMonitor"));
  setFixedWidth(panelWidth);
  // Without this a child widget would not paint the Window colour set below.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x1B, 0x20, 0x26));
  palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF4, 0xF5));
  setPalette(palette);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // rebuild() adds to layout_, so this has to come after the layout is made. The empty input gives
  // the panel valid content and a presentation before the host supplies the first real one.
  setInput({}, {});
}

// The presentation is stored first because rebuild() reads it from the member. Language and
// version are passed along just for the feedback button.
void MenuBarDiskMonitorView::setInput(const MenuBarMonitorInput& input, const vorn::VornAppVersion& version) {
  presentation_ = presentMenuBarMonitor(input);
  rebuild(input.language, version);
}

void MenuBarDiskMonitorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The answer normally comes back through setInput(), which replaces the content but does not
  // show the panel again, so it causes no further request.
  Q_EMIT actionRequested(MenuBarMonitorAction::refresh);
}

// Builds the column from top to bottom in reading order. Optional parts of the presentation that
// are not set add no widget at all, so code looking for them by object name has to expect none.
void MenuBarDiskMonitorView::rebuild(vorn::VornLanguage language, const vorn::VornAppVersion& version) {
  const MenuBarMonitorPresentation& p = presentation_;
  // The old content may hold the button whose click led here.
  if (content_ != nullptr) {
    // Hiding and leaving the layout take effect at once, while the deletion waits for the event
    // loop. Until then the old content neither shows beside the new one nor takes up room.
    content_->hide();
    layout_->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = new QWidget;
  layout_->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(11);
  // The action is copied into the connection, which outlives this call. The connection ends with
  // the control, so rebuilding leaves no old ones behind.
  const auto ask = [this](QAbstractButton* control, MenuBarMonitorAction action) {
    connect(control, &QAbstractButton::clicked, this, [this, action] { Q_EMIT actionRequested(action); });
  };

  // Header.
  auto* header = new QHBoxLayout;
  header->addWidget(new vorn::VornBrandMark(18, vorn::VornBrandMarkStyle::currentApp()));
  header->addWidget(label(p.title, 13, QFont::Bold, QColor(0xF2, 0xF4, 0xF5)));
  if (p.scoreText) {
    auto* score = label(*p.scoreText, 11, QFont::Bold, accent, true);
    score->setObjectName(QStringLiteral("monitorScore"));
    score->setContentsMargins(6, 2, 6, 2);
    // The accent colour at alpha 41 of 255, about 16 %.
    score->setStyleSheet(QStringLiteral("background: rgba(71,230,193,41); border-radius: 8px;"));
    header->addWidget(score);
  }
  header->addStretch(1);
  header->addWidget(new vorn::VornFeedbackButton("Sorvik", version, vorn::VornFeedbackKind::feature, language,
                                                 vorn::VornFeedbackButtonStyle::compactIcon));
  auto* refresh = borderless("monitor.refresh", {}, "arrow.clockwise", p.refreshTooltip, Qt::white);
  ask(refresh, MenuBarMonitorAction::refresh);
  header->addWidget(refresh);
  column->addLayout(header);
  column->addWidget(divider());

  // The App Trash Guard notice.
  if (p.alertTitle) {
    auto* alert = new QVBoxLayout;
    alert->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(symbol("checkmark.shield.fill", accent));
    row->addWidget(label(*p.alertTitle, 11, QFont::Bold, Qt::white));
    row->addStretch(1);
    row->addWidget(label(p.alertBytes, 11, QFont::Bold, accent, true));
    alert->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* clean = button("monitor.cleanNow", p.cleanNowText, {}, true);
    auto* dismiss = button("monitor.dismiss", p.dismissText, {}, false);
    // Undoes the expanding width that button() sets, so both buttons keep their natural size and
    // the stretch after them takes the rest of the row.
    clean->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dismiss->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ask(clean, MenuBarMonitorAction::cleanNow);
    ask(dismiss, MenuBarMonitorAction::dismissAlert);
    buttons->addWidget(clean);
    buttons->addWidget(dismiss);
    buttons->addStretch(1);
    alert->addLayout(buttons);
    auto* panel = card(withAlpha(accent, 0.12), alert);
    panel->setObjectName(QStringLiteral("monitorAlert"));
    column->addWidget(panel);
  }

  // Volumes.
  if (p.loadingText) {
    auto* loading = label(*p.loadingText, 11, QFont::Normal, secondary);
    loading->setObjectName(QStringLiteral("monitorLoading"));
    column->addWidget(loading);
  }
  // An empty list adds no card. The cards share one object name, as do their bars, so a search by
  // name can find several.
  for (const MenuBarVolumeCard& volume : p.volumes) {
    // A low volume turns its icon, bar and free-space text orange. Otherwise icon and bar take the
    // accent colour, but the text stays in the quieter secondary one.
    const QColor tone = volume.isLow ? orange : accent;
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->addWidget(symbol(volume.symbol, tone));
    title->addWidget(label(volume.name, 11, QFont::DemiBold, Qt::white));
    title->addStretch(1);
    title->addWidget(label(volume.freeText, 11, QFont::Normal, volume.isLow ? orange : secondary, true));
    stack->addLayout(title);
    auto* bar = new MonitorBar(volume.barFraction, tone, 6);
    bar->setObjectName(QStringLiteral("monitorVolumeBar"));
    stack->addWidget(bar);
    auto* figures = new QHBoxLayout;
    figures->addWidget(label(volume.usedText, 10, QFont::Normal, secondary, true));
    figures->addStretch(1);
    figures->addWidget(label(volume.trailingText, 10, QFont::Normal,
                             volume.trailingIsPurgeable ? purgeableBlue : secondary, true));
    stack->addLayout(figures);
    auto* panel = card(QColor(255, 255, 255, 13), stack);
    panel->setObjectName(QStringLiteral("monitorVolume"));
    column->addWidget(panel);
  }

  // Memory.
  {
    // fromRgb() ignores an alpha part in the value, so this colour is always opaque.
    const QColor level = QColor::fromRgb(p.memoryColor);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(symbol("memorychip.fill", level));
    row->addWidget(label(p.memoryTitle, 11, QFont::DemiBold, Qt::white));
    row->addStretch(1);
    row->addWidget(label(p.memoryFigures, 10, QFont::Normal, secondary, true));
    stack->addLayout(row);
    auto* bar = new MonitorBar(p.memoryBarFraction, level, 5);
    bar->setObjectName(QStringLiteral("monitorMemoryBar"));
    stack->addWidget(bar);
    auto* panel = card(QColor(255, 255, 255, 13), stack);
    panel->setObjectName(QStringLiteral("monitorMemory"));
    column->addWidget(panel);
  }

  if (p.lifetimeLabel) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(symbol("sparkles", accent, 12));
    row->addWidget(label(*p.lifetimeLabel, 10, QFont::Normal, secondary));
    row->addStretch(1);
    row->addWidget(label(p.lifetimeBytes, 10, QFont::Bold, accent, true));
    // A bare layout cannot carry an object name that a widget search finds, so the row gets a
    // widget of its own.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("monitorLifetime"));
    holder->setLayout(row);
    column->addWidget(holder);
  }
  column->addWidget(divider());

  // Quick actions.
  auto* smartCare = button("monitor.smartCare", p.smartCareText, "sparkles", true);
  ask(smartCare, MenuBarMonitorAction::smartCare);
  column->addWidget(smartCare);
  // Equal stretch factors give both buttons the same share of the row, whatever the length of
  // their texts.
  const auto pair = [&](QPushButton* left, QPushButton* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    column->addLayout(row);
  };
  auto* junk = button("monitor.systemJunk", p.systemJunkText, "wand.and.stars", false);
  auto* security = button("monitor.security", p.securityText, "checkmark.shield.fill", false);
  auto* vadUdara = button("monitor.vadUdara", p.vadUdaraText, "hammer.fill", false);
  auto* trash = button("monitor.emptyTrash", p.emptyTrashText, "trash.slash", false);
  // The one button here whose enabled state comes from the presentation.
  trash->setEnabled(p.emptyTrashEnabled);
  ask(junk, MenuBarMonitorAction::systemJunk);
  ask(security, MenuBarMonitorAction::security);
  ask(vadUdara, MenuBarMonitorAction::vadUdara);
  ask(trash, MenuBarMonitorAction::emptyTrash);
  pair(junk, security);
  pair(vadUdara, trash);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(0, 2, 0, 0);
  auto* open = borderless("monitor.open", p.openText, {}, {}, accent);
  auto* preferences = borderless("monitor.preferences", {}, "gearshape.fill", p.preferencesTooltip, Qt::white);
  auto* quit = borderless("monitor.quit", p.quitText, {}, {}, secondary);
  ask(open, MenuBarMonitorAction::openMain);
  ask(preferences, MenuBarMonitorAction::preferences);
  ask(quit, MenuBarMonitorAction::quit);
  footer->addWidget(open);
  footer->addStretch(1);
  footer->addWidget(preferences);
  footer->addWidget(quit);
  column->addLayout(footer);
  // The width is fixed, so only the height can change here; it has to be fitted again because the
  // optional parts come and go between inputs.
  adjustSize();
}

}  // namespace sorvik
