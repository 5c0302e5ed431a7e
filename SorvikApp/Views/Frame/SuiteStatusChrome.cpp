/*
 * Keeps two frame widgets in step with the suite's live status: a header pill for virtual memory
 * and a banner for an offload run. Each connects the status and the view model to its own
 * ViewRefresh, which calls `read`, and runs it once at the end of construction so that the first
 * state is right. `read` decides whether the slot is visible; the pill is updated in place, while
 * the banner is deleted and built anew when its record or language changes.
 */
#include "SorvikApp/Views/Frame/SuiteStatusChrome.h"

#include "SorvikApp/Support/ViewRefresh.h"
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornOffloadProgressBanner.h"
#include "VornKit/Design/VornVirtualMemoryHeaderPill.h"

#include <QVBoxLayout>

namespace sorvik {

SuiteMemoryPillSlot::SuiteMemoryPillSlot(CleanWorkspaceViewModel& viewModel, SuiteLiveStatus& status,
                                         QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), status_(status) {
  setObjectName(QStringLiteral("suiteMemoryPill"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The pill is built before the status may have been read; the `runNow` below then hides it until
  // there is something to show. The launch result is dropped, so a failed start is not reported
  // here.
  pill_ = new vorn::VornVirtualMemoryHeaderPill(status.snapshot().summary, viewModel.language.get(), [this] {
    // Asking the session bus and starting a program may take a while.
    vorn::backgroundWork::run(
        this, [] { (void)vorn::VornSuiteApp(vorn::VornSuiteApp::tindle).launch(); }, [] {});
  });
  layout->addWidget(pill_, 0, Qt::AlignVCenter);
  refresh_ = new ViewRefresh(*this, [this] { read(); });
  refresh_->setRepaintsWholeView(false);
  connect(&status_, &SuiteLiveStatus::changed, refresh_, &ViewRefresh::schedule);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

void SuiteMemoryPillSlot::refresh() { refresh_->runNow(); }

void SuiteMemoryPillSlot::read() {
  const vorn::VornVirtualMemorySummary& summary = status_.snapshot().summary;
  // Until the first read the snapshot says nothing about the system, so the slot stays hidden. A
  // running sibling is enough to show the pill, even with no virtual memory active.
  const bool inUse = status_.hasRead() && (summary.isAnyVirtualMemoryActive() || summary.isTindleRunning);
  if (inUse) {
    pill_->setSummary(summary, viewModel_.language.get());
  }
  setVisible(inUse);
}

SuiteOffloadBannerSlot::SuiteOffloadBannerSlot(CleanWorkspaceViewModel& viewModel, SuiteLiveStatus& status,
                                               QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), status_(status) {
  setObjectName(QStringLiteral("suiteOffloadBanner"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 10, 16, 0);
  refresh_ = new ViewRefresh(*this, [this] { read(); });
  refresh_->setRepaintsWholeView(false);
  connect(&status_, &SuiteLiveStatus::changed, refresh_, &ViewRefresh::schedule);
  connect(&viewModel_, &ObservableObject::objectWillChange, refresh_, &ViewRefresh::schedule);
  refresh_->runNow();
}

void SuiteOffloadBannerSlot::refresh() { refresh_->runNow(); }

void SuiteOffloadBannerSlot::read() {
  const std::optional<vorn::TindleOffloadLiveProgress> published = status_.snapshot().offload;
  std::optional<vorn::TindleOffloadLiveProgress> progress;
  // A dismissed record stays away; the next one the sibling publishes shows.
  // Neither running nor a summary: the sibling stopped without one, and an
  // old run's last step is nothing to show in the frame.
  if (published.has_value()) {
    const vorn::TindleOffloadLiveProgress& record = *published;
    if (!(dismissed_ && record == *dismissed_) && (record.isRunning || record.isCompletedSummary)) {
      progress = record;
    }
  }
  const vorn::VornLanguage language = viewModel_.language.get();
  // Nothing to rebuild when record and language are unchanged and a banner exists exactly when
  // there is a record; this keeps the same widget through unrelated view-model changes.
  if (progress == shown_ && language == shownLanguage_ && (banner_ != nullptr) == progress.has_value()) {
    setVisible(banner_ != nullptr);
    return;
  }
  shown_ = progress;
  shownLanguage_ = language;
  delete banner_;
  banner_ = nullptr;
  if (progress) {
    // No cancel: the memory sibling takes no command that stops a run.
    banner_ = new vorn::VornOffloadProgressBanner(*progress, language, false, {}, [this] {
      // Remembers the record on screen so that the next read filters it out. The refresh is
      // scheduled rather than run here because `read` deletes the banner whose callback this is.
      dismissed_ = shown_;
      refresh_->schedule();
    });
    // Adding it to the layout makes the banner a child of this slot, which then owns it.
    layout()->addWidget(banner_);
  }
  setVisible(banner_ != nullptr);
}

}  // namespace sorvik

#include "moc_SuiteStatusChrome.cpp"
