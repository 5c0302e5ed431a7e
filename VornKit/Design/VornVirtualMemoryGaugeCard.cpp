/*
 * Shows a memory summary as a card with a header of badges and buttons, two gauge bars and a grid
 * of stat tiles. virtualMemoryCardLook turns the summary, language, accent and presence into a
 * look, and rebuild replaces the body's widgets with new ones made from it. setSummary and the
 * reply to refreshPresence rebuild only when their values changed. Presence queries and button
 * presses go through backgroundWork::run, with copies of what they need instead of the card's
 * members. The header and the column grids settle their arrangement from the width they get in
 * resize events.
 */
#include "VornKit/Design/VornVirtualMemoryGaugeCard.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornBadgeLabel.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornViewParts.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

QFont captionBold() { return VornFonts::system(11, QFont::Bold); }

// A small capsule badge with text in one colour.
QLabel* badge(const std::string& text, const QFont& font, const QColor& ink, const QColor& fill, int h, int v,
              const QString& name) {
  // The second argument is half the label's height, which rounds the ends fully: a font 12 high
  // with v = 2 gives (12 + 4) / 2 = 8. The contents margins below must use the same v.
  auto* label = new VornBadgeLabel(fill, (QFontMetrics(font).height() + 2 * v) / 2);
  label->setText(QString::fromStdString(text));
  label->setObjectName(name);
  label->setFont(font);
  viewParts::setTextColor(*label, ink);
  label->setContentsMargins(h, v, h, v);
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return label;
}

// Title, value and a 6-pixel bar with a gradient fill.
class GaugeBar : public QWidget {
 public:
  explicit GaugeBar(VornMemoryGaugeLook look) : look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is the taller of the two text lines, a gap of 5 and the bar of 6. paintEvent
    // takes the same 11 off again to find the text's height, so the numbers must change together.
    setFixedHeight(std::max(QFontMetrics(captionBold()).height(), QFontMetrics(valueFont()).height()) + 5 + 6);
    // The texts are painted rather than held by child labels, so assistive tools learn them from
    // this name.
    setAccessibleName(QString::fromStdString(look_.title + ": " + look_.value));
  }
  QSize sizeHint() const override { return {256, height()}; }
  double fillWidth() const { return memoryGaugeFillWidth(look_.fraction, width()); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int textHeight = height() - 11;
    painter.setFont(captionBold());
    painter.setPen(qColor(VornGlassTokens::textSecondary));
    painter.drawText(QRect(0, 0, width(), textHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(look_.title));
    painter.setFont(valueFont());
    painter.setPen(qColor(VornGlassTokens::textPrimary));
    painter.drawText(QRect(0, 0, width(), textHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(look_.value));
    // The track lies on the bottom 6 pixels, and its radius of 3 makes the ends round.
    const QRectF track(0, height() - 6, width(), 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 20));
    painter.drawRoundedRect(track, 3, 3);
    const double fill = fillWidth();
    // An empty gauge draws no fill over its track. The gradient ends where the fill ends, not at
    // the end of the track, so a fill of 64 in a bar of 256 still shows the whole fade within its
    // 64 pixels.
    if (fill > 0) {
      const QColor tint = qColor(look_.tint);
      QLinearGradient gradient(0, 0, fill, 0);
      gradient.setColorAt(0, tint);
      gradient.setColorAt(1, withAlpha(tint, 0.55));
      painter.setBrush(gradient);
      painter.drawRoundedRect(QRectF(0, track.top(), fill, 6), 3, 3);
    }
  }

 private:
  static QFont valueFont() { return VornFonts::monospaced(10.5, QFont::DemiBold); }
  VornMemoryGaugeLook look_;
};

