/*
 * Offers actions on the sibling applications that are present, as a wrapping row of chips, and
 * carries out a clicked one off the GUI thread. refreshPresence() asks in the background which
 * siblings are there; its answer, like new values from setInputs(), leads to rebuild(), which gets
 * the chips from suiteStripChips() and replaces the buttons only when they differ. chips_ and
 * buttons_ run in parallel, index by index. A click goes to run(), which reports the outcome to
 * the host's feedback function.
 */
#include "VornKit/Design/VornSuiteQuickActionsStrip.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace vorn {
namespace {

// One chip: symbol and title in the tint on a capsule of the tint, white on
// a stronger capsule when emphasised.
class SuiteChipButton : public QAbstractButton {
 public:
  SuiteChipButton(const VornSuiteChip& chip, bool compact)
      : tint_(qColor(chip.tint)), symbol_(chip.symbol), emphasized_(chip.emphasized), compact_(compact) {
    setObjectName(QStringLiteral("suiteChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setText(QString::fromStdString(chip.title));
    setToolTip(QString::fromStdString(chip.help));
    setAccessibleName(text());
    setAccessibleDescription(toolTip());
    setFont(VornFonts::system(compact ? 10 : 11, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    // The 5 is the gap between symbol and title and appears again in paintEvent(); the two must
    // change together, or the title no longer fits. A compact chip with a title 40 wide takes 2 *
    // 8 + 10 + 5 + 40 = 71 pixels.
    return {2 * horizontal() + iconSide() + 5 + metrics.horizontalAdvance(text()),
            2 * vertical() + std::max(metrics.height(), iconSide())};
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.78 : 1.0);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    glassShape::fillAndStrokeInside(painter, bounds, glassShape::capsuleRadius,
                                    withAlpha(tint_, emphasized_ ? 0.30 : 0.14),
                                    withAlpha(tint_, emphasized_ ? 0.65 : 0.32));
    const QColor ink = emphasized_ ? QColor(Qt::white) : tint_;
    const int side = iconSide();
    VornSymbolIcon::icon(symbol_, ink, side)
        .paint(&painter, QRect(horizontal(), (height() - side) / 2, side, side));
    painter.setPen(ink);
    painter.setFont(font());
    const int x = horizontal() + side + 5;
    painter.drawText(QRect(x, 0, width() - x - horizontal(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(withAlpha(ink, 0.8), 1));
      // The focus ring lies one pixel inside the capsule, and its radius is half its own height,
      // which keeps the ends round: a chip 21 high has bounds of 20, a ring of 18 and a radius of
      // 9.
      painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), bounds.height() / 2 - 1, bounds.height() / 2 - 1);
    }
  }

 private:
  int horizontal() const { return compact_ ? 8 : 10; }
  int vertical() const { return compact_ ? 4 : 5; }
  int iconSide() const { return compact_ ? 10 : 11; }

  QColor tint_;
  std::string symbol_;
  bool emphasized_;
  bool compact_;
};

// The order in which siblings are asked, and so their order in present_. The application the strip
// belongs to is left out later, in refreshPresence().
constexpr VornSuiteApp siblings[] = {VornSuiteApp::tindle, VornSuiteApp::wendrop, VornSuiteApp::vastrel};

}  // namespace

// Makes no chip itself: it stores the inputs and starts the presence query, and the buttons come
// with rebuild() once the answer is in.
VornSuiteQuickActionsStrip::VornSuiteQuickActionsStrip(VornSuiteApp currentApp, std::optional<int64_t> frozenAppCount,
                                                       std::optional<int64_t> problematicCount, VornLanguage language,
                                                       bool compact, Feedback onFeedback, VornSuiteActions actions,
                                                       QWidget* parent)
    : QWidget(parent), currentApp_(currentApp), onFeedback_(std::move(onFeedback)), actions_(std::move(actions)),
      compact_(compact) {
  setObjectName(QStringLiteral("suiteQuickActions"));
  setAttribute(Qt::WA_TranslucentBackground);
  input_.currentApp = currentApp;
  input_.frozenAppCount = frozenAppCount;
  input_.problematicCount = problematicCount;
  input_.language = language;
  input_.compact = compact;

  // The chips wrap onto more lines when the strip is narrower than they
  // need: none is ever cut at the strip's edge.
  flow_ = new VornFlowLayout(compact ? 6 : 8, compact ? 4 : 6, this);
  if (compact) {
    flow_->setContentsMargins(2, 0, 2, 0);
  } else {
    flow_->setContentsMargins(14, 7, 14, 7);
  }
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Tells a parent layout that the height follows from the width, because a narrower strip wraps
  // its chips onto more lines.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  setVisible(false);  // until the first answer says a sibling is there
  refreshPresence();
}

// Relies on rebuild() filling buttons_ in the order of chips_. Null when no chip of this kind is
// shown; otherwise the pointer lasts until a rebuild() that replaces the chips.
QAbstractButton* VornSuiteQuickActionsStrip::chipButton(VornSuiteCommandKind kind) const {
  for (size_t index = 0; index < chips_.size(); ++index) {
    if (chips_[index].kind == kind) {
      return buttons_[index];
    }
  }
  return nullptr;
}

void VornSuiteQuickActionsStrip::setInputs(std::optional<int64_t> frozenAppCount,
                                           std::optional<int64_t> problematicCount, VornLanguage language) {
  // Unchanged values end here, without a rebuild and without chipsChanged().
  if (input_.frozenAppCount == frozenAppCount && input_.problematicCount == problematicCount &&
      input_.language == language) {
    return;
  }
  input_.frozenAppCount = frozenAppCount;
  input_.problematicCount = problematicCount;
  input_.language = language;
  rebuild();
}

void VornSuiteQuickActionsStrip::refreshPresence() {
  askedOnce_ = true;
  // The answer on its way is fresh enough: a strip shown right after it is
  // made would otherwise ask twice.
  if (presencePending_) {
    return;
  }
  presencePending_ = true;
  backgroundWork::run<std::vector<VornSuiteApp>>(
      this,
      [actions = actions_, currentApp = currentApp_] {
        std::vector<VornSuiteApp> present;
        for (const VornSuiteApp sibling : siblings) {
          // Either answer is enough, and isInstalled() is asked only when the first says no, which
          // spares a second look at the system.
          if (sibling != currentApp && (actions.isCLIAvailable(sibling) || actions.isInstalled(sibling))) {
            present.push_back(sibling);
          }
        }
        return present;
      },
      [this](std::vector<VornSuiteApp> present) {
        // Lowered before rebuild(), which emits chipsChanged(): a listener that calls
        // refreshPresence() in reply then starts a new query instead of being turned away.
        presencePending_ = false;
        present_ = std::move(present);
        rebuild();
      });
}

void VornSuiteQuickActionsStrip::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Shown again after a while: a sibling may have come or gone meanwhile.
  if (askedOnce_ && !event->spontaneous() && !showingChips_) {
    refreshPresence();
  }
}

void VornSuiteQuickActionsStrip::rebuild() {
  // The presence test is added to a copy, so input_ keeps only the host's own values. Until the
  // first answer present_ is empty and no application counts as present.
  VornSuiteStripInput input = input_;
  input.isPresent = [this](VornSuiteApp app) {
    return std::find(present_.begin(), present_.end(), app) != present_.end();
  };
  std::vector<VornSuiteChip> chips = suiteStripChips(input);
  // The sizes are compared first because this form of std::equal() reads as many elements from the
  // second list as the first one has. Keeping equal chips' buttons also keeps the keyboard focus
  // and a press under way, which replacing them would lose. No chips before and none now counts as
  // the same, too.
  const bool same = chips.size() == chips_.size() &&
                    std::equal(chips.begin(), chips.end(), chips_.begin(), [](const auto& a, const auto& b) {
                      return a.kind == b.kind && a.title == b.title && a.help == b.help && a.emphasized == b.emphasized;
                    });
  if (same) {
    Q_EMIT chipsChanged();
    return;
  }
  chips_ = std::move(chips);
  for (QAbstractButton* button : buttons_) {
    delete button;
  }
  buttons_.clear();
  delete header_;
  header_ = nullptr;
  // The title label is a child of header_ and was deleted with it, so only the pointer is left to
  // clear.
  headerTitle_ = nullptr;
  // takeAt() hands the item to the caller. Deleting an item does not delete its widget, which is
  // why the buttons and the header are deleted separately above.
  while (QLayoutItem* item = flow_->takeAt(0)) {
    delete item;
  }
  if (chips_.empty()) {
    // Nothing to offer: no header, no background, no space.
    setVisible(false);
    Q_EMIT chipsChanged();
    return;
  }
  std::vector<SuiteChipButton*> made;
  for (const VornSuiteChip& chip : chips_) {
    auto* button = new SuiteChipButton(chip, compact_);
    // The connection holds its own copy of the chip, so a click needs no lookup in chips_.
    connect(button, &QAbstractButton::clicked, this, [this, chip] { run(chip); });
    made.push_back(button);
  }
  if (!compact_) {
    // As tall as a chip, so that its symbol and title stand in the middle
    // of the chips' line.
    const QColor muted = qColor(VornGlassTokens::textMuted);
    header_ = new QWidget;
    // front() is there to ask, because an empty list has returned above. The chips share one font
    // and symbol size, so any of them gives the height.
    header_->setFixedHeight(made.front()->sizeHint().height());
    auto* icon = new QLabel;
    icon->setPixmap(VornSymbolIcon::icon("square.grid.2x2.fill", muted, 10).pixmap(10, 10));
    headerTitle_ = new QLabel(QString::fromStdString(vornText("Suite Actions", "Suite Hızlı İşlemler", input_.language)));
    headerTitle_->setObjectName(QStringLiteral("suiteQuickActionsTitle"));
    headerTitle_->setFont(VornFonts::system(10.5, QFont::Bold));
    QPalette palette = headerTitle_->palette();
    palette.setColor(QPalette::WindowText, muted);
    headerTitle_->setPalette(palette);
    auto* header = new QHBoxLayout(header_);
    header->setContentsMargins(0, 0, 2, 0);
    header->setSpacing(5);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    header->addWidget(headerTitle_, 0, Qt::AlignVCenter);
    flow_->addWidget(header_);
    header_->show();
  }
  // Shown now, not a turn later as a layout shows what is added to it: the
  // strip's height is asked of what it shows.
  for (SuiteChipButton* button : made) {
    flow_->addWidget(button);
    button->show();
    buttons_.push_back(button);
  }
  updateGeometry();
  // setVisible(true) can deliver showEvent() before it returns, so the flag must be up before the
  // call and can come down right after it.
  showingChips_ = true;
  setVisible(true);
  showingChips_ = false;
  update();
  Q_EMIT chipsChanged();
}

void VornSuiteQuickActionsStrip::run(const VornSuiteChip& chip) {
  // The outcome reaches the host even when the strip is gone by then: the
  // command ran, and the host asked to hear how it went.
  QObject* context = QCoreApplication::instance();
  // Copied now, because the answer may arrive after the strip is gone. The message is therefore in
  // the language that was set at the click, even if it changes while the command runs.
  const Feedback feedback = onFeedback_;
  const VornLanguage language = input_.language;
  // A command brings back a result whose summary goes into the message. Opening a sibling's screen
  // gives only yes or no, and for that the chip carries two finished messages.
  if (chip.isCommand) {
    backgroundWork::run<VornSuiteCommandResult>(
        context, [execute = actions_.execute, chip, from = currentApp_] { return execute(chip.kind, from, chip.sibling); },
        [feedback, chip, language](VornSuiteCommandResult result) {
          // The host may supply no feedback function. The command still runs, but calling an empty
          // std::function would throw.
          if (feedback) {
            feedback(suiteCommandMessage(chip, result.succeeded, result.summary, language), result.succeeded);
          }
        });
    return;
  }
  backgroundWork::run<bool>(
      context, [send = actions_.send, chip, from = currentApp_] { return send(chip.kind, from, chip.sibling); },
      [feedback, chip](bool sent) {
        if (feedback) {
          feedback(sent ? chip.successMessage : chip.failureMessage, sent);
        }
      });
}

void VornSuiteQuickActionsStrip::paintEvent(QPaintEvent* /*event*/) {
  // A compact strip has no background, and an empty one has nothing to put it behind.
  if (compact_ || chips_.empty()) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(qColor(VornGlassTokens::surface1));
  // A widget paints before its children, so the chips and the header come out on top of this.
  painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
}

void VornSuiteQuickActionsStrip::setBackgroundCornerRadius(double radius) {
  // The radius affects only the painting, so a repaint is enough and no layout is needed. A
  // compact strip shows no difference.
  cornerRadius_ = radius;
  update();
}

}  // namespace vorn

#include "moc_VornSuiteQuickActionsStrip.cpp"
