#pragma once
// The preferences sheet, 680 × 640: the background switches (launch at
// login as the desktop's autostart entry says it is, the App Trash Guard),
// the low-disk threshold and Smart Care reminder chips, the full-disk-access
// status, and the ignore list with Restore per path and Clear All.
//
// Made by the window each time the sheet is shown (and then checks the
// access once); keeps no state of its own beyond its widgets, follows the
// view model through one queued refresh per burst of changes, and writes
// every choice through one view-model operation, so a refused change (a
// login item the system did not take) snaps back to what the view model
// publishes. The ignore list is a model and a delegate, so a long list
// stays light. What it shows is worked out by PreferencesPresenter. GUI
// thread only; the view model outlives the sheet.

#include "SorvikApp/Views/Shared/RowActionDelegate.h"
#include "SorvikCore/Models/IgnoredPathEntry.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListView;

namespace vorn {
class VornGlassButton;
class VornPrimaryButton;
}  // namespace vorn

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;
namespace shellWidgets {
class ShapeBackground;
}

// An on/off switch: a capsule track with a round knob, the accent when on.
class PreferenceSwitch : public QAbstractButton {
 public:
  explicit PreferenceSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {38, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The ignore list's rows: the label (display role) and the path.
class IgnoreListModel : public QAbstractListModel {
 public:
  static constexpr int pathRole = Qt::UserRole + 1;
  using QAbstractListModel::QAbstractListModel;
  void setEntries(std::vector<IgnoredPathEntry> entries);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The entry's path as stored (bytes, not a display text).
  const std::string& pathAt(int row) const { return entries_[static_cast<size_t>(row)].path; }

 private:
  std::vector<IgnoredPathEntry> entries_;
};

// Paints an ignore-list row; its Restore button is the row's one control.
class IgnoreListDelegate : public RowActionDelegate {
  Q_OBJECT

 public:
  // `restore` takes the path of the entry whose Restore was pressed.
  explicit IgnoreListDelegate(std::function<void(const std::string& path)> restore, QObject* parent = nullptr);
  void setRestoreText(const QString& text, vorn::VornLanguage language) {
    restoreText_ = text;
    language_ = language;
  }
  // Where a row's Restore button lies.
  QRect restoreRect(const QRect& row) const;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static constexpr int rowHeight = 40;

 protected:
  vorn::VornLanguage language() const override { return language_; }
  std::vector<Target> targets(const QRect& rowRect, const QModelIndex& index) const override;
  void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool trigger(int row, int id) override;
  std::optional<std::string> itemPath(const QModelIndex& index) const override;
  QString dynamicName(const QModelIndex&, int) const override { return restoreText_; }

 private:
  std::function<void(const std::string&)> restore_;
  QString restoreText_;
  vorn::VornLanguage language_ = vorn::VornLanguage::en;
};

class SettingsAndIgnoreSheetView : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsAndIgnoreSheetView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~SettingsAndIgnoreSheetView() override;

  void refreshNow();

  static constexpr QSize sheetSize{680, 640};
  static constexpr int listMaximumHeight = 190;

  // ---- Parts, for the tests ----
  QLabel* titleLabel() const { return title_; }
  vorn::VornPrimaryButton* doneButton() const { return done_; }
  PreferenceSwitch* loginSwitch() const { return login_; }
  // What the login entry starts instead; hidden when it starts this program.
  QLabel* loginProblemLabel() const { return loginProblem_; }
  PreferenceSwitch* guardSwitch() const { return guard_; }
  vorn::VornGlassButton* thresholdChip(size_t index) const { return thresholdChips_[index]; }
  vorn::VornGlassButton* reminderChip(size_t index) const { return reminderChips_[index]; }
  QLabel* accessBadgeLabel() const { return badgeText_; }
  vorn::VornGlassButton* privacyButton() const { return privacy_; }
  QLabel* ignoreHeading() const { return heading_; }
  // What is wrong with the list's file; hidden when it read whole.
  QLabel* ignoreProblemLabel() const { return problem_; }
  vorn::VornGlassButton* clearAllButton() const { return clearAll_; }
  QLabel* emptyListLabel() const { return emptyList_; }
  QListView* ignoreList() const { return list_; }
  IgnoreListDelegate* ignoreDelegate() const { return delegate_; }

 private:
  void readViewModel();

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  vorn::VornPrimaryButton* done_ = nullptr;
  QLabel* section_ = nullptr;
  PreferenceSwitch* login_ = nullptr;
  QLabel* loginProblem_ = nullptr;
  PreferenceSwitch* guard_ = nullptr;
  // Title and description of the five rows: login, guard, threshold, reminder, access.
  std::array<QLabel*, 5> rowTitles_{};
  std::array<QLabel*, 5> rowDetails_{};
  std::array<vorn::VornGlassButton*, 4> thresholdChips_{};
  std::array<vorn::VornGlassButton*, 4> reminderChips_{};
  shellWidgets::ShapeBackground* badge_ = nullptr;
  QLabel* badgeText_ = nullptr;
  vorn::VornGlassButton* privacy_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* problem_ = nullptr;
  vorn::VornGlassButton* clearAll_ = nullptr;
  QLabel* emptyList_ = nullptr;
  QListView* list_ = nullptr;
  IgnoreListModel* model_ = nullptr;
  IgnoreListDelegate* delegate_ = nullptr;
};

}  // namespace sorvik
