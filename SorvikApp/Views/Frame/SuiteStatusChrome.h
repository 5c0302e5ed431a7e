#pragma once
// The suite's live status in the window's frame: the virtual-memory pill in
// the header, shown while virtual memory is in use (swap, or the memory
// sibling's pools, disks or frozen applications), and the memory offload
// banner under the header while the memory sibling offloads, and its
// summary afterwards until it is dismissed. Both follow one SuiteLiveStatus
// and the view model's language through their ViewRefresh. The pill's click
// brings up the memory sibling off the GUI thread. GUI thread only; the view
// model and the status outlive them.

#include "SorvikApp/Support/SuiteLiveStatus.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QWidget>

#include <optional>

namespace vorn {
class VornOffloadProgressBanner;
class VornVirtualMemoryHeaderPill;
}  // namespace vorn

namespace sorvik {

class CleanWorkspaceViewModel;
class ViewRefresh;

class SuiteMemoryPillSlot : public QWidget {
  Q_OBJECT

 public:
  SuiteMemoryPillSlot(CleanWorkspaceViewModel& viewModel, SuiteLiveStatus& status, QWidget* parent = nullptr);

  vorn::VornVirtualMemoryHeaderPill* pill() const { return pill_; }
  void refresh();

 private:
  void read();

  CleanWorkspaceViewModel& viewModel_;
  SuiteLiveStatus& status_;
  ViewRefresh* refresh_;
  vorn::VornVirtualMemoryHeaderPill* pill_;
};

class SuiteOffloadBannerSlot : public QWidget {
  Q_OBJECT

 public:
  SuiteOffloadBannerSlot(CleanWorkspaceViewModel& viewModel, SuiteLiveStatus& status, QWidget* parent = nullptr);

  // The banner shown now; none while nothing runs or after a dismissal.
  vorn::VornOffloadProgressBanner* banner() const { return banner_; }
  void refresh();

 private:
  void read();

  CleanWorkspaceViewModel& viewModel_;
  SuiteLiveStatus& status_;
  ViewRefresh* refresh_;
  vorn::VornOffloadProgressBanner* banner_ = nullptr;
  std::optional<vorn::TindleOffloadLiveProgress> shown_;
  std::optional<vorn::TindleOffloadLiveProgress> dismissed_;
  vorn::VornLanguage shownLanguage_ = vorn::VornLanguage::en;
};

}  // namespace sorvik
