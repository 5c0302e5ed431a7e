/*
 * Builds the version and logs page as glass cards in a scroller, and the version pill that opens
 * that page in a dialog. The constructors lay out the fixed parts once; the release and log rows
 * stay empty until a show event runs reloadAll, which refreshes the model and then rebuilds both
 * lists from it. Each toolbar action goes to the model first, and the widgets it affects are then
 * redrawn from the model's new state. A close action decides whether the page gets its own ground,
 * header and Escape key. The pill keeps its last dialog after closing and replaces it at the next
 * opening.
 */
#include "VornKit/Design/VornVersionAndLogsView.h"

#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornFonts.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Design/VornVersionBadge.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Localization/VornText.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorn {
namespace {

using viewParts::qs;
using viewParts::symbolLabel;
using viewParts::textLabel;

// Text styles of the page.
QFont headlineFont() { return VornFonts::system(13, QFont::Bold); }
QFont captionFont(QFont::Weight weight = QFont::Normal) { return VornFonts::system(10, weight); }
QFont caption2Font() { return VornFonts::system(9.5); }

// A symbol and a text side by side, as a titled label.
QWidget* titledSymbol(std::string_view symbol, const std::string& text, const QFont& font, const VornColor& color) {
  auto* row = new QWidget;
  auto* layout = vorn::viewParts::row(row, 6);
  // The symbol is sized by the font's ascent, so it grows and shrinks with the text beside it.
  layout->addWidget(symbolLabel(symbol, QFontMetrics(font).ascent(), qColor(color)), 0, Qt::AlignVCenter);
  layout->addWidget(textLabel(qs(text), font, qColor(color)), 0, Qt::AlignVCenter);
  return row;
}

// A rounded rectangle of one fill behind its children.
class FilledPanel : public QWidget {
 public:
  // The translucent attribute keeps Qt from filling the widget's square background, so the corners
  // outside the rounded fill show what lies behind the panel.
  FilledPanel(QColor fill, double radius) : fill_(std::move(fill)), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glassShape::roundedRect(QRectF(rect()), radius_), fill_);
  }

 private:
  QColor fill_;
  double radius_;
};

// One "title: value" chip: the title is muted and the value bold monospaced. The colon is added
// here, so callers pass the bare title.
QWidget* infoChip(const std::string& title, const std::string& value) {
  auto* chip = new FilledPanel(qColor(VornGlassTokens::surface2), 6);
  auto* layout = new QHBoxLayout(chip);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(4);
  layout->addWidget(textLabel(qs(title + ":"), caption2Font(), qColor(VornGlassTokens::textMuted)));
  layout->addWidget(
      textLabel(qs(value), VornFonts::monospaced(9.5, QFont::Bold), qColor(VornGlassTokens::textPrimary)));
  // Fixed in both directions, the chip keeps its own size and leaves spare room in the row to the
  // stretch beside it.
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

// A vertical scroller never narrower than its page: the page keeps every
// text at its full width instead of being cut at the right edge, and a page
// that grows (a longer button label) widens the scroller's minimum with it.
class PageScrollArea : public QScrollArea {
 public:
  // Raises the scroller's minimum width to what the page, the scroll bar and both frame edges
  // need. With a page minimum of 700, a 14-pixel bar and no frame the result is at least 714. The
  // height is left to QScrollArea, because the page is meant to scroll that way.
  QSize minimumSizeHint() const override {
    QSize size = QScrollArea::minimumSizeHint();
    // Before a page is set there is nothing to measure, and the plain QScrollArea minimum stands.
    if (const QWidget* page = widget()) {
      const int scrollBar =
          verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
      size.setWidth(std::max(size.width(), page->minimumSizeHint().width() + scrollBar + 2 * frameWidth()));
    }
    return size;
  }

 protected:
  // QScrollArea installs itself as event filter on its page, so the page's layout requests pass
  // through here. A new page minimum makes this scroller's own hint stale; updateGeometry has the
  // outer layout ask for it again.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
      updateGeometry();
    }
    // The base class still has to see the event, since it resizes the page and adjusts the scroll
    // bars from the same filter.
    return QScrollArea::eventFilter(watched, event);
  }
};

