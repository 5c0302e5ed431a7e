#pragma once
// The similar-photos side of the duplicates workspace: an empty card while
// the view model holds no similar-photo group, else one card per group (the
// number of photos, the match badge, what keeping only the largest would
// give back) over a row of photo tiles. A tile shows the thumbnail, the
// file's name and size and whether it is selected; a click anywhere on it,
// Space or Return with the keys on it, or a screen reader's toggle (a tile
// is a check box to assistive technology) selects or deselects the photo in
// the view model.
//
// Cards and tiles are widgets, but a scan may find hundreds of groups: a
// card is built only when it comes within a margin of the visible part of
// the list (by scrolling, a resize, or the keyboard moving onto it); until
// then an empty placeholder of a card's height holds its place, so the list
// scrolls its whole length from the start. A built card stays. Thumbnails
// load off the GUI thread (PhotoThumbnailView). When the search compared
// only some of the photos it found, a warning line above says how many of
// how many; when it could not read some places, the shared line below it
// names them. GUI thread only.

#include "SorvikCore/Models/SimilarPhotoGroup.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace sorvik {

class CleanWorkspaceViewModel;
class PhotoThumbnailView;
class ThumbnailRequests;
class UnreadablePlacesNotice;

class SimilarPhotoTile : public QWidget {
  Q_OBJECT

 public:
  static constexpr int thumbnailWidth = 136;
  static constexpr int thumbnailHeight = 100;

  SimilarPhotoTile(CleanWorkspaceViewModel& viewModel, const std::string& path, int64_t bytes,
                   ThumbnailRequests& thumbnails, QWidget* parent = nullptr);

  const std::string& path() const { return path_; }
  bool isSelected() const { return selected_; }
  // Selects or deselects the photo, as a click, Space or a screen reader's
  // toggle does (the tile is a check box to assistive technology).
  void toggle();
  // Reads the selection and the language again.
  void refresh();
  PhotoThumbnailView* thumbnail() const { return thumbnail_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:

  CleanWorkspaceViewModel& viewModel_;
  std::string path_;
  QString sharedNote_;  // why the photo frees nothing, where it does
  bool selected_ = false;
  PhotoThumbnailView* thumbnail_ = nullptr;
  QLabel* mark_ = nullptr;
};

class SimilarPhotosView : public QWidget {
  Q_OBJECT

 public:
  explicit SimilarPhotosView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr,
                             ThumbnailRequests* thumbnails = nullptr);

  // How far beyond the visible part of the list cards are built ahead.
  static constexpr int buildMargin = 240;

  // Places the cards again when the groups changed, else refreshes the
  // built ones.
  void refresh();

  QWidget* emptyCard() const { return emptyCard_; }
  // The line that says the search compared only some of the photos it found.
  QWidget* comparedNote() const { return comparedNote_; }
  QLabel* comparedNoteLabel() const { return comparedNoteLabel_; }
  UnreadablePlacesNotice* unreadableNotice() const { return unreadable_; }
  QWidget* groupList() const { return scroll_; }
  // Those of the built cards, in the order of the groups.
  std::vector<SimilarPhotoTile*> tiles() const;
  std::vector<QLabel*> matchBadges() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Placeholder;
  // A group's place in the list; the labels and tiles exist once built.
  struct GroupCard {
    Placeholder* holder = nullptr;
    QLabel* count = nullptr;
    QLabel* badge = nullptr;
    QLabel* reclaim = nullptr;
    std::vector<SimilarPhotoTile*> tiles;
  };

  void rebuild();
  void buildCardsInSight();
  void buildCard(size_t index);
  void showTexts(size_t index);
  void nameHolders();
  // The keyboard reached a card not built yet: build it and go on to its
  // first photo, or its last one when going backwards.
  void enterCard(const Placeholder& holder, Qt::FocusReason reason);

  CleanWorkspaceViewModel& viewModel_;
  ThumbnailRequests& thumbnails_;
  QWidget* comparedNote_ = nullptr;
  QLabel* comparedNoteLabel_ = nullptr;
  UnreadablePlacesNotice* unreadable_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* cards_ = nullptr;
  QVBoxLayout* cardColumn_ = nullptr;
  // The groups as last shown: a scroll between the view model's change and
  // the refresh it schedules builds what the placeholders stand for.
  std::vector<SimilarPhotoGroup> shownGroups_;
  std::vector<GroupCard> groupCards_;
  std::optional<vorn::VornLanguage> namedLanguage_;  // of the placeholders' names
  int cardHeight_ = 0;  // of a built card, measured once: every card has one row of tiles
};

}  // namespace sorvik
