/*
 * Builds the protection panel once and then keeps it in step with the view model. The constructor
 * makes a header card and a stack holding a scanning card, an empty card and a page for threats,
 * extensions and privacy traces; refreshNow then fills in the texts and picks the page. Clicks go
 * only to the view model, whose change signal schedules the next refresh through ViewRefresh.
 * Threat rows and posture tiles depend on the report and the language, so they are remade only
 * when one of those changes, while the other widgets live as long as the panel.
 */
#include "SorvikApp/Views/Protection/ProtectionAndPrivacyView.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Protection/ProtectionLists.h"
#include "SorvikApp/Views/Protection/ProtectionPresenter.h"
#include "SorvikApp/Views/Shared/FocusPlace.h"
#include "SorvikApp/Views/Shared/ListRowPainting.h"
#include "SorvikApp/Views/Shared/ModeHeader.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "SorvikCore/Protection/PersistenceRules.h"
#include "VornKit/Design/VornActivitySpinner.h"
#include "VornKit/Design/VornBadgeLabel.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornSymbolIcon.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {
using shellWidgets::qs;

namespace S = PanelStyle;
namespace ProtP = ProtectionPresenter;
namespace RowPaint = ListRowPainting;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::setTextColor;
using shellWidgets::setTextIfChanged;
using shellWidgets::stateCard;
using shellWidgets::StateCard;
using shellWidgets::symbolLabel;

// A capsule of `text` in `colour` on `colour` at `fillOpacity`.
QWidget* protBadge(const QString& text, const QFont& font, const QColor& colour, double fillOpacity,
                   int horizontalPadding, int verticalPadding) {
  // The text keeps the full colour and only this copy is made translucent, so one accent serves
  // both: at a fillOpacity of 0.15 the capsule is a 15 percent tint of its own text colour.
  QColor fill = colour;
  fill.setAlphaF(static_cast<float>(fillOpacity));
  auto* badge = new shellWidgets::ShapeBackground(fill, Qt::transparent, vorn::glassShape::capsuleRadius);
  auto* row = new QHBoxLayout(badge);
  row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
  QLabel* label = fontLabel(font, colour, badge);
  label->setText(text);
  row->addWidget(label);
  // Fixed in both directions keeps the capsule at the size of its text and padding; otherwise a
  // layout with room to spare could stretch it.
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

// One line of text cut in its middle when it is too long (a path keeps its
// start and its end).
class ProtectionMiddleElidedLabel : public QWidget {
 public:
  // The parameter is moved into text_ first, so the body must read the member: by then the
  // parameter no longer reliably holds the text. The accessible name gets the whole text, since
  // what is painted may be cut.
  ProtectionMiddleElidedLabel(QString text, const QFont& font, const QColor& colour)
      : text_(std::move(text)), colour_(colour) {
    setFont(font);
    setMinimumWidth(40);
    setFixedHeight(QFontMetrics(font).height());
    // Ignored means the length of the path never widens the row; the label takes the width it is
    // given, down to the minimum of 40, and paintEvent cuts the text to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(text_);
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_);
    // The cut is worked out at each paint from the current width, so a resize needs no extra
    // handling and text_ stays whole.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text_, Qt::ElideMiddle, width()));
  }

 private:
  QString text_;
  QColor colour_;
};

// A plain symbol button without chrome.
QToolButton* protSymbolButton(std::string_view symbol, const QColor& tint, const QString& name) {
  // Made without a parent; the layout the caller adds it to gives it one. As it shows only a
  // symbol, the name serves as both tooltip and accessible name.
  auto* button = new QToolButton;
  button->setIcon(vorn::VornSymbolIcon::icon(symbol, tint, 18));
  button->setIconSize(QSize(18, 18));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setAccessibleName(name);
  button->setToolTip(name);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  return button;
}

QScrollArea* protScroll(QWidget* content, Qt::ScrollBarPolicy vertical) {
  auto* scroll = new QScrollArea;
  // The viewport and the content show the card under them.
  shellWidgets::setGlassWidget(*scroll, content);
  // The content follows the viewport's width instead of keeping its own, which is what makes
  // wrapped labels inside it break their lines anew when the panel is resized.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(vertical);
  return scroll;
}

}  // namespace