// Takes the rows out of the layout, deletes them at once and empties the list, so no dangling
// pointer stays in it. A row must therefore not start a reload from its own handler: it would be
// deleted while that handler is still running.
void clearLayout(QVBoxLayout* layout, std::vector<QWidget*>& rows) {
  for (QWidget* row : rows) {
    layout->removeWidget(row);
    delete row;
  }
  rows.clear();
}

// The pill that opens the sheet: a version badge that takes clicks.
class BadgePill : public QAbstractButton {
 public:
  // The badge is a child that does the drawing, while this button supplies the click handling and
  // takes its size from the badge.
  BadgePill(const VornAppVersion& version, bool showBuild, QWidget* parent)
      : QAbstractButton(parent), badge_(new VornVersionBadge(version, showBuild, this)) {
    // Without this the badge would be the widget under the pointer and the button would not get
    // the presses.
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Clears the tooltip the badge sets for itself, so the one set on the pill is shown instead.
    badge_->setToolTip({});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    resize(badge_->sizeHint());
  }
  QSize sizeHint() const override { return badge_->sizeHint(); }

 protected:
  // QAbstractButton leaves paintEvent pure virtual, so it has to be defined; the badge paints the
  // whole pill, which leaves nothing to draw here.
  void paintEvent(QPaintEvent* /*event*/) override {}
  // The badge is not in a layout, so it is fitted to the button by hand at each resize.
  void resizeEvent(QResizeEvent* /*event*/) override { badge_->setGeometry(rect()); }

 private:
  VornVersionBadge* badge_;
};

}  // namespace

// Lays out the page around two nested hosts: with a close action the scroller sits inside the
// ground, without one it sits directly in this widget and the host's own background shows through.
// In that second case ground(), header() and brandMark() return null. No release or log rows are
// made here.
VornVersionAndLogsView::VornVersionAndLogsView(std::string appName, VornAppVersion version, VornAppLogger& logger,
                                               VornProductPalette palette, VornLanguage language,
                                               std::vector<VornReleaseLogRecord> fallbackReleases,
                                               std::function<void()> onClose, QWidget* parent, VornBundle bundle)
    : QWidget(parent),
      model_(std::move(appName), std::move(version), logger, language, std::move(fallbackReleases),
             std::move(bundle)),
      palette_(palette),
      onClose_(std::move(onClose)) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* host = root;
  // The same test guards the ground, the header and the Escape shortcut. The handlers behind the
  // last two call onClose_ without checking it, and calling an empty std::function throws.
  if (onClose_) {
    ground_ = new VornGroundBackground(palette_, this);
    auto* groundLayout = new QVBoxLayout(ground_);
    groundLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(ground_);
    host = groundLayout;
  }

  auto* scroll = new PageScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the page follow the viewport's width, so word-wrapped labels reflow instead of keeping
  // their first width.
  scroll->setWidgetResizable(true);
  // An always visible bar keeps the page width steady when rows come and go, and lets
  // PageScrollArea count its width at all times.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // No sideways scrolling is needed because PageScrollArea's minimum width already covers the
  // page.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The selector limits the rule to the scroll area; a bare declaration would also cascade to the
  // widgets inside the page.
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  auto* page = new QWidget;
  page->setAttribute(Qt::WA_TranslucentBackground);
  page->setAutoFillBackground(false);
  auto* stack = new QVBoxLayout(page);
  stack->setContentsMargins(18, 18, 18, 18);
  stack->setSpacing(16);
  if (onClose_) {
    header_ = makeHeader();
    stack->addWidget(header_);
  }
  stack->addWidget(makeSummaryCard());
  stack->addWidget(makeReleaseCard());
  stack->addWidget(makeLogsCard());
  // The stretch takes up spare height, so the cards stay at the top when the page is shorter than
  // the viewport.
  stack->addStretch(1);
  // The page is glass.
  viewParts::setGlassWidget(*scroll, page);
  host->addWidget(scroll);

  if (onClose_) {
    // A shortcut's default context is the window, so Escape works wherever the focus is within it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { onClose_(); });
  }
}

