#pragma once
// The module sidebar, the left column of the workspace row: the ten module
// tabs under their four section headings, each with the badge of its latest
// result; up to five bookmarked folders, each rescanned with one click or
// forgotten; the primary volume's free space; and the footer on the safety
// defaults. A click on a tab selects it in the view model; the sidebar keeps
// no state. GUI thread only; the view model outlives the sidebar.

#include "SorvikApp/ViewModels/CleanModuleTab.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;

// One tab row: symbol, title and badge; drawn selected or not. Its size hint
// is the width its title and badge need on one line; narrower, the title
// takes two lines (the row grows), and only a title that two lines cannot
// hold is shortened, whole in the tooltip.
class SidebarTabButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SidebarTabButton(CleanModuleTab tab, QWidget* parent = nullptr);

  CleanModuleTab tab() const { return tab_; }
  void present(const QString& title, const std::optional<std::string>& badge, bool selected);
  // Compact (a narrow window): the symbol alone, a dot where a badge is;
  // title and badge are read from the tooltip.
  void setCompact(bool compact);
  bool isCompact() const { return compact_; }
  bool isSelectedTab() const { return selected_; }
  QString title() const { return title_; }
  QString badge() const { return badge_; }

  QSize sizeHint() const override;
  // The width at which the title still fits on two lines.
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QFont badgeFont();
  // The selected look's title font: the wider of the two, by which the
  // row's needs are measured (they do not change as it is chosen).
  static QFont widestTitleFont();
  QRectF badgeRect() const;
  QRect titleRect() const;
  // What the row needs beside its title: its padding, symbol and badge.
  int widthBesideTitle() const;
  // The room a title needs on two lines: its longer half, broken at a space.
  int twoLineTitleWidth() const;
  bool titleFitsOneLine(int titleRoom) const;
  void updateTitleTip();

  CleanModuleTab tab_;
  QString title_;
  QString badge_;
  bool selected_ = false;
  bool compact_ = false;
};

class ModuleSidebar : public QWidget {
  Q_OBJECT

 public:
  explicit ModuleSidebar(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);

  void refresh();

  // The sidebar is as wide as its widest tab asks, in the language shown
  // and with the badges shown, between these two: a title is cut only past
  // the widest.
  // A narrow window keeps the module panel the room it has in a window
  // `fullWindowWidth` wide: there, titles take two lines instead. A window
  // narrower than that (a small screen) shows the sidebar compact:
  // `compactWidth` wide, each tab its symbol, each folder its icon, the
  // volume its free space and bar, the footer its symbol; their texts are
  // read from their tooltips.
  static constexpr int narrowestWidth = 240;
  static constexpr int widestWidth = 320;
  static constexpr int fullWindowWidth = 1020;
  static constexpr int compactWidth = 96;
  static constexpr size_t shownFolders = 5;

  bool isCompact() const { return compact_; }

  SidebarTabButton* tabButton(CleanModuleTab tab) const;
  QStringList sectionTitles() const;
  // The folders listed, as their open buttons show them, and their buttons.
  QStringList folderNames() const;
  QAbstractButton* folderOpenButton(int row) const;
  QAbstractButton* folderRemoveButton(int row) const;
  QLabel* foldersHeading() const { return foldersHeading_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The volume card (hidden without a primary volume) and its texts.
  QWidget* volumeCard() const;
  QString volumeName() const;
  QString volumeFreeText() const;
  QString volumeCaption() const;
  QColor volumeStateColor() const;
  double volumeBarFraction() const;
  QString footerTitle() const;

 private:
  class VolumeCard;
  void readViewModel();
  void fitWidthToTabs();
  // As wide as the window leaves beside the module panel's least room.
  int widestWidthInWindow() const;
  void setCompact(bool compact);
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void rebuildFolders(const std::vector<std::string>& folders, const std::optional<std::string>& selected);

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> watchedWindow_;
  CleanModuleTab shownSelectedTab_ = CleanModuleTab::smartCare;
  std::array<QLabel*, 4> sectionTitles_{};
  std::array<SidebarTabButton*, 10> tabs_{};
  QWidget* foldersBlock_;
  QLabel* foldersHeading_;
  QVBoxLayout* folderRows_;
  std::vector<std::string> shownFolders_;
  std::optional<std::string> shownSelectedFolder_;
  vorn::VornLanguage shownFolderLanguage_ = vorn::VornLanguage::en;
  std::vector<std::pair<QAbstractButton*, QAbstractButton*>> folderButtons_;
  VolumeCard* volumeCard_;
  QWidget* footer_;
  QLabel* footerTitle_;
  QLabel* footerLine_;
  bool compact_ = false;
};

}  // namespace sorvik