// ---- The posture grid ----

ProtectionPostureGrid::ProtectionPostureGrid(QWidget* parent) : QWidget(parent) {
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(10);
  grid_->setVerticalSpacing(10);
}

void ProtectionPostureGrid::setTiles(std::vector<QWidget*> tiles) {
  // The grid owns the tiles it is given, and a new set replaces the old one completely. Old tiles
  // leave the layout at once so that they hold no cells, but are deleted only when control is back
  // in the event loop, so a tile is not destroyed in the middle of an event of its own. An empty
  // vector simply clears the grid.
  for (QWidget* tile : tiles_) {
    grid_->removeWidget(tile);
    tile->deleteLater();
  }
  tiles_ = std::move(tiles);
  for (QWidget* tile : tiles_) {
    tile->setParent(this);
  }
  columns_ = 0;
  place(ProtP::postureColumns(width()));
}

void ProtectionPostureGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int columns = ProtP::postureColumns(width());
  // Resize events come in quick succession while a window is dragged. The tiles are laid out again
  // only when the number of columns changes; within the same number the column stretches share out
  // the new width.
  if (columns != columns_) {
    place(columns);
  }
}

void ProtectionPostureGrid::place(int columns) {
  for (QWidget* tile : tiles_) {
    grid_->removeWidget(tile);
  }
  // Runs over the larger of the old and new counts so that dropped columns lose their stretch.
  // Going from 4 columns to 2, columns 0 and 1 get stretch 1 while 2 and 3 go back to 0; left at
  // 1, the empty columns would still take a share of the width.
  for (int column = 0; column < std::max(columns, columns_); ++column) {
    grid_->setColumnStretch(column, column < columns ? 1 : 0);
  }
  columns_ = columns;
  for (size_t index = 0; index < tiles_.size(); ++index) {
    // Fills row by row: with 3 columns, the tile at index 5 lands in row 1, column 2. The count is
    // a divisor here, so it must be at least 1.
    grid_->addWidget(tiles_[index], static_cast<int>(index) / columns, static_cast<int>(index) % columns);
    // setParent leaves a widget hidden, so tiles that have just been handed over must be shown
    // explicitly.
    tiles_[index]->show();
  }
}

// ---- The panel ----

