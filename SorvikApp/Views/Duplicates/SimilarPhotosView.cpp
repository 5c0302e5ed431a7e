/*
 * Shows groups of similar photos as a scrolling column of cards, with a row of selectable tiles in
 * each card. refresh() compares the view model's groups with shownGroups_; when the photos differ,
 * rebuild() throws the cards away and puts one empty placeholder per group in their place. A
 * placeholder is filled by buildCard() once scrolling, resizing or the keyboard brings it near, so
 * a long list costs little at first. groupCards_ and shownGroups_ run in parallel by index, and a
 * null badge marks a card not built yet. A tile keeps no selection of its own: toggle() writes to
 * the view model, and the next refresh() reads the choice back into the tile.
 */
#include "SorvikApp/Views/Duplicates/SimilarPhotosView.h"

#include "SorvikApp/Support/PathBytes.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "SorvikApp/Views/Duplicates/DuplicatesWorkspacePresenter.h"
#include "SorvikApp/Views/Duplicates/PhotoThumbnailView.h"
#include "SorvikApp/Views/Shared/PanelStyle.h"
#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "SorvikApp/Views/Shared/UnreadablePlacesNotice.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassShape.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace sorvik {
namespace {

namespace S = PanelStyle;
namespace W = DuplicatesWorkspacePresenter;
using Tokens = vorn::VornGlassTokens;
using shellWidgets::fontLabel;
using shellWidgets::qs;

// Takes what follows the last slash: "/photos/a.jpg" gives "a.jpg". A path without a slash comes
// back whole, and one ending in a slash gives an empty name.
std::string fileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The viewport paints no ground, so what lies behind the list shows through, and the widget set
// into the area later is resized with it.
QScrollArea* transparentScroll(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace

// ---- Tile ----

SimilarPhotoTile::SimilarPhotoTile(CleanWorkspaceViewModel& viewModel, const std::string& path, int64_t bytes,
                                   ThumbnailRequests& thumbnails, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), path_(path) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);
  thumbnail_ = new PhotoThumbnailView(QString(), this, &thumbnails);
  thumbnail_->setFixedSize(thumbnailWidth, thumbnailHeight);
  thumbnail_->setCornerRadius(8);
  // The view was made with an empty path, which asks for nothing; the load starts here, after the
  // size and corner radius are set.
  thumbnail_->setPath(qs(path));
  column->addWidget(thumbnail_);
  mark_ = new QLabel(thumbnail_);
  mark_->setFixedSize(18, 18);
  // Puts the 18-pixel mark 6 pixels in from the top and right edges of the picture, over it, as
  // the picture's child.
  mark_->move(thumbnailWidth - 18 - 6, 6);
  auto* name = fontLabel(S::font(S::caption2, QFont::Medium), S::token(Tokens::textPrimary), this);
  name->setFixedWidth(thumbnailWidth);
  name->setText(
      QFontMetrics(name->font()).elidedText(sorvik::displayText(fileName(path)), Qt::ElideRight, thumbnailWidth));
  column->addWidget(name);
  auto* size = fontLabel(S::mono(S::caption2), S::token(Tokens::textSecondary), this);
  // A listed photo is never empty: freeing nothing means its data is shared.
  size->setText(DuplicatesWorkspacePresenter::freedText(bytes, 1, viewModel_.language.get()));
  sharedNote_ = DuplicatesWorkspacePresenter::sharedDataNote(bytes, 1, viewModel_.language.get());
  size->setToolTip(sharedNote_);
  column->addWidget(size);
  // The mark has no pixmap yet, so this first call draws it whatever the selection is.
  refresh();
}