// Called only when there is a close action, which the close button's handler relies on. Sets
// brandMark_ as a side effect.
QWidget* VornVersionAndLogsView::makeHeader() {
  auto* header = new QWidget;
  auto* layout = vorn::viewParts::row(header, 10);
  // The emblem of the application the page is about; for a name the identity
  // catalogue does not know, the running application's own mark.
  const std::optional<VornAppIdentity> identity = resolveAppIdentity(model_.appName());
  brandMark_ =
      new VornBrandMark(24, identity ? VornBrandMarkStyle::app(*identity) : VornBrandMarkStyle::currentApp());
  layout->addWidget(brandMark_, 0, Qt::AlignVCenter);
  layout->addWidget(textLabel(qs(model_.headerTitle()), VornFonts::system(16, QFont::Bold), qColor({1, 1, 1, 1})), 0,
                    Qt::AlignVCenter);
  layout->addStretch(1);
  auto* close = new QToolButton;
  close->setAutoRaise(true);
  close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  close->setIcon(VornSymbolIcon::icon("xmark.circle.fill", qColor(VornGlassTokens::textSecondary), 18));
  close->setIconSize(QSize(18, 18));
  close->setCursor(Qt::PointingHandCursor);
  // The mark alone says nothing to a screen reader.
  close->setAccessibleName(qs(vornText("Close", "Kapat", model_.language())));
  connect(close, &QToolButton::clicked, this, [this] { onClose_(); });
  layout->addWidget(close, 0, Qt::AlignVCenter);
  return header;
}

// The texts and the log file's name are read from the model once, while the card is built;
// reloadAll does not touch this card.
QWidget* VornVersionAndLogsView::makeSummaryCard() {
  auto* content = new QWidget;
  auto* column = vorn::viewParts::column(content, 10);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  // The title symbol takes the product's accent colour, unlike the white ones of the other two
  // cards.
  top->addWidget(titledSymbol("tag.fill", model_.summaryTitle(), headlineFont(), accentColor(palette_)));
  top->addStretch(1);
  top->addWidget(new VornVersionBadge(model_.version(), true));
  column->addLayout(top);

  QLabel* text = textLabel(qs(model_.summaryText()), captionFont(), qColor(VornGlassTokens::textSecondary));
  text->setWordWrap(true);
  column->addWidget(text);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(12);
  chips->addWidget(infoChip(model_.versionChipTitle(), model_.versionChipValue()));
  chips->addWidget(infoChip(VornVersionLogsModel::buildChipTitle(), model_.buildChipValue()));
  chips->addStretch(1);
  chips->addWidget(new VornFeedbackButton(model_.appName(), model_.version(), VornFeedbackKind::feature,
                                          model_.language(), VornFeedbackButtonStyle::labeledPill));
  chips->addWidget(textLabel(qs(model_.logFileName()), VornFonts::monospaced(9.5), qColor(VornGlassTokens::textMuted)));
  column->addLayout(chips);
  return new VornGlassCard(16, 14, content);
}

// Makes the card's frame only: the title, the label for an empty history, and releaseList_, an
// empty layout that showReleases fills. That layout has to exist before the first reload.
QWidget* VornVersionAndLogsView::makeReleaseCard() {
  auto* content = new QWidget;
  auto* column = vorn::viewParts::column(content, 12);
  column->addWidget(titledSymbol("clock.arrow.circlepath", model_.releaseHistoryTitle(), headlineFont(), {1, 1, 1, 1}));
  noReleasesLabel_ = textLabel(qs(model_.noReleasesText()), captionFont(), qColor(VornGlassTokens::textSecondary));
  column->addWidget(noReleasesLabel_);
  releaseList_ = new QVBoxLayout;
  releaseList_->setSpacing(12);
  column->addLayout(releaseList_);
  return new VornGlassCard(16, 14, content);
}