ProtectionAndPrivacyView::ProtectionAndPrivacyView(CleanWorkspaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
  // Many labels and buttons below are created with no text. Their wording depends on the language
  // and the report, so it is set in refreshNow, which the constructor calls last.
  setObjectName(QStringLiteral("protectionPanel"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = shellWidgets::column(this, 12);

  // ---- The header card ----
  std::array<std::string_view, allProtectionSubModes().size()> symbols{};
  // The symbols are stored by the numeric value of the mode, whereas the click handler and
  // refreshNow look modes up by position in allProtectionSubModes(). The two agree only while each
  // mode's value equals its position in that list, so keep them together when adding or reordering
  // modes.
  for (const ProtectionSubMode mode : allProtectionSubModes()) {
    symbols[static_cast<size_t>(mode)] = ProtP::modeSymbol(mode);
  }
  const ModeHeader modeHeader = makeModeHeader(symbols, this, [this](size_t index) {
    // Only the choice is recorded here. The page and the highlighted button follow in refreshNow,
    // which reads the mode back from the view model.
    viewModel_.protectionSubMode.set(allProtectionSubModes()[index]);
  });
  std::copy(modeHeader.buttons.begin(), modeHeader.buttons.end(), modes_.begin());
  QWidget* headerBody = modeHeader.body;
  QHBoxLayout* header = modeHeader.row;
  score_ = new vorn::VornBadgeLabel(S::token(Tokens::surface2), 10, headerBody);
  score_->setFont(S::font(S::caption, QFont::Bold));
  // Padded 10 by 5, the text set in by half an "x" as a framed label's is.
  const int indent = QFontMetrics(score_->font()).horizontalAdvance(QLatin1Char('x'));
  // The two halves add up to the whole indent even when it is odd: for an indent of 7 the left
  // margin is 10 + 3 = 13 and the right 10 + 7 - 3 = 14.
  score_->setContentsMargins(10 + indent / 2, 5, 10 + indent - indent / 2, 5);
  score_->setObjectName(QStringLiteral("securityScore"));
  header->addWidget(score_);
  scan_ = new vorn::VornPrimaryButton(QString(), headerBody);
  scan_->setSymbolName("magnifyingglass");
  header->addWidget(scan_);
  column->addWidget(modeHeader.card);
  unreadable_ = new UnreadablePlacesNotice(this);
  column->addWidget(unreadable_);

  content_ = new QStackedWidget;
  column->addWidget(content_, 1);

  // ---- Scanning and empty cards ----
  const StateCard scanning =
      stateCard(new vorn::VornActivitySpinner(32, QColor(0x38, 0xBD, 0xF8)), false, nullptr,
                    S::font(13, QFont::DemiBold));
  scanningCard_ = scanning.card;
  focusPlace::takesKeysWhileBusy(*scanningCard_);
  scanningText_ = scanning.title;
  emptyButton_ = new vorn::VornPrimaryButton(QString());
  emptyButton_->setSymbolName("shield.fill");
  const StateCard empty = stateCard(symbolLabel("shield.lefthalf.filled.badge.checkmark", 42, QColor(0x38, 0xBD, 0xF8)),
                                            true, emptyButton_, S::font(S::title3, QFont::DemiBold));
  emptyCard_ = empty.card;
  emptyTitle_ = empty.title;
  emptyText_ = empty.text;
  // The order of pages in the stack does not matter, because refreshNow selects them by widget and
  // not by index.
  content_->addWidget(scanningCard_);
  content_->addWidget(emptyCard_);

  // ---- Threats and posture ----
  auto* threatsBody = new QWidget;
  auto* threatsColumn = new QVBoxLayout(threatsBody);
  threatsColumn->setContentsMargins(0, 0, 0, 12);
  threatsColumn->setSpacing(12);
  auto* postureBody = new QWidget;
  auto* postureColumn = shellWidgets::column(postureBody, 10);
  postureTitle_ = fontLabel(S::font(13.5, QFont::DemiBold), S::token(Tokens::textPrimary), postureBody);
  postureColumn->addWidget(postureTitle_);
  postureGrid_ = new ProtectionPostureGrid(postureBody);
  postureColumn->addWidget(postureGrid_);
  threatsColumn->addWidget(new vorn::VornGlassCard(14, 14, postureBody));
  auto* threatCardBody = new QWidget;
  threatColumn_ = new QVBoxLayout(threatCardBody);
  threatColumn_->setContentsMargins(0, 0, 0, 0);
  threatColumn_->setSpacing(10);
  auto* threatHeader = new QHBoxLayout;
  threatHeader->addWidget(symbolLabel("scope", 15, S::token(Tokens::textPrimary)));
  threatsTitle_ = fontLabel(S::font(13.5, QFont::DemiBold), S::token(Tokens::textPrimary), threatCardBody);
  threatHeader->addWidget(threatsTitle_);
  threatHeader->addStretch(1);
  threatCount_ = fontLabel(S::font(S::caption), S::token(Tokens::textSecondary), threatCardBody);
  threatHeader->addWidget(threatCount_);
  threatColumn_->addLayout(threatHeader);
  // Stays in the column for good, between the header and the threat rows, which are appended after
  // it. rebuildReportWidgets only shows or hides it.
  noThreats_ = new QWidget(threatCardBody);
  auto* noThreatsRow = new QHBoxLayout(noThreats_);
  noThreatsRow->setContentsMargins(0, 10, 0, 10);
  noThreatsRow->setSpacing(12);
  noThreatsRow->addWidget(symbolLabel("checkmark.shield.fill", 28, S::token(Tokens::success)));
  auto* noThreatsText = new QVBoxLayout;
  noThreatsText->setSpacing(2);
  noThreatsHeadline_ = fontLabel(S::font(S::callout, QFont::DemiBold), S::token(Tokens::textPrimary), noThreats_);
  noThreatsText_ = fontLabel(S::font(S::caption), S::token(Tokens::textSecondary), noThreats_);
  noThreatsHeadline_->setWordWrap(true);
  noThreatsText_->setWordWrap(true);
  noThreatsText->addWidget(noThreatsHeadline_);
  noThreatsText->addWidget(noThreatsText_);
  noThreatsRow->addLayout(noThreatsText, 1);
  threatColumn_->addWidget(noThreats_);
  threatsColumn->addWidget(new vorn::VornGlassCard(14, 14, threatCardBody));
  // Takes up the spare height, so that the cards stay at the top when there is little to show.
  threatsColumn->addStretch(1);
  threatsPage_ = protScroll(threatsBody, Qt::ScrollBarAsNeeded);
  // The cast holds because protScroll returned a QScrollArea. With no horizontal bar, anything
  // wider than the viewport would be out of reach, which is why the long texts in the rows are
  // wrapped or shortened.
  static_cast<QScrollArea*>(threatsPage_)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_->addWidget(threatsPage_);

  // ---- Browser extensions ----
  auto* extensionsBody = new QWidget;
  auto* extensionsColumn = shellWidgets::column(extensionsBody, 10);
  extensionsTitle_ = fontLabel(S::font(13.5, QFont::DemiBold), S::token(Tokens::textPrimary), extensionsBody);
  extensionsTitle_->setWordWrap(true);
  extensionsColumn->addWidget(extensionsTitle_);
  noExtensions_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), extensionsBody);
  noExtensions_->setAlignment(Qt::AlignCenter);
  noExtensions_->setContentsMargins(0, 24, 0, 24);
  extensionsColumn->addWidget(noExtensions_);
  extensionList_ = new BrowserExtensionListView(viewModel_, extensionsBody);
  extensionsColumn->addWidget(extensionList_, 1);
  // Matters when the list above is hidden: this spacer then takes the free height and keeps the
  // title and the note at the top. When the list is shown, its stretch of 1 wins over the 0 here
  // and it gets all the room.
  extensionsColumn->addStretch(0);
  extensionsPage_ = new vorn::VornGlassCard(14, 14, extensionsBody);
  content_->addWidget(extensionsPage_);

  // ---- Privacy traces ----
  privacyPage_ = new QWidget;
  auto* privacyColumn = shellWidgets::column(privacyPage_, 12);
  auto* toolbarBody = new QWidget;
  auto* toolbar = shellWidgets::row(toolbarBody, 8);
  privacyCaption_ = fontLabel(S::font(S::caption, QFont::DemiBold), S::token(Tokens::textSecondary), toolbarBody);
  // Beside the chips' first line.
  privacyCaption_->setContentsMargins(0, 4, 0, 0);
  toolbar->addWidget(privacyCaption_, 0, Qt::AlignTop);
  // The settings chips wrap onto a second line in a narrow window.
  auto* chipsBody = new QWidget(toolbarBody);
  auto* chipsRow = new vorn::VornFlowLayout(6, 6, chipsBody);
  chipsRow->setContentsMargins(0, 0, 0, 0);
  // One button is made per chip, in list order, and refreshNow later pairs them by index with a
  // new call to privacyChips. The list must therefore have the same length and order in each
  // language; only the titles may differ.
  for (const ProtP::PrivacyChip& chip : ProtP::privacyChips(viewModel_.language.get())) {
    auto* button = new vorn::VornGlassButton(std::string(chip.symbol), QString(), chipsBody);
    button->setLabelFont(S::font(S::caption2, QFont::Medium));
    // A copy for the click handler, which runs long after this temporary list of chips is gone.
    const std::string anchor(chip.anchor);
    connect(button, &QAbstractButton::clicked, this, [this, anchor] { viewModel_.openPrivacySettings(anchor); });
    chipsRow->addWidget(button);
    privacyChips_.push_back(button);
  }
  toolbar->addWidget(chipsBody, 1);
  clear_ = new vorn::VornPrimaryButton(QString(), toolbarBody);
  clear_->setSymbolName("hand.raised.slash.fill");
  toolbar->addWidget(clear_);
  privacyColumn->addWidget(new vorn::VornGlassCard(12, 14, toolbarBody));
  auto* tracesBody = new QWidget;
  auto* tracesColumn = new QVBoxLayout(tracesBody);
  tracesColumn->setContentsMargins(0, 0, 0, 0);
  noTraces_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), tracesBody);
  noTraces_->setAlignment(Qt::AlignCenter);
  tracesColumn->addWidget(noTraces_, 1);
  traceList_ = new PrivacyTraceListView(viewModel_, tracesBody);
  // The note and the list both have stretch 1, but refreshNow shows just one of them at a time, so
  // whichever is visible fills the card.
  tracesColumn->addWidget(traceList_, 1);
  privacyColumn->addWidget(new vorn::VornGlassCard(14, 14, tracesBody), 1);
  content_->addWidget(privacyPage_);

  // The keys reach each page's list right after the header, and what
  // clears the traces' selection the stop after their list.
  std::vector<QWidget*> keys(modes_.begin(), modes_.end());
  // One chain covers all pages, since Tab passes over widgets that are not visible. The clear
  // button comes before the chips here although it is placed after them in the toolbar.
  keys.insert(keys.end(), std::initializer_list<QWidget*>{scan_, emptyButton_, extensionList_, traceList_, clear_, chipsBody});
  focusPlace::chainInOrder(keys);

  // ---- Commands ----
  connect(scan_, &QAbstractButton::clicked, this, [this] { viewModel_.scanProtectionAndPrivacy(); });
  connect(emptyButton_, &QAbstractButton::clicked, this, [this] { viewModel_.scanProtectionAndPrivacy(); });
  connect(clear_, &QAbstractButton::clicked, this, &ProtectionAndPrivacyView::clearSelectedTraces);

  // Must come after all the widgets are made, because refreshNow touches nearly every one of them.
  // Later changes go through schedule; the direct call at the end fills the panel before it is
  // first shown.
  refresh_ = new ViewRefresh(*this, [this] { refreshNow(); });
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refreshNow();
}

