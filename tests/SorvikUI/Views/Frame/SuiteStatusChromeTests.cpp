/*
 * Checks the memory pill, the offload banner and the way the main window hosts them. In the two
 * slot tests a SuiteLiveSnapshot is planted in a shared Telemetry, SuiteLiveStatus fetches it
 * through the reader callback, and the slot's visibility and texts are then compared with a table.
 * Each of them builds telemetry, status and slot in that order and goes through readAndWait before
 * checking, since a read finishes later than the call that asks for it. The last test uses a whole
 * MainWorkspaceView instead and looks at its toolbar.
 */
#include "SorvikApp/Views/Frame/SuiteStatusChrome.h"

#include "SorvikApp/Views/Frame/MainWorkspaceView.h"
#include "SorvikApp/Views/Frame/WorkspaceToolbar.h"
#include "SorvikUI/Views/Shared/PanelViewFixture.h"
#include "VornKit/Design/VornOffloadProgressBanner.h"
#include "VornKit/Design/VornTitlebarHeader.h"
#include "VornKit/Design/VornVirtualMemoryHeaderPill.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>

namespace sorvik {
namespace {

using testing::PanelViewTest;
using vorn::VornLanguage;

// What the stand-in telemetry holds now; read on a pool thread.
// Shared with the reader it hands out: a read still running on a pool
// thread when a test ends must not reach into the test's finished frame.
struct Telemetry : std::enable_shared_from_this<Telemetry> {
  // Guards snapshot and readOnGuiThread, which the test's thread and a pool thread may touch at
  // the same time.
  std::mutex mutex;
  SuiteLiveSnapshot snapshot;
  bool readOnGuiThread = false;
  // Taken where the object is made, so a Telemetry has to be created on the GUI thread for the
  // comparison in reader() to mean anything.
  QThread* gui = QThread::currentThread();

  void set(SuiteLiveSnapshot next) {
    const std::lock_guard lock(mutex);
    snapshot = std::move(next);
  }
  bool wasReadOnGuiThread() {
    const std::lock_guard lock(mutex);
    return readOnGuiThread;
  }
  // shared_from_this() throws unless a shared_ptr already owns the object, which is why the tests
  // use make_shared and not a local variable.
  SuiteLiveStatus::Reader reader() {
    return [self = shared_from_this()] {
      const std::lock_guard lock(self->mutex);
      // The flag is sticky: once one read has run on the GUI thread, later reads on other threads
      // do not clear it.
      self->readOnGuiThread = self->readOnGuiThread || QThread::currentThread() == self->gui;
      return self->snapshot;
    };
  }
};

// Reads until the status holds what the telemetry holds now (a read
// already under way may bring the one before), then lets the views refresh.
void readAndWait(SuiteLiveStatus& status, const SuiteLiveSnapshot& expected) {
  // The read is asked for again on each poll, because the one that just ended may carry the
  // previous snapshot. hasRead() matters when the expected snapshot equals a default one, as with
  // no offload at all. A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        status.readNow();
        return status.hasRead() && status.snapshot() == expected;
      },
      10000));
  // Several rounds, so that events posted while handling one round are handled too.
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::processEvents();
  }
}

// The total is fixed at 4, so step 2 while running gives the badge "ADIM 2/4".
vorn::TindleOffloadLiveProgress offload(bool running, bool completed, int64_t step) {
  vorn::TindleOffloadLiveProgress progress;
  progress.isRunning = running;
  progress.isCompletedSummary = completed;
  progress.stepIndex = step;
  progress.totalSteps = 4;
  progress.fractionCompleted = 0.4;
  progress.phaseTitleEN = "Swap wave";
  progress.phaseTitleTR = "Swap dalgası";
  return progress;
}

using SuiteStatusChromeTest = PanelViewTest;

