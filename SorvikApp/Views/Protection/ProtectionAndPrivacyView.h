#pragma once
// The panel of the protection tab: a header card with the three mode
// buttons, the security score and the scan button, the line that names what
// the scan could not read (when it could not read something), and below it
// exactly one of the scanning card, the empty card, or the selected mode's
// content: the
// posture grid and the threat rows; the browser extensions
// (BrowserExtensionListView); the privacy chips with Clear Selected and the
// privacy traces (PrivacyTraceListView).
//
// Built with the one view model and nothing else; it keeps no state of its
// own beyond its widgets, follows the view model through one queued refresh
// per burst of changes, and calls one view-model operation per command.
// "Remove" is offered only for a finding the engine lets go to the Trash
// and that is not a line of a shell start-up file or the crontab (those are
// shown for review); it goes through the view model's screening
// (requestThreatRemoval) and the window's confirmation. Engine texts are
// shown as plain text. Showing the panel starts nothing. GUI thread only.

#include "SorvikApp/ViewModels/PendingEngineResults.h"
#include "SorvikApp/ViewModels/WorkspaceModes.h"
#include "SorvikCore/Protection/ProtectionScanReport.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vorn {
class VornGlassButton;
class VornPrimaryButton;
}  // namespace vorn

namespace sorvik {

class BrowserExtensionListView;
class CleanWorkspaceViewModel;
class PrivacyTraceListView;
class UnreadablePlacesNotice;
class ViewRefresh;

// The posture tiles in as many columns of at least 185 pixels as the width
// holds, placed again only when that number changes.
class ProtectionPostureGrid : public QWidget {
 public:
  explicit ProtectionPostureGrid(QWidget* parent = nullptr);
  void setTiles(std::vector<QWidget*> tiles);
  int columns() const { return columns_; }
  const std::vector<QWidget*>& tiles() const { return tiles_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(int columns);
  QGridLayout* grid_ = nullptr;
  std::vector<QWidget*> tiles_;
  int columns_ = 0;
};

class ProtectionAndPrivacyView : public QWidget {
  Q_OBJECT

 public:
  explicit ProtectionAndPrivacyView(CleanWorkspaceViewModel& viewModel, QWidget* parent = nullptr);
  ~ProtectionAndPrivacyView() override;

  // Reads the view model into the widgets now.
  void refreshNow();
  // What Clear Selected does: asks the view model to move the selected traces.
  void clearSelectedTraces();

  // ---- Parts, for the window and the tests ----
  vorn::VornGlassButton* modeButton(ProtectionSubMode mode) const { return modes_[static_cast<size_t>(mode)]; }
  QLabel* scoreBadge() const { return score_; }
  vorn::VornPrimaryButton* scanButton() const { return scan_; }
  UnreadablePlacesNotice* unreadableNotice() const { return unreadable_; }
  QWidget* scanningCard() const { return scanningCard_; }
  QWidget* emptyCard() const { return emptyCard_; }
  vorn::VornPrimaryButton* emptyButton() const { return emptyButton_; }
  QWidget* threatsPage() const { return threatsPage_; }
  ProtectionPostureGrid* postureGrid() const { return postureGrid_; }
  QLabel* threatCountLabel() const { return threatCount_; }
  QWidget* noThreatsRow() const { return noThreats_; }
  // One row per finding, in report order.
  const std::vector<QWidget*>& threatRows() const { return threatRows_; }
  QWidget* extensionsPage() const { return extensionsPage_; }
  BrowserExtensionListView* extensionList() const { return extensionList_; }
  QLabel* noExtensionsLabel() const { return noExtensions_; }
  QWidget* privacyPage() const { return privacyPage_; }
  const std::vector<vorn::VornGlassButton*>& privacyChips() const { return privacyChips_; }
  vorn::VornPrimaryButton* clearButton() const { return clear_; }
  PrivacyTraceListView* traceList() const { return traceList_; }
  QLabel* noTracesLabel() const { return noTraces_; }

 private:
  void rebuildReportWidgets(const Shared<ProtectionScanReport>& report, vorn::VornLanguage language);
  QWidget* makeThreatRow(const ThreatFinding& finding, vorn::VornLanguage language);
  QWidget* makePostureTile(const SecurityPostureItem& item, vorn::VornLanguage language);

  CleanWorkspaceViewModel& viewModel_;
  ViewRefresh* refresh_ = nullptr;
  std::array<vorn::VornGlassButton*, 3> modes_{};
  QLabel* score_ = nullptr;
  vorn::VornPrimaryButton* scan_ = nullptr;
  UnreadablePlacesNotice* unreadable_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* scanningCard_ = nullptr;
  QLabel* scanningText_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  vorn::VornPrimaryButton* emptyButton_ = nullptr;
  QWidget* threatsPage_ = nullptr;
  QLabel* postureTitle_ = nullptr;
  ProtectionPostureGrid* postureGrid_ = nullptr;
  QLabel* threatsTitle_ = nullptr;
  QLabel* threatCount_ = nullptr;
  QVBoxLayout* threatColumn_ = nullptr;
  QWidget* noThreats_ = nullptr;
  QLabel* noThreatsHeadline_ = nullptr;
  QLabel* noThreatsText_ = nullptr;
  std::vector<QWidget*> threatRows_;
  QWidget* extensionsPage_ = nullptr;
  QLabel* extensionsTitle_ = nullptr;
  BrowserExtensionListView* extensionList_ = nullptr;
  QLabel* noExtensions_ = nullptr;
  QWidget* privacyPage_ = nullptr;
  QLabel* privacyCaption_ = nullptr;
  std::vector<vorn::VornGlassButton*> privacyChips_;
  vorn::VornPrimaryButton* clear_ = nullptr;
  PrivacyTraceListView* traceList_ = nullptr;
  QLabel* noTraces_ = nullptr;
  // What the report's rows and tiles were built from.
  Shared<ProtectionScanReport> shownReport_;
  std::optional<vorn::VornLanguage> shownLanguage_;
};

}  // namespace sorvik