// Reads the tile's state from the view model. The name and description are set on each call, as
// the language may have changed, while the mark and the repaint are left out when the selection is
// as before.
void SimilarPhotoTile::refresh() {
  const bool selected = viewModel_.selectedSimilarPhotoURLs.get().contains(path_);
  const QString name = sorvik::displayText(fileName(path_));
  setAccessibleName(name);
  const QString state = qs(selected ? vorn::vornText("Selected", "Seçili", viewModel_.language.get())
                                     : vorn::vornText("Not selected", "Seçili değil", viewModel_.language.get()));
  setAccessibleDescription(sharedNote_.isEmpty() ? state : state + QStringLiteral(". ") + sharedNote_);
  // The pixmap test is for the first call: without it a tile that starts out unselected would
  // match selected_ and never get its empty circle.
  if (selected == selected_ && !mark_->pixmap().isNull()) {
    return;
  }
  selected_ = selected;
  const QColor tint = selected ? S::token(Tokens::danger) : QColor::fromRgbF(1, 1, 1, 0.85F);
  mark_->setPixmap(vorn::VornSymbolIcon::pixmap(selected ? "checkmark.circle.fill" : "circle", 18, tint,
                                                devicePixelRatioF()));
  update();
}

void SimilarPhotoTile::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  vorn::glassShape::fillAndStrokeInside(painter, QRectF(rect()), 10,
                                        selected_ ? S::token(Tokens::danger, 0.16) : S::token(Tokens::surface2),
                                        selected_ ? S::token(Tokens::danger) : S::token(Tokens::borderSubtle));
}

// Turns round what the tile shows, not what the set holds at that moment: a tile drawn as selected
// erases its path, and another inserts it. Either is harmless when the set is already so.
// selected_ is left alone here, since refresh() compares it with the set to see whether the mark
// must be redrawn.
void SimilarPhotoTile::toggle() {
  const std::string path = path_;
  const bool wasSelected = selected_;
  viewModel_.selectedSimilarPhotoURLs.mutate([&](std::set<std::string>& chosen) {
    if (wasSelected) {
      chosen.erase(path);
    } else {
      chosen.insert(path);
    }
  });
}

void SimilarPhotoTile::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the tile changes nothing, so a press can be taken back by moving off before
  // letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    toggle();
  }
}

void SimilarPhotoTile::keyPressEvent(QKeyEvent* event) {
  // Space presses a focused control; it previews only in item views.
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
    toggle();
    return;
  }
  // The base class ignores the key, which lets it travel on to the parent, for example to scroll
  // the list.
  QWidget::keyPressEvent(event);
}

// ---- View ----

// An unbuilt card's place: as high as a card, empty, and a stop of the
// keyboard's walk so that Tab reaches the card and builds it.
class SimilarPhotosView::Placeholder : public QWidget {
 public:
  // The index is the group's place in groupCards_ and shownGroups_. The callback gets the
  // placeholder itself as well, so that enterCard() can tell whether it still belongs to that
  // place.
  Placeholder(size_t index, std::function<void(const Placeholder&, Qt::FocusReason)> onEntered, QWidget* parent)
      : QWidget(parent), index_(index), onEntered_(std::move(onEntered)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Reached by Tab only: a click on an empty place doesn't take the focus or build the card.
    setFocusPolicy(Qt::TabFocus);
  }

  size_t index() const { return index_; }

 protected:
  // The focus does not stay here: the callback hands it on to a tile. The reason goes along
  // because it tells which way the walk was going.
  void focusInEvent(QFocusEvent* event) override { onEntered_(*this, event->reason()); }

 private:
  size_t index_;
  std::function<void(const Placeholder&, Qt::FocusReason)> onEntered_;
};

