#pragma once
// The inspector of one application: without a report, a drop zone that
// takes an application (an AppImage, a Flatpak application's folder, an
// application bundle) dropped from the file manager or chosen in a dialog;
// with a report, a header (the application, its identifier and how it is
// installed, whether the application itself goes to the Trash, Inspect
// Another App and the Trash of the selection) over its leftovers grouped by
// place, each selectable, with preview, ignore and reveal; between them the
// line that names what the scan could not read, when it could not read
// something.
//
// The leftovers are an item model (a header row per place, then one row per
// leftover) painted by a delegate. Nothing is deleted here: the selection,
// an estimate and a title go to the view model's guarded Trash request,
// which asks through the window's confirmation. GUI thread only.

#include "SorvikApp/Views/Applications/ApplicationsPresenter.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QWidget>

#include <optional>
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

class ApplicationIconView;
class CleanWorkspaceViewModel;
class UnreadablePlacesNotice;
class ViewRefresh;

// A header row per place, then its leftovers, over the published report.
class LeftoverListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit LeftoverListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  bool isHeader(int row) const;
  // The row's group; null past the end or when the report changed since.
  const ApplicationsPresenter::LeftoverGroup* group(int row) const;
  // The row's leftover; null for a header row.
  const AppLeftoverItem* item(int row) const;
  void refresh();

 private:
  struct Entry {
    size_t group;
    std::optional<size_t> leftover;  // index into the report's leftovers
  };
  CleanWorkspaceViewModel& viewModel_;
  std::vector<ApplicationsPresenter::LeftoverGroup> groups_;
  std::vector<Entry> entries_;
  std::vector<std::string> ids_;  // per entry; empty for a header
};

class LeftoverDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  static constexpr double headerHeight = 30;
  static constexpr double rowHeight = 42;
  static constexpr double rowSpacing = 6;

  LeftoverDelegate(CleanWorkspaceViewModel& viewModel, LeftoverListModel& model, QObject* parent = nullptr);

  enum class Part { none, checkBox, preview, ignore, reveal };
  struct RowLayout {
    QRectF row;
    QRectF checkBox;
    QRectF chip;
    QRectF name;
    QRectF path;
    QRectF size;
    QRectF preview;
    QRectF ignore;
    QRectF reveal;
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
  LeftoverListModel& model_;
};

class AppLeftoverUninstallerView : public QWidget {
  Q_OBJECT

 public:
  explicit AppLeftoverUninstallerView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~AppLeftoverUninstallerView() override;

  void refreshNow();
  // Whether a drag that carries files hovers over the inspector.
  bool isDropTargeted() const { return dropTargeted_; }

  // ---- Parts, for the window and the tests ----
  QWidget* dropZone() const { return dropZone_; }
  vorn::VornPrimaryButton* chooseButton() const { return choose_; }
  QWidget* reportPage() const { return reportPage_; }
  ApplicationIconView* appIcon() const { return appIcon_; }
  QLabel* appName() const { return appName_; }
  QLabel* bundleIdentifier() const { return identifier_; }
  QLabel* kind() const { return kind_; }
  QCheckBox* includeApplication() const { return include_; }
  vorn::VornGlassButton* inspectAnotherButton() const { return inspectAnother_; }
  vorn::VornPrimaryButton* trashButton() const { return trash_; }
  UnreadablePlacesNotice* unreadableNotice() const { return unreadable_; }
  QLabel* summary() const { return summary_; }
  QLabel* emptyMessage() const { return emptyMessage_; }
  QListView* leftoverList() const { return list_; }
  LeftoverListModel& model() const { return *model_; }
  LeftoverDelegate& delegate() const { return *delegate_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void readViewModel();
  void setDropTargeted(bool targeted);

  CleanWorkspaceViewModel& viewModel_;
  bool dropTargeted_ = false;
  QStackedWidget* pages_ = nullptr;
  QWidget* dropZone_ = nullptr;
  QLabel* dropTitle_ = nullptr;
  QLabel* dropText_ = nullptr;
  vorn::VornPrimaryButton* choose_ = nullptr;
  QWidget* reportPage_ = nullptr;
  ApplicationIconView* appIcon_ = nullptr;
  QLabel* appName_ = nullptr;
  QLabel* identifier_ = nullptr;
  QLabel* kind_ = nullptr;
  QCheckBox* include_ = nullptr;
  vorn::VornGlassButton* inspectAnother_ = nullptr;
  vorn::VornPrimaryButton* trash_ = nullptr;
  UnreadablePlacesNotice* unreadable_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* summary_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QLabel* emptyMessage_ = nullptr;
  QListView* list_ = nullptr;
  LeftoverListModel* model_ = nullptr;
  LeftoverDelegate* delegate_ = nullptr;
  ViewRefresh* refresh_ = nullptr;
};

}  // namespace sorvik