// Label, value (shrinking to 0.8 before it is cut) and detail on a rounded
// surface.
class StatTile : public QWidget {
 public:
  explicit StatTile(VornMemoryStatTileLook look) : look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every tile keeps room for a detail line, so that a row of tiles is
    // even whether or not each has one.
    setFixedHeight(2 * 7 + QFontMetrics(labelFont()).height() + 2 + QFontMetrics(valueFont(1)).height() + 2 +
                   QFontMetrics(detailFont()).height());
    setAccessibleName(QString::fromStdString(look_.label + ": " + look_.value));
  }
  QSize sizeHint() const override { return {155, height()}; }

 protected:
  // The vertical steps repeat the sum in the constructor: 7 above, then each line's height with 2
  // between lines. A change to one needs the same change in the other, or the detail line is cut
  // or leaves a gap.
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColor(VornGlassTokens::surface1));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    // Text keeps 9 pixels free on either side: a tile 155 wide leaves 137 for it.
    const int inner = width() - 18;
    int y = 7;
    const auto line = [&](const QFont& font, const QColor& ink, const QString& text) {
      painter.setFont(font);
      painter.setPen(ink);
      const int lineHeight = QFontMetrics(font).height();
      painter.drawText(QRect(9, y, inner, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
      y += lineHeight + 2;
    };
    line(labelFont(), qColor(VornGlassTokens::textMuted),
         QFontMetrics(labelFont()).elidedText(QString::fromStdString(look_.label), Qt::ElideRight, inner));
    const QString value = QString::fromStdString(look_.value);
    // The value is measured at full size and drops to 0.8 in one step, from 10.5 to 8.4; what is
    // still too wide then ends in an ellipsis.
    QFont font = valueFont(1);
    if (QFontMetrics(font).horizontalAdvance(value) > inner) {
      font = valueFont(0.8);
    }
    painter.setFont(font);
    painter.setPen(qColor(look_.tint));
    // The line's height comes from the full-size font even when the value shrank, so the detail
    // lies at the same height in neighbouring tiles.
    const int valueHeight = QFontMetrics(valueFont(1)).height();
    painter.drawText(QRect(9, y, inner, valueHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(value, Qt::ElideRight, inner));
    y += valueHeight + 2;
    // Without a detail its room stays blank. A detail that is too long loses its middle, so both
    // its start and its end can be read.
    if (hasDetail()) {
      line(detailFont(), qColor(VornGlassTokens::textSecondary),
           QFontMetrics(detailFont()).elidedText(QString::fromStdString(*look_.detail), Qt::ElideMiddle, inner));
    }
  }

 private:
  bool hasDetail() const { return look_.detail && !look_.detail->empty(); }
  static QFont labelFont() { return VornFonts::system(9.5); }
  static QFont valueFont(double scale) { return VornFonts::monospaced(10.5 * scale, QFont::Bold); }
  static QFont detailFont() { return VornFonts::monospaced(9); }
  VornMemoryStatTileLook look_;
};

// Items in as many columns of at least `minimum` pixels as fit, in rows as
// tall as their tallest item. Its height follows its width (heightForWidth),
// so that the layout around it asks for the rows of the width it gives and
// keeps no band for the rows of a width it had before.
class AdaptiveColumns : public QWidget {
 public:
  AdaptiveColumns(int minimum, int columnSpacing, int rowSpacing)
      : minimum_(minimum), columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  // Adding takes ownership through setParent and announces a new size, but sets no position: that
  // happens in the next resize event. Items are therefore best added before the widget is laid
  // out, as rebuild does.
  void add(QWidget* item) {
    item->setParent(this);
    items_.push_back(item);
    updateGeometry();
  }
  bool hasHeightForWidth() const override { return true; }
  // Two gauges 25 high with a minimum of 256, a column spacing of 14 and a row spacing of 10 give
  // 25 at width 526, where both fit in a row, and 25 + 10 + 25 = 60 at width 400.
  int heightForWidth(int width) const override {
    const int columns = columnsFor(width);
    int height = 0;
    for (size_t first = 0; first < items_.size(); first += static_cast<size_t>(columns)) {
      height += (first > 0 ? rowSpacing_ : 0) + rowHeight(first, columns);
    }
    return height;
  }
  // The preferred width holds the items side by side: two gauges ask for 2 * 270 - 14 = 526.
  // Without items the sum is negative, and the minimum takes its place.
  QSize sizeHint() const override {
    const int width = static_cast<int>(items_.size()) * (minimum_ + columnSpacing_) - columnSpacing_;
    return {std::max(minimum_, width), heightForWidth(std::max(minimum_, width))};
  }
  QSize minimumSizeHint() const override { return {minimum_, heightForWidth(minimum_)}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
  }

 private:
  // n columns have n - 1 gaps, so one spacing is added to the width before dividing: with 155 and
  // 8, a width of 500 gives 508 / 163, hence 3. The upper bound lets a few items share the full
  // width instead of leaving empty columns. The lower bound of 1 keeps the loops that step by this
  // number moving, and the inner max keeps the clamp's bounds in order when there are no items.
  int columnsFor(int width) const {
    return std::clamp((width + columnSpacing_) / (minimum_ + columnSpacing_), 1,
                      std::max<int>(1, static_cast<int>(items_.size())));
  }
  // The end is cut to the number of items, since the last row may be partly filled.
  int rowHeight(size_t first, int columns) const {
    int tallest = 0;
    for (size_t index = first; index < std::min(items_.size(), first + static_cast<size_t>(columns)); ++index) {
      tallest = std::max(tallest, items_[index]->sizeHint().height());
    }
    return tallest;
  }
  void place() {
    const int columns = columnsFor(width());
    const double columnWidth = (width() - (columns - 1) * columnSpacing_) / static_cast<double>(columns);
    int top = 0;
    for (size_t first = 0; first < items_.size(); first += static_cast<size_t>(columns)) {
      const int height = rowHeight(first, columns);
      for (int column = 0; column < columns && first + static_cast<size_t>(column) < items_.size(); ++column) {
        // Both edges are rounded from exact positions instead of adding up rounded widths, so the
        // error does not grow along the row. At width 500 with 3 columns and a spacing of 8, a
        // column is 161.33 wide; the items span 0 to 161, 169 to 331 and 339 to 500, and the last
        // one meets the right edge.
        const int left = static_cast<int>(std::lround(column * (columnWidth + columnSpacing_)));
        const int right = static_cast<int>(std::lround(column * (columnWidth + columnSpacing_) + columnWidth));
        items_[first + static_cast<size_t>(column)]->setGeometry(left, top, right - left, height);
      }
      top += height + rowSpacing_;
    }
  }
  int minimum_;
  int columnSpacing_;
  int rowSpacing_;
  std::vector<QWidget*> items_;
};

}  // namespace