// Builds the toolbar, the hidden folder note and the empty entry list, and connects the buttons.
// The handlers share one order: change the model, then redraw from it.
QWidget* VornVersionAndLogsView::makeLogsCard() {
  auto* content = new QWidget;
  auto* column = vorn::viewParts::column(content, 12);

  // One line: the title at the left, the controls at the right. The page is
  // never narrower than this line (PageScrollArea), so nothing wraps or is cut.
  toolbar_ = new QWidget;
  auto* toolbar = vorn::viewParts::row(toolbar_, 8);
  toolbarTitle_ = titledSymbol("doc.text.magnifyingglass", model_.logsTitle(), headlineFont(), {1, 1, 1, 1});
  toolbar->addWidget(toolbarTitle_, 0, Qt::AlignVCenter);
  toolbar->addStretch(1);

  // The picker's width is fixed, so switching levels or languages does not shift the buttons to
  // its right.
  levelPicker_ = new QWidget;
  levelPicker_->setFixedWidth(levelPickerWidth);
  auto* segments = vorn::viewParts::row(levelPicker_, 2);
  for (const auto& [level, title] : VornVersionLogsModel::levelOptions(model_.language())) {
    auto* segment = new VornGlassButton(qs(title));
    segment->setLabelFont(VornFonts::system(9, QFont::Medium));
    // Ignored drops the title's width from the layout's sums, so the segments share the picker
    // evenly; otherwise a longer title would claim more room than "All".
    segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The handler outlives the list this loop walks over, so it needs its own copy of the level
    // and not a reference into that list.
    const VornLogLevel chosen = level;
    // selectMinLevel also fetches the entries again, so showEntries must come after it to draw
    // rows for the new level.
    connect(segment, &QAbstractButton::clicked, this, [this, chosen] {
      model_.selectMinLevel(chosen);
      showLevel();
      showEntries();
    });
    segments->addWidget(segment);
    // Kept in the order of levelOptions, because showLevel matches buttons to levels by index.
    levelButtons_.push_back(segment);
  }
  toolbar->addWidget(levelPicker_, 0, Qt::AlignVCenter);

  refreshButton_ = new VornGlassButton("arrow.clockwise", QString());
  // The button has a symbol and no text, so the same phrase serves as its tooltip and as its name
  // for screen readers.
  refreshButton_->setToolTip(qs(model_.refreshHelp()));
  refreshButton_->setAccessibleName(qs(model_.refreshHelp()));
  connect(refreshButton_, &QAbstractButton::clicked, this, [this] {
    model_.refresh();
    showEntries();
  });
  copyButton_ = new VornGlassButton("doc.on.doc", qs(model_.copyButtonText()));
  connect(copyButton_, &QAbstractButton::clicked, this, [this] {
    // The model produces the text and this writer puts it on the system clipboard, which keeps the
    // model free of any clipboard access.
    model_.copy([](const std::string& text) {
      QClipboard* clipboard = QGuiApplication::clipboard();
      clipboard->clear();
      clipboard->setText(qs(text));
    });
    // Read again after the copy, which switches the model's text to "Copied". If the new label is
    // wider, the page's minimum grows and PageScrollArea passes that on.
    copyButton_->setLabel(qs(model_.copyButtonText()));
  });
  folderButton_ = new VornGlassButton("folder", qs(model_.folderButtonText()));
  connect(folderButton_, &QAbstractButton::clicked, this, [this] {
    // Hides the note of an earlier failure first, so a successful try leaves no outdated message
    // on screen.
    folderNote_->hide();
    // Told on the file manager's worker, shown on the GUI thread.
    model_.revealFolder([view = QPointer<VornVersionAndLogsView>(this)](bool shown) {
      // Posted to the application object and not to the view: the page may be gone by the time the
      // answer comes, and this thread must not use it to find out.
      QMetaObject::invokeMethod(
          qApp,
          [view, shown] {
            // Tested on the GUI thread, where widgets are destroyed, so the view cannot vanish
            // between this test and the lines below. A successful outcome changes nothing on the
            // page.
            if (view != nullptr && !shown) {
              view->folderNote_->setText(qs(view->model_.folderNotShownText()));
              view->folderNote_->show();
            }
          },
          Qt::QueuedConnection);
    });
  });
  clearButton_ = new VornGlassButton("trash", qs(model_.clearButtonText()));
  connect(clearButton_, &QAbstractButton::clicked, this, [this] {
    model_.clear();
    showEntries();
  });
  // Only the buttons with a text get the caption font; the refresh button shows a symbol alone.
  for (VornGlassButton* button : {copyButton_, folderButton_, clearButton_}) {
    button->setLabelFont(captionFont(QFont::Medium));
  }
  // This list sets the order of the buttons from left to right.
  for (VornGlassButton* button : {refreshButton_, copyButton_, folderButton_, clearButton_}) {
    toolbar->addWidget(button, 0, Qt::AlignVCenter);
  }
  column->addWidget(toolbar_);
  folderNote_ = textLabel(QString(), captionFont(), qColor(VornGlassTokens::warning));
  folderNote_->setWordWrap(true);
  // The note names the log folder, and selectable text lets the user copy that path.
  folderNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folderNote_->hide();
  column->addWidget(folderNote_);

  noEntriesLabel_ = textLabel(qs(model_.noEntriesText()), captionFont(), qColor(VornGlassTokens::textSecondary));
  noEntriesLabel_->setContentsMargins(0, 8, 0, 8);
  column->addWidget(noEntriesLabel_);
  entryList_ = new QVBoxLayout;
  entryList_->setSpacing(4);
  column->addLayout(entryList_);
  // Marks the model's initial level, since no segment has been clicked yet. It has to run after
  // the loop that fills levelButtons_.
  showLevel();
  return new VornGlassCard(16, 14, content);
}