TEST_F(SuiteStatusChromeTest, PillShowsWhileVirtualMemoryIsInUse) {
  const auto telemetry = std::make_shared<Telemetry>();
  // Locals are destroyed in reverse order, so the slot below goes before the status it was given.
  SuiteLiveStatus status(nullptr, telemetry->reader(), std::chrono::hours(1));
  SuiteMemoryPillSlot slot(*viewModel, status);
  slot.show();
  struct Case {
    const char* name;
    int64_t swapUsed;
    int64_t pools;
    VornLanguage language;
    bool shown;
    QString title;
  };
  // Sizes count in powers of ten: 1'500'000'000 bytes read "1.50 GB", and one pool of
  // 8'000'000'000 bytes reads "8,00 GB" with the Turkish decimal comma.
  const Case cases[] = {
      {"nothing in use", 0, 0, VornLanguage::en, false, {}},
      {"swap in use", 1'500'000'000, 0, VornLanguage::en, true, "VM: Swap 1.50 GB"},
      {"a pool, Turkish", 0, 1, VornLanguage::tr, true, "Sanal Bellek: Havuz 8,00 GB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewModel->language.set(c.language);
    SuiteLiveSnapshot snapshot;
    snapshot.summary.pressureLevel = "normal";
    snapshot.summary.swapTotalBytes = 2'000'000'000;
    snapshot.summary.swapUsedBytes = c.swapUsed;
    snapshot.summary.activeDiskPoolCount = c.pools;
    snapshot.summary.diskPoolVirtualBytes = c.pools * 8'000'000'000;
    telemetry->set(snapshot);
    readAndWait(status, snapshot);
    EXPECT_EQ(slot.isVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(slot.pill()->text(), c.title);
      EXPECT_FALSE(slot.pill()->accessibleName().isEmpty());
    }
  }
  // One check after the loop covers the reads of all cases, as the flag is sticky.
  EXPECT_FALSE(telemetry->wasReadOnGuiThread());
}

TEST_F(SuiteStatusChromeTest, BannerWhileOffloadingAndUntilDismissed) {
  const auto telemetry = std::make_shared<Telemetry>();
  SuiteLiveStatus status(nullptr, telemetry->reader(), std::chrono::hours(1));
  SuiteOffloadBannerSlot slot(*viewModel, status);
  slot.show();
  const auto show = [&](std::optional<vorn::TindleOffloadLiveProgress> progress) {
    SuiteLiveSnapshot snapshot;
    snapshot.offload = std::move(progress);
    telemetry->set(snapshot);
    readAndWait(status, snapshot);
  };
  struct Case {
    const char* name;
    std::optional<vorn::TindleOffloadLiveProgress> progress;
    bool shown;
    QString badge;
  };
  viewModel->language.set(VornLanguage::tr);
  const Case cases[] = {
      {"nothing running", std::nullopt, false, {}},
      {"running step 2", offload(true, false, 2), true, "ADIM 2/4"},
      {"stopped without a summary", offload(false, false, 3), false, {}},
      {"completed summary", offload(false, true, 4), true, "TAMAMLANDI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.progress);
    EXPECT_EQ(slot.isVisible(), c.shown);
    // The banner object exists exactly while the slot is shown, so a null banner() is part of the
    // rule and the lookups below need the shown case.
    EXPECT_EQ(slot.banner() != nullptr, c.shown);
    if (c.shown) {
      EXPECT_EQ(slot.banner()->findChild<QLabel*>("offloadBadge")->text(), c.badge);
      EXPECT_EQ(slot.banner()->findChild<QAbstractButton*>("offloadCancel"), nullptr);
    }
  }
  // Dismissing the summary hides it; the next run shows again.
  auto* dismiss = slot.banner()->findChild<QAbstractButton*>("offloadDismiss");
  // The table's last case, the completed summary, left a banner up; another case added after it
  // would change what is dismissed here.
  ASSERT_NE(dismiss, nullptr);
  dismiss->click();
  // Waits, since the banner may be removed after click() has returned.
  ASSERT_TRUE(QTest::qWaitFor([&] { return slot.banner() == nullptr; }, 5000));
  EXPECT_FALSE(slot.isVisible());
  show(offload(true, false, 1));
  ASSERT_NE(slot.banner(), nullptr);
  EXPECT_TRUE(slot.isVisible());
}

TEST_F(SuiteStatusChromeTest, WindowHeaderHostsThePillAndMovesTheWindow) {
  MainWorkspaceView window(*viewModel);
  window.resize(1200, 800);
  window.show();
  settle();
  WorkspaceToolbar& toolbar = window.toolbar();
  // qobject_cast gives null for a missing widget as well as for one of another type, so this
  // covers both.
  EXPECT_NE(qobject_cast<SuiteMemoryPillSlot*>(toolbar.statusWidget()), nullptr);
  EXPECT_GE(toolbar.height(), 52);
  auto* header = toolbar.findChild<vorn::VornTitlebarHeader*>();
  ASSERT_NE(header, nullptr);
  // The brand's name is empty background; the toolbar's buttons are not.
  const QPoint left(4, toolbar.height() / 2);
  EXPECT_TRUE(header->isEmptyBackground(left));
  QAbstractButton* scan = toolbar.control(ToolbarControl::scanFolder);
  // mapTo brings the button's centre into the toolbar's coordinates, the system the point above
  // uses.
  EXPECT_FALSE(header->isEmptyBackground(scan->mapTo(&toolbar, scan->rect().center())));
  // The offload banner sits under the header, hidden while nothing runs.
  EXPECT_FALSE(window.offloadBanner().isVisibleTo(&window));
}

}  // namespace
}  // namespace sorvik