// The header: badges and buttons in one row when both fit, else stacked.
class HeaderArrangement : public QWidget {
 public:
  // buttons may be null, for a card without actions; the header then stays in one row.
  HeaderArrangement(QWidget* badges, QWidget* buttons) : badges_(badges), buttons_(buttons) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    layout_->addWidget(badges_, 1);
    if (buttons_ != nullptr) {
      layout_->addWidget(buttons_, 0, Qt::AlignVCenter);
    }
  }
  bool inOneRow() const { return layout_->direction() == QBoxLayout::LeftToRight; }
  // The 8 repeats the layout's spacing. Badges asking for 300 and buttons of 180 need 488: at that
  // width they share a row, at 487 the buttons go below. The alignment changes with the direction,
  // so that stacked buttons lie at the left edge under the badges.
  void arrange(int width) {
    const int needed = badges_->layout()->sizeHint().width() + 8 +
                       (buttons_ != nullptr ? buttons_->sizeHint().width() : 0);
    const bool oneRow = buttons_ == nullptr || needed <= width;
    layout_->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (buttons_ != nullptr) {
      layout_->setAlignment(buttons_, oneRow ? Qt::AlignVCenter : Qt::AlignLeft);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const bool before = inOneRow();
    arrange(event->size().width());
    // A switch between one row and two changes the height the header needs, so the layout around
    // it must measure again. The choice depends on the width alone, so the new height cannot
    // switch it back.
    if (before != inOneRow()) {
      updateGeometry();
    }
  }

 private:
  QWidget* badges_;
  QWidget* buttons_;
  QBoxLayout* layout_;
};

VornVirtualMemoryGaugeCard::VornVirtualMemoryGaugeCard(VornVirtualMemorySummary summary, VornLanguage language,
                                                       VornColor accentColor, VornSuiteApp sourceApp,
                                                       Feedback onFeedback, VornSuiteActions actions, QWidget* parent)
    : QWidget(parent), summary_(std::move(summary)), language_(language), accent_(accentColor),
      sourceApp_(sourceApp), onFeedback_(std::move(onFeedback)), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("virtualMemoryCard"));
  setAttribute(Qt::WA_TranslucentBackground);
  body_ = new QWidget;
  body_->setAttribute(Qt::WA_TranslucentBackground);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  bodyLayout_->setSpacing(10);
  auto* card = new VornGlassCard(14, 13, body_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card);
  // The first build uses the presence the card starts with, and the reply to the query may rebuild
  // it. rebuild also emits lookChanged, which nobody outside can be connected to yet, so an owner
  // has to read the first look itself.
  rebuild();
  refreshPresence();
}