SimilarPhotosView::SimilarPhotosView(CleanWorkspaceViewModel& viewModel, QWidget* parent,
                                     ThumbnailRequests* thumbnails)
    : QWidget(parent),
      viewModel_(viewModel),
      thumbnails_(thumbnails != nullptr ? *thumbnails : ThumbnailRequests::shared()) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  comparedNote_ = new shellWidgets::ShapeBackground(S::token(Tokens::warning, 0.12), S::token(Tokens::warning, 0.40),
                                                    10, this);
  auto* noteRow = new QHBoxLayout(comparedNote_);
  noteRow->setContentsMargins(12, 7, 12, 7);
  noteRow->setSpacing(10);
  auto* noteSymbol = new QLabel(comparedNote_);
  noteSymbol->setPixmap(vorn::VornSymbolIcon::pixmap("exclamationmark.triangle.fill", 13, S::token(Tokens::warning),
                                                     devicePixelRatioF()));
  noteSymbol->setFixedSize(13, 13);
  noteRow->addWidget(noteSymbol);
  comparedNoteLabel_ = fontLabel(S::font(S::caption, QFont::Medium), S::token(Tokens::textPrimary), comparedNote_);
  comparedNoteLabel_->setWordWrap(true);
  noteRow->addWidget(comparedNoteLabel_, 1);
  // Hidden until refresh() finds that photos were left out of the comparison.
  comparedNote_->setVisible(false);
  column->addWidget(comparedNote_);
  unreadable_ = new UnreadablePlacesNotice(this);
  column->addWidget(unreadable_);
  content_ = new QStackedWidget(this);
  column->addWidget(content_);

  auto* empty = new QWidget;
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->setSpacing(14);
  emptyColumn->addStretch(1);
  auto* symbol = new QLabel(empty);
  symbol->setPixmap(vorn::VornSymbolIcon::pixmap("photo.on.rectangle.angled", 40, S::accent(), devicePixelRatioF()));
  emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
  emptyTitle_ = fontLabel(S::font(S::title3, QFont::DemiBold), S::token(Tokens::textPrimary), empty);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setWordWrap(true);
  shellWidgets::addCentredLabel(*emptyColumn, emptyTitle_);
  emptyText_ = fontLabel(S::font(S::callout), S::token(Tokens::textSecondary), empty);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  emptyText_->setMaximumWidth(480);
  shellWidgets::addCentredLabel(*emptyColumn, emptyText_);
  emptyColumn->addStretch(1);
  emptyCard_ = new vorn::VornGlassCard(36, 16, empty);
  content_->addWidget(emptyCard_);

  scroll_ = transparentScroll(this);
  cards_ = new QWidget;
  cards_->setAttribute(Qt::WA_TranslucentBackground);
  cardColumn_ = new QVBoxLayout(cards_);
  cardColumn_->setContentsMargins(0, 0, 0, 12);
  cardColumn_->setSpacing(12);
  // This stretch stays the last item for good: it keeps a short list at the top, and rebuild()
  // relies on it when it empties the column down to one item and inserts placeholders before it.
  cardColumn_->addStretch(1);
  shellWidgets::setGlassWidget(*scroll_, cards_);
  content_->addWidget(scroll_);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildCardsInSight(); });
  // A taller viewport brings more cards into sight without moving the scroll bar, so its resizes
  // and shows are watched as well.
  scroll_->viewport()->installEventFilter(this);
  // Comes last, since it fills the labels, notes and stack made above and may build cards at once.
  refresh();
}

// Gives the tiles of the cards built so far, in the order of the groups; photos of a group still
// standing as a placeholder are missing from it.
std::vector<SimilarPhotoTile*> SimilarPhotosView::tiles() const {
  std::vector<SimilarPhotoTile*> all;
  for (const GroupCard& card : groupCards_) {
    all.insert(all.end(), card.tiles.begin(), card.tiles.end());
  }
  return all;
}

// Has one badge per built card, so an index here need not be the group's index.
std::vector<QLabel*> SimilarPhotosView::matchBadges() const {
  std::vector<QLabel*> badges;
  for (const GroupCard& card : groupCards_) {
    if (card.badge != nullptr) {
      badges.push_back(card.badge);
    }
  }
  return badges;
}

bool SimilarPhotosView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    buildCardsInSight();
  }
  // The event is only observed: the viewport still handles it itself.
  return QWidget::eventFilter(watched, event);
}