// The model goes first because the two show methods only draw what it holds. Its reload also
// fetches the log entries, so no separate refresh is needed here.
void VornVersionAndLogsView::reloadAll() {
  model_.reloadAll();
  showReleases();
  showEntries();
}

// Reloading here, before the base class handles the event, means the rows are rebuilt on every
// show, and a page that was hidden does not come back with old lines.
void VornVersionAndLogsView::showEvent(QShowEvent* event) {
  reloadAll();
  QWidget::showEvent(event);
}

// Sets every button, not just the clicked one, so the earlier choice is switched off in the same
// pass. Button and option share an index; the option list must not become shorter than the button
// list.
void VornVersionAndLogsView::showLevel() {
  const auto options = VornVersionLogsModel::levelOptions(model_.language());
  for (size_t index = 0; index < levelButtons_.size(); ++index) {
    levelButtons_[index]->setActive(options[index].first == model_.selectedMinLevel());
  }
}

// Rebuilds the release list from scratch. Pointers taken from releaseRows() before this call are
// dangling afterwards, so hosts have to fetch them again.
void VornVersionAndLogsView::showReleases() {
  clearLayout(releaseList_, releaseRowWidgets_);
  const auto rows = model_.releaseRows();
  // The label takes the place of the list when the model has no releases, and hides as soon as
  // there is one.
  noReleasesLabel_->setVisible(rows.empty());
  for (const auto& release : rows) {
    auto* row = new FilledPanel(qColor(VornGlassTokens::surface1), 10);
    // The record's id becomes the object name, so a single row can be found with findChild.
    row->setObjectName(qs(release.id));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(5);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(
        textLabel(qs(release.versionText), VornFonts::monospaced(11, QFont::Bold), qColor(accentColor(palette_))));
    line->addWidget(
        textLabel(qs(release.buildText), VornFonts::monospaced(9.5), qColor(VornGlassTokens::textSecondary)));
    line->addStretch(1);
    line->addWidget(textLabel(qs(release.date), VornFonts::monospaced(9.5), qColor(VornGlassTokens::textMuted)));
    column->addLayout(line);
    // A release without a summary gets no label, since an empty one would still take a line's
    // height and the column's spacing.
    if (!release.summary.empty()) {
      QLabel* summary =
          textLabel(qs(release.summary), captionFont(QFont::Medium), qColor(VornGlassTokens::textPrimary));
      summary->setWordWrap(true);
      column->addWidget(summary);
    }
    for (const std::string& detail : release.details) {
      QLabel* bullet = textLabel(qs("\u2022 " + detail), caption2Font(), qColor(VornGlassTokens::textSecondary));
      bullet->setWordWrap(true);
      column->addWidget(bullet);
    }
    releaseList_->addWidget(row);
    // Added to a page that may be on screen already: shown at once, not on
    // the next pass of the event loop.
    row->show();
    releaseRowWidgets_.push_back(row);
  }
}

