#pragma once
// The panel of the shredder tab. A header card holds the overwrite scheme,
// the unlock switch, "Add Files…", "Clear" (while something is queued) and
// "Shred Permanently"; below it the drop zone while the queue is empty, else
// the queue (an item model with a painting delegate: name, path, reveal,
// remove); under both, the note on what an overwrite can and cannot reach.
// Files and folders dropped anywhere on the panel are queued, one add for
// the whole drop. A shred that left files behind leaves a warning over the
// queue.
//
// "Shred Permanently" raises the view model's confirmation flag; the panel's
// own dialog shows the view model's confirmation text (which says plainly
// whether a lock flag will be cleared) and acts only for the presentation it
// showed. The panel keeps nothing but whether a drag hovers it; everything
// else is the view model's. GUI thread only.

#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListView;
class QStackedWidget;

namespace vorn {
class VornGlassButton;
class VornPrimaryButton;
}

namespace sorvik {

class ViewRefresh;

class CleanWorkspaceViewModel;
class ConfirmationDialog;

class ShredQueueModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ShredQueueModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const std::string& url(int row) const { return queue_[static_cast<size_t>(row)]; }
  // Reads the queue again: a reset when it changed, else nothing.
  void refresh();

 private:
  CleanWorkspaceViewModel& viewModel_;
  std::vector<std::string> queue_;
};

class ShredQueueDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  static constexpr double rowHeight = 38;
  static constexpr double rowSpacing = 6;

  ShredQueueDelegate(CleanWorkspaceViewModel& viewModel, ShredQueueModel& model, QObject* parent = nullptr);

  enum class Part { none, reveal, remove };
  struct RowLayout {
    QRectF row;
    QRectF icon;
    QRectF name;
    QRectF path;
    QRectF reveal;
    QRectF remove;
  };
  static RowLayout rowLayout(const QRect& rect);
  bool activate(int row, Part part);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override { return activate(row, static_cast<Part>(id)); }
  std::optional<std::string> itemPath(const QModelIndex& index) const override;

 private:
  CleanWorkspaceViewModel& viewModel_;
  ShredQueueModel& model_;
};

class FileShredderView : public QWidget {
  Q_OBJECT

 public:
  explicit FileShredderView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~FileShredderView() override;

  void refreshNow();
  // Queues the local files among the dropped URLs by one call for them all
  // (one toast tells of the drop); false when the drop carries none.
  bool handleDrop(const QList<QUrl>& urls);
  // Whether a drag with files hovers the panel (the drop zone's highlight).
  bool isTargeted() const { return targeted_; }

  // ---- Parts, for the window and the tests ----
  vorn::VornGlassButton* passModeButton(size_t index) const { return passModes_[index]; }
  QCheckBox* forceUnlockBox() const { return forceUnlock_; }
  vorn::VornGlassButton* addFilesButton() const { return addFiles_; }
  vorn::VornGlassButton* clearButton() const { return clear_; }
  vorn::VornPrimaryButton* shredButton() const { return shred_; }
  QWidget* dropZone() const { return dropZone_; }
  QLabel* dropSymbol() const { return dropSymbol_; }
  vorn::VornPrimaryButton* selectFilesButton() const { return selectFiles_; }
  QWidget* queueCard() const { return queueCard_; }
  QLabel* queueHeading() const { return queueHeading_; }
  QLabel* partialWarning() const { return partialWarning_; }
  QLabel* transparencyNote() const { return note_; }
  QLabel* transparencyNoteSymbol() const { return noteSymbol_; }
  QListView* queueList() const { return list_; }
  ShredQueueDelegate& delegate() const { return *delegate_; }
  ConfirmationDialog& confirmation() const { return *confirmation_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void readViewModel();
  void setTargeted(bool targeted);
  void syncConfirmation();

  CleanWorkspaceViewModel& viewModel_;
  std::array<vorn::VornGlassButton*, 3> passModes_{};
  QLabel* title_ = nullptr;
  QCheckBox* forceUnlock_ = nullptr;
  vorn::VornGlassButton* addFiles_ = nullptr;
  vorn::VornGlassButton* clear_ = nullptr;
  vorn::VornPrimaryButton* shred_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* dropZone_ = nullptr;
  QLabel* dropSymbol_ = nullptr;
  QLabel* dropTitle_ = nullptr;
  QLabel* dropText_ = nullptr;
  vorn::VornPrimaryButton* selectFiles_ = nullptr;
  QWidget* queueCard_ = nullptr;
  QLabel* queueHeading_ = nullptr;
  QLabel* partialWarning_ = nullptr;
  QListView* list_ = nullptr;
  ShredQueueModel* model_ = nullptr;
  ShredQueueDelegate* delegate_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* noteSymbol_ = nullptr;
  ConfirmationDialog* confirmation_ = nullptr;
  uint64_t presentation_ = 0;
  bool targeted_ = false;
  ViewRefresh* refresh_ = nullptr;
};

}  // namespace sorvik
