#pragma once
// The App Trash Guard banner: shown by the window while the view model holds
// an alert that an application went to the Trash and left files behind. It
// names the application, counts the leftovers and their size, offers to move
// them to the Trash (through the usual confirmation) and can be dismissed.
// It shows the alert the view model holds now; a newer alert replaces it.
// GUI thread only; the view model outlives the banner.

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace vorn {
class VornPrimaryButton;
}

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;

class TrashGuardBanner : public QWidget {
  Q_OBJECT

 public:
  explicit TrashGuardBanner(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  void refresh();
  bool wantsToShow() const;
  QString titleText() const;
  QString detailText() const;
  vorn::VornPrimaryButton* cleanButton() const { return clean_; }
  QAbstractButton* dismissButton() const { return dismiss_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void readViewModel();

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_;
  QLabel* title_;
  QLabel* detail_;
  vorn::VornPrimaryButton* clean_;
  QAbstractButton* dismiss_;
};

}  // namespace sorvik