ProtectionAndPrivacyView::~ProtectionAndPrivacyView() = default;

void ProtectionAndPrivacyView::clearSelectedTraces() {
  // The button's enabled state is only as recent as the last refresh, so the selection and any
  // running removal are checked again at the moment of the click.
  if (viewModel_.selectedPrivacyTraceIDs.get().empty() || viewModel_.isTrashing.get()) {
    return;
  }
  const ProtP::TraceRequest request = ProtP::clearRequest(
      viewModel_.selectedPrivacyTraces(), viewModel_.selectedPrivacyTraceBytes(), viewModel_.language.get());
  // A selection can still yield no urls to act on; in that case nothing is requested.
  if (!request.urls.empty()) {
    viewModel_.requestTrash(request.urls, request.estimatedBytes, request.title);
  }
}

QWidget* ProtectionAndPrivacyView::makePostureTile(const SecurityPostureItem& item, vorn::VornLanguage language) {
  // One accent, taken from the item's state, colours both the symbol and the status capsule. The
  // tile is returned without a parent, and ProtectionPostureGrid::setTiles takes it over.
  const QColor state = RowPaint::accent(accentHex(item.state));
  auto* tile = new shellWidgets::ShapeBackground(S::token(Tokens::surface2), S::token(Tokens::borderSubtle), 10);
  tile->setObjectName(QStringLiteral("postureTile"));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(5);
  auto* top = new QHBoxLayout;
  top->addWidget(symbolLabel(item.symbolName, 16, state));
  top->addStretch(1);
  top->addWidget(
      protBadge(qs(item.statusText.in(language)), S::font(S::caption2, QFont::Bold), state, 0.15, 7, 2));
  column->addLayout(top);
  QLabel* title = fontLabel(S::font(S::caption, QFont::DemiBold), S::token(Tokens::textPrimary), tile);
  title->setWordWrap(true);
  title->setText(qs(item.title.in(language)));
  column->addWidget(title);
  QLabel* detail = fontLabel(S::font(10.5), S::token(Tokens::textMuted), tile);
  // The whole explanation: the tiles of a row are as tall as the tallest.
  detail->setWordWrap(true);
  detail->setText(qs(item.detail.in(language)));
  detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The grid gives the width; the wrapped lines ask for their height.
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // A new size policy starts without height-for-width. Setting it makes the layout ask each
  // wrapped label how tall it is at the width it was given; without it, longer texts could be cut
  // off.
  policy.setHeightForWidth(true);
  for (QLabel* label : {title, detail}) {
    label->setSizePolicy(policy);
  }
  column->addWidget(detail);
  // In a row of unequal tiles the shorter ones are stretched; this keeps their text at the top
  // instead of spreading it out.
  column->addStretch(1);
  return tile;
}