// Gives the first button of that kind, or null when the look has none. The pointer holds until the
// next rebuild, which deletes the buttons.
QAbstractButton* VornVirtualMemoryGaugeCard::actionButton(VornSuiteCommandKind kind) const {
  for (const auto& [buttonKind, button] : buttons_) {
    if (buttonKind == kind) {
      return button;
    }
  }
  return nullptr;
}

bool VornVirtualMemoryGaugeCard::headerInOneRow() const { return header_ != nullptr && header_->inOneRow(); }

void VornVirtualMemoryGaugeCard::setSummary(VornVirtualMemorySummary summary, VornLanguage language) {
  // An equal summary in the same language leaves the widgets alone, and with them the focus and a
  // press in progress. A new language alone has to rebuild, as the look's texts are made in it.
  if (summary == summary_ && language == language_) {
    return;
  }
  summary_ = std::move(summary);
  language_ = language;
  rebuild();
}

// The query works on its own copy of actions_; the card's members are touched in the reply. An
// unchanged answer rebuilds nothing, so asking often does not replace buttons under the pointer.
void VornVirtualMemoryGaugeCard::refreshPresence() {
  askedOnce_ = true;
  backgroundWork::run<VornMemorySiblingPresence>(
      this,
      [actions = actions_] {
        return VornMemorySiblingPresence{actions.isCLIAvailable(VornSuiteApp::tindle),
                                         actions.isInstalled(VornSuiteApp::tindle)};
      },
      [this](VornMemorySiblingPresence presence) {
        if (presence.cliAvailable != presence_.cliAvailable || presence.installed != presence_.installed) {
          presence_ = presence;
          rebuild();
        }
      });
}

void VornVirtualMemoryGaugeCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The sibling may have been installed or removed while the card was hidden, so a show asks
  // again. Spontaneous show events come from the window system, as when a minimised window
  // returns, and do not ask.
  if (askedOnce_ && !event->spontaneous()) {
    refreshPresence();
  }
}