// Starts over from the view model's groups. The order matters: the old widgets go first, then the
// slots that point at them, then come new placeholders, their names, their heights, and last the
// cards in sight, which are found by adding up those heights.
void SimilarPhotosView::rebuild() {
  while (cardColumn_->count() > 1) {
    QLayoutItem* item = cardColumn_->takeAt(0);
    delete item->widget();
    delete item;
  }
  groupCards_.clear();
  shownGroups_ = viewModel_.similarPhotoGroups.get();
  // Sized once, before any card is built: buildCard() holds a reference into this vector, which
  // growing it could break.
  groupCards_.resize(shownGroups_.size());
  for (size_t index = 0; index < shownGroups_.size(); ++index) {
    auto* holder = new Placeholder(
        index, [this](const Placeholder& entered, Qt::FocusReason reason) { enterCard(entered, reason); }, cards_);
    groupCards_[index].holder = holder;
    // Inserted just before the stretch, so the placeholders stand in the order of the groups.
    cardColumn_->insertWidget(cardColumn_->count() - 1, holder);
  }
  nameHolders();
  if (shownGroups_.empty()) {
    return;
  }
  // Zero means that no card was measured yet. The first card is then built even if it is out of
  // sight, and its height is kept for later rebuilds, which build only what is near.
  if (cardHeight_ == 0) {
    buildCard(0);  // the first card measures them all
    cardHeight_ = groupCards_[0].holder->minimumHeight();
  }
  for (GroupCard& card : groupCards_) {
    // A card built just now has set its own height; only the places still empty get the measured
    // one.
    if (card.badge == nullptr) {
      card.holder->setFixedHeight(cardHeight_);
    }
  }
  buildCardsInSight();
}

// A placeholder is named as its card's count reads: the keyboard's walk
// stops on it.
void SimilarPhotosView::nameHolders() {
  const vorn::VornLanguage language = viewModel_.language.get();
  for (size_t index = 0; index < groupCards_.size(); ++index) {
    // A group of three reads "3 similar photos". showTexts() copies this name onto the built card,
    // so the names must be set before the texts.
    const size_t photos = shownGroups_[index].files.size();
    groupCards_[index].holder->setAccessibleName(
        QString::number(photos) + QLatin1Char(' ') +
        qs(vorn::vornCountNoun(static_cast<int64_t>(photos), "similar photo", "similar photos", "benzer fotoğraf",
                               language)));
  }
}

// Walks down the column adding up heights and spacing, and builds the unbuilt cards that touch the
// visible stretch widened by buildMargin on both sides. With cards 200 high and a spacing of 12,
// they begin at 0, 212 and 424. The walk ends at the first card beginning below that stretch.
// Built cards stay until the next rebuild().
void SimilarPhotosView::buildCardsInSight() {
  if (groupCards_.empty()) {
    return;
  }
  // The placeholders have fixed heights: where each lies is known before
  // the layout has placed them.
  const int value = scroll_->verticalScrollBar()->value();
  const int top = value - buildMargin;
  const int bottom = value + scroll_->viewport()->height() + buildMargin;
  int y = cardColumn_->contentsMargins().top();
  for (size_t index = 0; index < groupCards_.size() && y <= bottom; ++index) {
    if (y + groupCards_[index].holder->minimumHeight() >= top && groupCards_[index].badge == nullptr) {
      buildCard(index);
    }
    y += groupCards_[index].holder->minimumHeight() + cardColumn_->spacing();  // as built
  }
}