// Rebuilds the log rows the way showReleases does its own, with the same effect on pointers from
// entryRows(). It does not query the logger: the caller has to refresh the model first.
void VornVersionAndLogsView::showEntries() {
  clearLayout(entryList_, entryRowWidgets_);
  const auto rows = model_.entryRows();
  noEntriesLabel_->setVisible(rows.empty());
  for (const auto& entry : rows) {
    auto* row = new FilledPanel(withAlphaScaled(VornGlassTokens::surface1, 0.65), 6);
    row->setObjectName(qs(entry.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 3, 6, 3);
    line->setSpacing(8);
    QLabel* time = textLabel(qs(entry.time), VornFonts::monospaced(10), qColor(VornGlassTokens::textMuted));
    // Fixed widths line the columns up across rows that share no common layout. With the left
    // margin of 6 and gaps of 8, every message starts at 6 + 66 + 8 + 42 + 8 + 82 + 8 = 220
    // pixels.
    time->setFixedWidth(66);
    QLabel* level = textLabel(qs(entry.level), VornFonts::monospaced(9.5, QFont::Bold),
                              qColor(VornVersionLogsModel::levelColor(entry.levelValue)));
    level->setFixedWidth(42);
    QLabel* category =
        textLabel(qs(entry.category), VornFonts::monospaced(10), withAlphaScaled(accentColor(palette_), 0.9));
    category->setFixedWidth(82);
    QLabel* message = textLabel(qs(entry.message), VornFonts::system(11), qColor(VornGlassTokens::textPrimary));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Top alignment keeps these three level with the first line of a message that wraps over
    // several.
    for (QLabel* column : {time, level, category}) {
      line->addWidget(column, 0, Qt::AlignTop | Qt::AlignLeft);
    }
    // The only item with a stretch factor, so the message takes the width that is left.
    line->addWidget(message, 1, Qt::AlignTop);
    entryList_->addWidget(row);
    row->show();
    entryRowWidgets_.push_back(row);
  }
}

// logger_ is a reference, so the logger must outlive this widget. The fallback looks up the shared
// logger by appName_, not by the parameter, which has been moved from by then; this works because
// appName_ is declared before logger_ and is therefore initialised first.
VornVersionBadgeButton::VornVersionBadgeButton(std::string appName, VornAppVersion version, VornAppLogger* logger,
                                               VornProductPalette palette, VornLanguage language, bool showBuild,
                                               bool showFeedbackButton, QWidget* parent)
    : QWidget(parent),
      appName_(std::move(appName)),
      version_(std::move(version)),
      logger_(logger != nullptr ? *logger : VornAppLogger::shared(appName_)),
      palette_(palette),
      language_(language) {
  auto* layout = vorn::viewParts::row(this, 5);
  auto* pill = new BadgePill(version_, showBuild, this);
  // Set on the pill because the badge inside it has had its own tooltip cleared.
  pill->setToolTip(qs(VornVersionLogsModel::badgeHelp(version_, language_)));
  connect(pill, &QAbstractButton::clicked, this, [this] { present(); });
  pill_ = pill;
  layout->addWidget(pill_);
  if (showFeedbackButton) {
    feedback_ = new VornFeedbackButton(appName_, version_, VornFeedbackKind::feature, language_,
                                       VornFeedbackButtonStyle::compactIcon, std::nullopt, this);
    layout->addWidget(feedback_);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A closed sheet is only hidden and the pointer stays set, so visibility has to be tested as well
// as null.
bool VornVersionBadgeButton::isPresented() const { return sheet_ != nullptr && sheet_->isVisible(); }

// Does nothing while the sheet is open. Otherwise it deletes the previous, closed sheet and builds
// a new one. The deletion waits until now because closing starts in a handler of a widget inside
// the sheet, which must not be destroyed while it runs.
void VornVersionBadgeButton::present() {
  if (isPresented()) {
    return;
  }
  // Every presentation starts a fresh page (and with it a fresh "Copy").
  delete sheet_;
  sheet_ = new QDialog(this);
  // Blocks the window the badge is in while the sheet is open, yet present() itself returns at
  // once because the sheet is opened with show().
  sheet_->setWindowModality(Qt::WindowModal);
  sheet_->setWindowTitle(qs(appName_));
  // The page's own minimum counts as well: the sheet's minimum follows the
  // layout and grows when the page needs more than 720 pixels.
  auto* layout = new QGridLayout(sheet_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setColumnMinimumWidth(0, sheetMinimumWidth);
  layout->setRowMinimumHeight(0, sheetMinimumHeight);
  // The close action captures the dialog itself and not this object. The page holding that action
  // is a child of the dialog, so the pointer is valid for as long as the action can be called.
  QDialog* sheet = sheet_;
  // The fallback list is empty, so the history in this sheet comes from the bundled records alone.
  // Passing a close action gives the page its ground, header and Escape key.
  layout->addWidget(new VornVersionAndLogsView(appName_, version_, logger_, palette_, language_, {},
                                               [sheet] { sheet->close(); }, sheet_),
                    0, 0);
  sheet_->show();
}

}  // namespace vorn

#include "moc_VornVersionAndLogsView.cpp"