QWidget* ProtectionAndPrivacyView::makeThreatRow(const ThreatFinding& finding, vorn::VornLanguage language) {
  const QColor severity = RowPaint::accent(accentHex(finding.severity));
  auto* row = new shellWidgets::ShapeBackground(S::token(Tokens::surface2), Qt::transparent, 10);
  row->setObjectName(QStringLiteral("threatRow"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(10, 10, 10, 10);
  line->setSpacing(10);
  auto* dot = new shellWidgets::ShapeBackground(severity, Qt::transparent, vorn::glassShape::capsuleRadius, row);
  // With equal sides the capsule radius gives a round dot.
  dot->setFixedSize(9, 9);
  line->addWidget(dot, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  // A long title or rule is shortened (whole in its tooltip) rather than
  // widen the row past the panel.
  auto* title = new shellWidgets::ElidedLabel(Qt::ElideRight, row);
  title->setFont(S::font(12.5, QFont::DemiBold));
  shellWidgets::setTextColor(*title, S::token(Tokens::textPrimary));
  title->setFullText(qs(finding.title));
  first->addWidget(title);
  first->addWidget(protBadge(qs(displayName(finding.severity, language)), S::font(10, QFont::Bold), severity,
                             0.16, 6, 2));
  // The capsule appears only for findings for which reviewBadge returns a text, so most of the
  // row's layout must not count on it being there.
  if (const std::optional<std::string> review = ProtP::reviewBadge(finding, language)) {
    QWidget* badge = protBadge(qs(*review), S::font(10, QFont::Bold), S::token(Tokens::warning), 0.16, 6, 2);
    badge->setObjectName(QStringLiteral("reviewNote"));
    first->addWidget(badge);
  }
  auto* rule = new shellWidgets::ElidedLabel(Qt::ElideRight, row);
  rule->setFont(S::font(S::caption2));
  shellWidgets::setTextColor(*rule, S::token(Tokens::textSecondary));
  rule->setFullText(qs(PersistenceRules::ruleDisplayName(finding.matchedRule, language)));
  first->addWidget(rule);
  first->addStretch(1);
  texts->addLayout(first);
  QLabel* detail = fontLabel(S::font(S::caption2), S::token(Tokens::textSecondary), row);
  detail->setWordWrap(true);
  QSizePolicy detailPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  detailPolicy.setHeightForWidth(true);
  detail->setSizePolicy(detailPolicy);
  detail->setText(qs(finding.detail.in(language)));
  texts->addWidget(detail);
  texts->addWidget(new ProtectionMiddleElidedLabel(qs(finding.url), S::mono(10), S::token(Tokens::textMuted)));
  line->addLayout(texts, 1);
  // The handlers hold copies of the url and the id, not the finding itself. The finding belongs to
  // a report that may be replaced while this row is still waiting to be deleted.
  const std::string url = finding.url;
  QToolButton* reveal = protSymbolButton("magnifyingglass.circle", S::token(Tokens::textSecondary),
                                         qs(ProtP::revealName(language)));
  reveal->setObjectName(QStringLiteral("revealThreat"));
  connect(reveal, &QAbstractButton::clicked, this, [this, url] { viewModel_.revealInFinder(url); });
  line->addWidget(reveal, 0, Qt::AlignVCenter);
  if (ProtP::offersRemoval(finding)) {
    auto* remove = new vorn::VornGlassButton("trash", qs(ProtP::removeButton(language)), row);
    remove->setObjectName(QStringLiteral("removeThreat"));
    remove->setLabelFont(S::font(S::caption2, QFont::DemiBold));
    // The visible text is the same on each row's button, so the finding's title is added to tell
    // them apart for a screen reader.
    remove->setAccessibleName(qs(ProtP::removeButton(language) + " " + finding.title));
    const std::string id = finding.id;
    // The call takes a list of ids; this button passes just its own finding. The row stays until a
    // new report makes rebuildReportWidgets replace it.
    connect(remove, &QAbstractButton::clicked, this, [this, id] { viewModel_.requestThreatRemoval({id}); });
    line->addWidget(remove, 0, Qt::AlignVCenter);
  }
  return row;
}

void ProtectionAndPrivacyView::rebuildReportWidgets(const Shared<ProtectionScanReport>& report,
                                                    vorn::VornLanguage language) {
  // Only the remembered rows are removed, so the header and the no-threats note stay in the
  // column. As with the tiles, they leave the layout now and are deleted later, since a refresh
  // may have been set off from one of their own buttons.
  for (QWidget* row : threatRows_) {
    threatColumn_->removeWidget(row);
    row->deleteLater();
  }
  threatRows_.clear();
  std::vector<QWidget*> tiles;
  // Without a report both loops are skipped, and the empty tile list passed to setTiles clears the
  // grid as well.
  if (report) {
    for (const SecurityPostureItem& item : report->posture) {
      tiles.push_back(makePostureTile(item, language));
    }
    for (const ThreatFinding& finding : report->threats) {
      QWidget* row = makeThreatRow(finding, language);
      threatColumn_->addWidget(row);
      threatRows_.push_back(row);
    }
  }
  postureGrid_->setTiles(std::move(tiles));
  // The note needs a report with no threats in it. Having no report yet is a different case, and
  // claiming that nothing was found would then be untrue.
  noThreats_->setVisible(report && report->threats.empty());
}

void ProtectionAndPrivacyView::refreshNow() {
  // Reading through a const reference keeps the refresh from setting anything in the view model,
  // where a change could schedule yet another refresh.
  const CleanWorkspaceViewModel& vm = viewModel_;
  const vorn::VornLanguage language = vm.language.get();
  const Shared<ProtectionScanReport>& report = vm.protectionReport.get();
  const size_t extensionCount = report ? report->browserExtensions.size() : 0;

  showModes(
      modes_,
      [&](size_t index) {
        return qs(ProtP::modeButton(allProtectionSubModes()[index], extensionCount, language));
      },
      static_cast<size_t>(vm.protectionSubMode.get()));
  // Without a report there is no score, so the badge is hidden and its old text and colour are
  // left as they were.
  score_->setVisible(report != nullptr);
  if (report) {
    setTextIfChanged(*score_, qs(ProtP::scoreLabel(report->securityScore, language)));
    const QColor colour = S::token(ProtP::scoreBand(report->securityScore) == ProtP::ScoreBand::warning
                                       ? Tokens::warning
                                       : Tokens::success);
    setTextColor(*score_, colour);
  }
  S::setButtonText(scan_, qs(ProtP::scanButton(language)));
  scan_->setEnabled(!vm.isScanningProtection.get());

  // Not while a new scan runs: its places are not known yet.
  unreadable_->setPlaces(report && !vm.isScanningProtection.get() ? report->unreadablePlaces
                                                                  : std::vector<UnreadablePlace>{},
                         language);

  // Keys in the content stay in it while a scan runs (on the card that
  // says so) and while its rows are made anew.
  const focusPlace::KeysInStack keysInContent(*content_);
  // Rows and tiles have their texts written in when they are made, so a new language calls for a
  // rebuild just as a new report does. Other changes, such as a new selection, leave them alone.
  // keysInContent is made before this block and lives to the end of the method, so it spans both
  // the rebuild and the page switch below.
  if (report != shownReport_ || shownLanguage_ != language) {
    rebuildReportWidgets(report, language);
    shownReport_ = report;
    shownLanguage_ = language;
  }

  switch (ProtP::content(vm.isScanningProtection.get(), report != nullptr, vm.protectionSubMode.get())) {
    case ProtP::Content::scanning:
      setTextIfChanged(*scanningText_, qs(ProtP::scanningText(language)));
      // Set after the text, because it copies what the label now says.
      scanningCard_->setAccessibleName(scanningText_->text());
      content_->setCurrentWidget(scanningCard_);
      break;
    case ProtP::Content::empty:
      setTextIfChanged(*emptyTitle_, qs(ProtP::emptyTitle(language)));
      setTextIfChanged(*emptyText_, qs(ProtP::emptyDescription(language)));
      S::setButtonText(emptyButton_, qs(ProtP::emptyButton(language)));
      content_->setCurrentWidget(emptyCard_);
      break;
    case ProtP::Content::threatsAndPosture:
      content_->setCurrentWidget(threatsPage_);
      break;
    case ProtP::Content::browserExtensions:
      content_->setCurrentWidget(extensionsPage_);
      break;
    case ProtP::Content::privacyTraces:
      content_->setCurrentWidget(privacyPage_);
      break;
  }

  // Threats and posture.
  setTextIfChanged(*postureTitle_, qs(ProtP::postureTitle(language)));
  setTextIfChanged(*threatsTitle_, qs(ProtP::threatsTitle(language)));
  setTextIfChanged(*threatCount_, qs(ProtP::threatCount(report ? report->threats.size() : 0, language)));
  setTextIfChanged(*noThreatsHeadline_, qs(ProtP::noThreatsHeadline(language)));
  setTextIfChanged(*noThreatsText_, qs(ProtP::noThreatsExplanation(language)));

  // Extensions.
  setTextIfChanged(*extensionsTitle_, qs(ProtP::extensionsTitle(language)));
  setTextIfChanged(*noExtensions_, qs(ProtP::noExtensions(language)));
  // The note and the list are exact opposites. A missing report counts as zero extensions, so the
  // note also covers that case.
  noExtensions_->setVisible(extensionCount == 0);
  extensionList_->setVisible(extensionCount > 0);
  extensionList_->refresh();

  // Privacy traces.
  setTextIfChanged(*privacyCaption_, qs(ProtP::privacyCaption(language)));
  // Files here are guarded by their permissions, not by a settings panel:
  // that chip has nothing to open. The others show only where the desktop's
  // settings application is there to open their panels; with none of them,
  // the settings row is not shown at all.
  const std::vector<ProtP::PrivacyChip> chips = ProtP::privacyChips(language);
  // Two passes are needed: whether the file chip is shown depends on whether any panel opens,
  // which is known only once all the chips have been asked.
  std::vector<bool> opens(chips.size());
  bool anyOpens = false;
  for (size_t index = 0; index < chips.size(); ++index) {
    opens[index] = vm.hasPrivacySettingsPanel(std::string(chips[index].anchor));
    anyOpens = anyOpens || opens[index];
  }
  privacyCaption_->setVisible(anyOpens);
  for (size_t index = 0; index < chips.size(); ++index) {
    S::setButtonText(privacyChips_[index], qs(chips[index].title));
    const bool files = chips[index].anchor == "Privacy_AllFiles";
    privacyChips_[index]->setEnabled(!files);
    // For example, if one settings panel can be opened, its chip and the disabled file chip are
    // shown. If none can, the file chip goes too, along with the caption, although the clear
    // button stays in the toolbar.
    privacyChips_[index]->setVisible(opens[index] || (files && anyOpens));
  }
  const bool hasSelection = !vm.selectedPrivacyTraceIDs.get().empty();
  // The label is built from the size of the selected traces, so it has to be set again whenever
  // the selection changes, not just with the language.
  S::setButtonText(clear_, qs(ProtP::clearButton(vm.selectedPrivacyTraceBytes(), language)));
  clear_->setEnabled(ProtP::clearEnabled(hasSelection, vm.isTrashing.get()));
  // No report and a report without traces are treated alike: the list is hidden and the note takes
  // its place.
  const bool hasTraces = report && !report->privacyTraces.empty();
  setTextIfChanged(*noTraces_, qs(ProtP::noTraces(language)));
  noTraces_->setVisible(!hasTraces);
  traceList_->setVisible(hasTraces);
  traceList_->refresh();
}

}  // namespace sorvik

#include "moc_ProtectionAndPrivacyView.cpp"