// Fills the placeholder at this index with its card. It must run only once per slot, because it
// appends tiles and gives the holder a layout; callers check for a null badge first, or have just
// made the slots anew.
void SimilarPhotosView::buildCard(size_t index) {
  GroupCard& slot = groupCards_[index];
  const SimilarPhotoGroup& group = shownGroups_[index];
  auto* body = new QWidget;
  auto* stack = shellWidgets::column(body, 10);
  auto* header = new QHBoxLayout;
  slot.count = fontLabel(S::font(13, QFont::DemiBold), S::token(Tokens::textPrimary), body);
  header->addWidget(slot.count);
  auto* badgePanel = new shellWidgets::ShapeBackground(S::token(Tokens::surface2), S::token(Tokens::surface2),
                                     vorn::glassShape::capsuleRadius, body);
  auto* badgeRow = new QHBoxLayout(badgePanel);
  badgeRow->setContentsMargins(8, 3, 8, 3);
  slot.badge = fontLabel(S::font(S::caption, QFont::DemiBold), S::accent(), badgePanel);
  badgeRow->addWidget(slot.badge);
  header->addWidget(badgePanel);
  header->addStretch(1);
  slot.reclaim = fontLabel(S::mono(S::caption), S::token(Tokens::success), body);
  header->addWidget(slot.reclaim);
  stack->addLayout(header);
  auto* tilesScroll = transparentScroll(body);
  tilesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tilesScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The tiles are the keyboard's stops, not the row that holds them.
  tilesScroll->setFocusPolicy(Qt::NoFocus);
  auto* tiles = new QWidget;
  tiles->setAttribute(Qt::WA_TranslucentBackground);
  auto* tileRow = shellWidgets::row(tiles, 10);
  for (const std::string& file : group.files) {
    const auto size = group.fileSizes.find(file);
    // A photo with no entry in fileSizes is passed on as 0 bytes.
    slot.tiles.push_back(
        new SimilarPhotoTile(viewModel_, file, size == group.fileSizes.end() ? 0 : size->second, thumbnails_, tiles));
    tileRow->addWidget(slot.tiles.back());
  }
  tileRow->addStretch(1);
  shellWidgets::setGlassWidget(*tilesScroll, tiles);
  // The row has no vertical scroll bar, so it must be high enough for whole tiles; 14 pixels are
  // added to their height.
  tilesScroll->setFixedHeight(tiles->sizeHint().height() + 14);
  stack->addWidget(tilesScroll);
  auto* card = new vorn::VornGlassCard(14, 14, body);
  // The labels get their texts before the card is measured below, so that its height allows for
  // them.
  showTexts(index);

  Placeholder& holder = *slot.holder;
  auto* place = new QVBoxLayout(&holder);
  place->setContentsMargins(0, 0, 0, 0);
  place->addWidget(card);
  // Also sets the minimum height, which rebuild() and buildCardsInSight() read as the card's
  // height.
  holder.setFixedHeight(card->sizeHint().height());
  // Laid out and shown at once, so that the keyboard can move onto a tile
  // and the list can scroll to it in the same turn.
  place->activate();
  card->show();
  // The tiles come after the card's place in the keyboard's walk (they
  // were made after every other place); then the place itself is no stop.
  QWidget* previous = &holder;
  for (SimilarPhotoTile* tile : slot.tiles) {
    QWidget::setTabOrder(previous, tile);
    previous = tile;
  }
  // If the holder remained a stop, Shift+Tab from the first tile would land on it, and enterCard()
  // would send the focus back to the last tile: the walk could never leave the card upwards.
  holder.setFocusPolicy(Qt::NoFocus);
}

// Passes the focus from a placeholder to a tile, building the card first if need be.
void SimilarPhotosView::enterCard(const Placeholder& holder, Qt::FocusReason reason) {
  const size_t index = holder.index();
  // Only the holder that its slot names now may act; one from an earlier list could have an index
  // past the end or one that belongs to another group.
  if (index >= groupCards_.size() || groupCards_[index].holder != &holder) {
    return;
  }
  if (groupCards_[index].badge == nullptr) {
    buildCard(index);
  }
  const std::vector<SimilarPhotoTile*>& tiles = groupCards_[index].tiles;
  if (tiles.empty()) {
    return;
  }
  // Walking backwards enters a card at its end: in a group of three, Shift+Tab lands on the third
  // tile and Tab on the first.
  SimilarPhotoTile* target = reason == Qt::BacktabFocusReason ? tiles.back() : tiles.front();
  target->setFocus(reason);
  // Scrolling to the tile moves the scroll bar, which in turn builds the cards coming into sight
  // around it.
  scroll_->ensureWidgetVisible(target, 0, 0);
}

