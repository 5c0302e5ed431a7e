#pragma once
// The similar-photos side of the duplicates workspace: an empty card while
// the view model holds no similar-photo group, else one card per group (the
// number of photos, the match badge, what keeping only the largest would
// give back) over a row of photo tiles. A tile shows the thumbnail, the
// file's name and size and whether it is selected; a click anywhere on it
// selects or deselects the photo in the view model.
//
// Similar-photo groups are few (a scan finds dozens), so cards and tiles are
// widgets. Thumbnails load off the GUI thread (PhotoThumbnailView). GUI
// thread only.

#include <QWidget>

#include <cstdint>

#include <string>
#include <utility>
#include <vector>

class QLabel;
#include <QScrollArea>
class QStackedWidget;
class QVBoxLayout;

namespace sorvik {

class CleanWorkspaceViewModel;
class PhotoThumbnailView;
struct SimilarPhotoGroup;
class ThumbnailRequests;

class SimilarPhotoTile : public QWidget {
  Q_OBJECT

 public:
  static constexpr int thumbnailWidth = 136;
  static constexpr int thumbnailHeight = 100;

  SimilarPhotoTile(CleanWorkspaceViewModel& viewModel, const std::string& path, int64_t bytes,
                   ThumbnailRequests& thumbnails, QWidget* parent = nullptr);

  const std::string& path() const { return path_; }
  bool isSelected() const { return selected_; }
  // Reads the selection and the language again.
  void refresh();
  PhotoThumbnailView* thumbnail() const { return thumbnail_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void toggle();

  CleanWorkspaceViewModel& viewModel_;
  std::string path_;
  bool selected_ = false;
  PhotoThumbnailView* thumbnail_ = nullptr;
  QLabel* mark_ = nullptr;
};

class SimilarPhotosView : public QWidget {
  Q_OBJECT

 public:
  explicit SimilarPhotosView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr,
                             ThumbnailRequests* thumbnails = nullptr);

  // Rebuilds the cards when the groups changed, else refreshes the tiles.
  void refresh();

  QWidget* emptyCard() const { return emptyCard_; }
  QWidget* groupList() const { return scroll_; }
  std::vector<SimilarPhotoTile*> tiles() const;
  std::vector<QLabel*> matchBadges() const { return matchBadges_; }

 private:
  void rebuild();

  CleanWorkspaceViewModel& viewModel_;
  ThumbnailRequests& thumbnails_;
  QStackedWidget* content_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* cards_ = nullptr;
  QVBoxLayout* cardColumn_ = nullptr;
  std::vector<std::pair<std::string, std::vector<std::string>>> shownGroups_;  // id and photos of each card
  std::vector<QLabel*> matchBadges_;
  std::vector<QLabel*> countLabels_;
  std::vector<QLabel*> reclaimLabels_;
};

}  // namespace sorvik
