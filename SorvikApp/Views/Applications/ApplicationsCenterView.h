#pragma once
// The panel of the applications tab: a top card with the three sub-modes
// (installed applications, ghost leftovers, the inspector), the
// universal-slices capsule, App Updates and Refresh Apps; below it the
// installed list (filter chips, search, one row per application with its
// architecture, size, last use and running state, and Quit, Reset and
// Uninstall), the ghost leftovers with Clean Selected (and the line that
// names what their search could not read), or the inspector.
//
// Both lists are item models painted by delegates, so a catalogue of
// hundreds of applications or a home full of ghosts builds no widget per
// row. Filtering is the view model's; the panel writes the sub-mode, the
// filter, the search text and the ghost selection, and calls one operation
// per action. Every removal goes through the window's confirmation by
// request id. GUI thread only; nothing here reads a file.

#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "SorvikCore/Uninstaller/InstalledAppInfo.h"

#include <QAbstractListModel>
#include <QRectF>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace vorn {
class VornGlassButton;
class VornPrimaryButton;
}

namespace sorvik {

class AppLeftoverUninstallerView;
class CleanWorkspaceViewModel;
namespace shellWidgets {
class ShapeBackground;
}  // namespace shellWidgets
class UnreadablePlacesNotice;
class ViewRefresh;

// One row per application of the filtered catalogue, in its order.
class InstalledAppListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit InstalledAppListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const InstalledAppInfo* app(int row) const;
  void refresh();

 private:
  CleanWorkspaceViewModel& viewModel_;
  std::vector<Shared<InstalledAppInfo>> apps_;
};

class InstalledAppDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  static constexpr double rowHeight = 52;
  static constexpr double rowSpacing = 6;

  InstalledAppDelegate(CleanWorkspaceViewModel& viewModel, InstalledAppListModel& model, QObject* parent = nullptr);

  enum class Part { none, quit, reset, uninstall };
  struct RowLayout {
    QRectF row;
    QRectF icon;
    QRectF firstLine;
    QRectF secondLine;
    QRectF size;
    QRectF quit;  // empty when the application is not running
    QRectF reset;
    QRectF uninstall;
  };
  static RowLayout rowLayout(const QRect& rect, bool running);
  // Runs the part's action for the row's application (after this event).
  bool activate(int row, Part part);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  vorn::VornLanguage language() const override;
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override { return activate(row, static_cast<Part>(id)); }
  std::optional<std::string> itemPath(const QModelIndex& index) const override;
  QString itemName(const QModelIndex& index) const override;
  // The application's path, where no button has a tip of its own.
  QString rowToolTip(const QModelIndex& index) const override;

 private:
  CleanWorkspaceViewModel& viewModel_;
  InstalledAppListModel& model_;
};

// One row per ghost leftover, in the list's order.
class GhostLeftoverListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit GhostLeftoverListModel(CleanWorkspaceViewModel& viewModel, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const OrphanedLeftoverItem* item(int row) const;
  void refresh();

 private:
  CleanWorkspaceViewModel& viewModel_;
  std::vector<Shared<OrphanedLeftoverItem>> items_;
};

class GhostLeftoverDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  static constexpr double rowHeight = 42;
  static constexpr double rowSpacing = 6;

  GhostLeftoverDelegate(CleanWorkspaceViewModel& viewModel, GhostLeftoverListModel& model, QObject* parent = nullptr);

  enum class Part { none, checkBox, ignore, reveal };
  struct RowLayout {
    QRectF row;
    QRectF checkBox;
    QRectF name;
    QRectF path;
    QRectF size;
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
  GhostLeftoverListModel& model_;
};

class ApplicationsCenterView : public QWidget {
  Q_OBJECT

 public:
  explicit ApplicationsCenterView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~ApplicationsCenterView() override;

  void refreshNow();

  // ---- Parts, for the window and the tests ----
  vorn::VornGlassButton* modeButton(size_t index) const { return modeButtons_[index]; }
  shellWidgets::ShapeBackground* universalCapsule() const { return capsule_; }
  QLabel* universalCapsuleText() const { return capsuleText_; }
  vorn::VornGlassButton* appUpdatesButton() const { return updates_; }
  vorn::VornGlassButton* refreshButton() const { return refresh_; }
  QStackedWidget* pages() const { return pages_; }
  QWidget* installedPage() const { return installedPage_; }
  QWidget* ghostPage() const { return ghostPage_; }
  AppLeftoverUninstallerView* inspector() const { return inspector_; }
  vorn::VornGlassButton* filterChip(size_t index) const { return chips_[index]; }
  QLineEdit* searchField() const { return search_; }
  QWidget* scanningPlaceholder() const { return placeholder_; }
  QListView* appList() const { return appList_; }
  // Shown in place of an empty list: why it is empty.
  QLabel* appsEmptyLabel() const { return appsEmptyText_; }
  InstalledAppListModel& appModel() const { return *appModel_; }
  InstalledAppDelegate& appDelegate() const { return *appDelegate_; }
  // The applications the catalogue measured only in part.
  UnreadablePlacesNotice* appsUnreadableNotice() const { return appsUnreadable_; }
  vorn::VornPrimaryButton* cleanSelectedButton() const { return cleanSelected_; }
  QWidget* ghostEmptyCard() const { return ghostEmpty_; }
  UnreadablePlacesNotice* ghostUnreadableNotice() const { return ghostUnreadable_; }
  QListView* ghostList() const { return ghostList_; }
  GhostLeftoverListModel& ghostModel() const { return *ghostModel_; }
  GhostLeftoverDelegate& ghostDelegate() const { return *ghostDelegate_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildInstalledPage();
  QWidget* buildGhostPage();
  void readViewModel();

  CleanWorkspaceViewModel& viewModel_;
  std::array<vorn::VornGlassButton*, 3> modeButtons_{};
  shellWidgets::ShapeBackground* capsule_ = nullptr;
  QLabel* capsuleText_ = nullptr;
  vorn::VornGlassButton* updates_ = nullptr;
  vorn::VornGlassButton* refresh_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* installedPage_ = nullptr;
  QWidget* ghostPage_ = nullptr;
  AppLeftoverUninstallerView* inspector_ = nullptr;
  std::array<vorn::VornGlassButton*, 3> chips_{};  // one per ApplicationsPresenter::filterModes
  QLineEdit* search_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QWidget* placeholder_ = nullptr;
  QLabel* placeholderText_ = nullptr;
  QWidget* listCard_ = nullptr;
  QListView* appList_ = nullptr;
  QLabel* appsEmptyText_ = nullptr;
  InstalledAppListModel* appModel_ = nullptr;
  InstalledAppDelegate* appDelegate_ = nullptr;
  UnreadablePlacesNotice* appsUnreadable_ = nullptr;
  QLabel* ghostTitle_ = nullptr;
  QLabel* ghostDescription_ = nullptr;
  vorn::VornPrimaryButton* cleanSelected_ = nullptr;
  UnreadablePlacesNotice* ghostUnreadable_ = nullptr;
  QStackedWidget* ghostStack_ = nullptr;
  QWidget* ghostListCard_ = nullptr;
  QWidget* ghostEmpty_ = nullptr;
  QLabel* ghostEmptyTitle_ = nullptr;
  QListView* ghostList_ = nullptr;
  GhostLeftoverListModel* ghostModel_ = nullptr;
  GhostLeftoverDelegate* ghostDelegate_ = nullptr;
  ViewRefresh* viewRefresh_ = nullptr;
};

}  // namespace sorvik