void VornVirtualMemoryGaugeCard::rebuild() {
  look_ = virtualMemoryCardLook(summary_, language_, accent_, presence_);
  // takeAt hands over the layout item, and deleting that does not delete its widget, so both are
  // deleted. The widgets go at once, not through deleteLater, so rebuild must not be called
  // directly from a signal of a button it made. Until the new parts are set below, buttons_ is
  // empty and header_ still points to the deleted header.
  while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  buttons_.clear();
  const QColor status = qColor(look_.status);

  auto* badges = new QWidget;
  auto* flow = new VornFlowLayout(7, 5, badges);
  flow->setContentsMargins(0, 0, 0, 0);
  // Icon and title share one widget, so the flow layout handles them as a single item and cannot
  // part them at a line break.
  auto* title = new QWidget;
  auto* titleRow = vorn::viewParts::row(title, 6);
  auto* icon = new QLabel;
  icon->setPixmap(VornSymbolIcon::icon("externaldrive.badge.timemachine", status, 14).pixmap(14, 14));
  auto* titleText = new QLabel(QString::fromStdString(look_.title));
  titleText->setObjectName(QStringLiteral("virtualMemoryCardTitle"));
  titleText->setFont(VornFonts::system(12, QFont::Bold));
  QPalette palette = titleText->palette();
  palette.setColor(QPalette::WindowText, qColor(VornGlassTokens::textPrimary));
  titleText->setPalette(palette);
  titleRow->addWidget(icon);
  titleRow->addWidget(titleText);
  title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  flow->addWidget(title);
  flow->addWidget(badge(look_.stateBadge, VornFonts::monospaced(9.5, QFont::Bold), status, withAlpha(status, 0.22), 7,
                        2, QStringLiteral("virtualMemoryState")));
  if (look_.showsLiveBadge) {
    const QColor success = qColor(VornGlassTokens::success);
    flow->addWidget(badge("Tindle Live", VornFonts::system(9.5, QFont::DemiBold), success, withAlpha(success, 0.18), 6,
                          2, QStringLiteral("virtualMemoryLive")));
  }
  if (look_.effectiveBadge) {
    flow->addWidget(badge(*look_.effectiveBadge, VornFonts::monospaced(9.5, QFont::DemiBold),
                          qColor(VornGlassTokens::textSecondary), qColor(VornGlassTokens::surface2), 6, 2,
                          QStringLiteral("virtualMemoryEffective")));
  }

  // Stays null when the look has no buttons, which HeaderArrangement accepts.
  QWidget* buttonRow = nullptr;
  if (!look_.buttons.empty()) {
    buttonRow = new QWidget;
    auto* row = vorn::viewParts::row(buttonRow, 6);
    for (const VornMemoryCardButton& action : look_.buttons) {
      auto* button = new VornGlassButton(action.symbol, QString::fromStdString(action.title));
      button->setObjectName(QStringLiteral("virtualMemoryAction"));
      button->setLabelFont(captionBold());
      button->setActive(action.active);
      button->setAccessibleName(QString::fromStdString(action.title));
      button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
      // The button is captured by value: the loop's reference points into look_, which the next
      // rebuild replaces.
      connect(button, &QAbstractButton::clicked, this, [this, action] { press(action); });
      row->addWidget(button);
      // The buttons share one object name, so actionButton tells them apart by the kind kept here.
      buttons_.emplace_back(action.kind, button);
    }
    buttonRow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  header_ = new HeaderArrangement(badges, buttonRow);
  bodyLayout_->addWidget(header_);

  // The two gauges lie side by side from a width of 2 * 256 + 14 = 526 and one above the other
  // below that.
  auto* gauges = new AdaptiveColumns(256, 14, 10);
  auto* physical = new GaugeBar(look_.physical);
  physical->setObjectName(QStringLiteral("physicalGauge"));
  auto* virtualArea = new GaugeBar(look_.virtualArea);
  virtualArea->setObjectName(QStringLiteral("virtualGauge"));
  gauges->add(physical);
  gauges->add(virtualArea);
  bodyLayout_->addWidget(gauges);

  // Four tiles in a row need 4 * 155 + 3 * 8 = 644 pixels; at 643 there is room for three.
  auto* tiles = new AdaptiveColumns(155, 8, 8);
  for (const VornMemoryStatTileLook& tile : look_.tiles) {
    auto* widget = new StatTile(tile);
    widget->setObjectName(QStringLiteral("virtualMemoryTile"));
    tiles->add(widget);
  }
  bodyLayout_->addWidget(tiles);
  // Shown now, not a turn later as a layout shows what is added to it: the
  // body was measured while the parts of a rebuild (a new language, a new
  // summary) were still hidden, and kept an empty band where they went.
  for (QWidget* part : {static_cast<QWidget*>(header_), static_cast<QWidget*>(gauges), static_cast<QWidget*>(tiles)}) {
    part->show();
  }
  // The new header has had no resize event yet, so it is arranged for the body's width here. Where
  // that is 0, 10000 stands in as ample room and gives one row, until a resize event decides
  // again.
  header_->arrange(body_->width() > 0 ? body_->width() : 10000);
  // Emitted last, so that a listener finds the new look, header and buttons in place.
  Q_EMIT lookChanged();
}

void VornVirtualMemoryGaugeCard::press(const VornMemoryCardButton& button) {
  // Copied out of the card, because the reply below may come when the card no longer exists; for
  // the same reason the work is tied to the application object and the lambdas do not capture the
  // card.
  const Feedback feedback = onFeedback_;
  if (!button.isCommand) {
    // The lab opens in the sibling; nothing is reported either way.
    backgroundWork::run<bool>(
        QCoreApplication::instance(),
        [send = actions_.send, kind = button.kind, from = sourceApp_] { return send(kind, from, VornSuiteApp::tindle); },
        [](bool /*sent*/) {});
    return;
  }
  // A command runs to its end and reports even when the card is gone.
  backgroundWork::run<VornSuiteCommandResult>(
      QCoreApplication::instance(),
      [execute = actions_.execute, kind = button.kind, from = sourceApp_] {
        return execute(kind, from, VornSuiteApp::tindle);
      },
      [feedback, button](VornSuiteCommandResult result) {
        // The feedback is optional, and calling an empty std::function would throw. The result's
        // success shapes the message and is also passed on its own.
        if (feedback) {
          feedback(memoryCardCommandMessage(button, result.succeeded, result.summary), result.succeeded);
        }
      });
}

}  // namespace vorn

#include "moc_VornVirtualMemoryGaugeCard.cpp"