// Does nothing for a card not built yet; buildCard() calls it again when the labels exist.
void SimilarPhotosView::showTexts(size_t index) {
  const GroupCard& card = groupCards_[index];
  if (card.badge == nullptr) {
    return;
  }
  const SimilarPhotoGroup& group = shownGroups_[index];
  const vorn::VornLanguage language = viewModel_.language.get();
  card.count->setText(card.holder->accessibleName());
  card.badge->setText(W::matchBadge(group, language));
  card.reclaim->setText(qs(vorn::vornText("Reclaimable", "Kazanılabilir", language)) + QStringLiteral(": ") +
                        qs(vorn::VornByteFormatter::format(group.reclaimableBytes(), language)));
}

// Brings the view in line with the view model, doing as little as the change allows: other photos
// rebuild the cards, other sizes or distances keep them and renew their texts, and a mere change
// of selection reaches only the marks.
void SimilarPhotosView::refresh() {
  const std::vector<SimilarPhotoGroup>& groups = viewModel_.similarPhotoGroups.get();
  // A group keeps its id when a photo leaves it: its photos count as well.
  const bool sameGroups = std::ranges::equal(groups, shownGroups_, [](const SimilarPhotoGroup& group,
                                                                      const SimilarPhotoGroup& shown) {
    return group.id == shown.id && group.files == shown.files;
  });
  const vorn::VornLanguage language = viewModel_.language.get();
  if (!sameGroups) {
    // New results: a photo shown before may have been rewritten since.
    thumbnails_.recheck();
    // Comes after the recheck, since new tiles ask for their thumbnails as they are made.
    rebuild();
  } else {
    if (shownGroups_ != groups) {
      shownGroups_ = groups;  // sizes or distances of the same photos
      // A photo of another size was rewritten: the tiles built already look
      // whether their pictures still are their files'.
      thumbnails_.recheck();
      // Only built tiles need asking; the others ask when their card is built.
      for (SimilarPhotoTile* tile : tiles()) {
        tile->thumbnail()->askAgain();
      }
    }
    // rebuild() has named the holders already, so only kept ones are renamed, and before
    // showTexts() copies the names.
    if (language != namedLanguage_) {
      nameHolders();
    }
  }
  namedLanguage_ = language;
  emptyTitle_->setText(
      qs(vorn::vornText("Offline Similar Photo Finder", "Çevrimdışı Benzer Fotoğraf Bulucu", language)));
  emptyText_->setText(qs(vorn::vornText(
      "Computes perceptual feature prints on this computer to cluster burst shots and near-duplicate photos without "
      "uploading anything.",
      "Hiçbir dosya yüklemeden bu bilgisayarda görsel parmak izi çıkararak seri çekim ve yakın kopyaları gruplar.",
      language)));
  for (size_t index = 0; index < groupCards_.size(); ++index) {
    showTexts(index);
  }
  for (SimilarPhotoTile* tile : tiles()) {
    tile->refresh();
  }
  // The groups speak only of the photos compared: a cap that left photos
  // out is said, with or without groups.
  const SimilarPhotoCounts& counts = viewModel_.similarPhotoCounts.get();
  if (counts.leftPhotosOut()) {
    comparedNoteLabel_->setText(qs(CleanWorkspaceViewModel::similarPhotosComparedNote(counts).in(language)));
  }
  comparedNote_->setVisible(counts.leftPhotosOut());
  unreadable_->setPlaces(viewModel_.similarPhotoUnreadablePlaces.get(), language);
  // Only the cards and the empty card take turns here; both notes lie above the stack and can show
  // with either.
  content_->setCurrentWidget(groups.empty() ? emptyCard_ : static_cast<QWidget*>(scroll_));
}

}  // namespace sorvik

#include "moc_SimilarPhotosView.cpp"
