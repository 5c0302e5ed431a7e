#include "VornKit/Design/VornOffloadProgressBanner.h"

#include "VornKit/Design/VornQtColor.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

namespace vorn {
namespace {

TindleOffloadLiveProgress record(bool running, bool completed, std::string pressure) {
  TindleOffloadLiveProgress progress;
  progress.isRunning = running;
  progress.isCompletedSummary = completed;
  progress.stepIndex = 2;
  progress.totalSteps = 4;
  progress.fractionCompleted = 0.37;
  progress.livePressure = std::move(pressure);
  progress.phaseTitleEN = "Freezing idle apps";
  progress.phaseTitleTR = "Pasifler donduruluyor";
  progress.targetBytes = 4'000'000'000;
  progress.allocatedBytes = 1'200'000'000;
  return progress;
}

TEST(VornOffloadProgressBannerTest, LayoutsButtonsAndTheAccentDrawn) {
  uitest::offscreenApplication();
  struct Case {
    const char* name;
    TindleOffloadLiveProgress progress;
    bool compact;
    bool withActions;
    std::string button;  // the one button offered; empty for none
    int pills;
    VornColor accent;
  };
  const Case cases[] = {
      {"running, full, with actions", record(true, false, "normal"), false, true, "offloadCancel", 4, suiteViolet},
      {"running, no cancel action", record(true, false, "critical"), false, false, "", 4,
       VornGlassTokens::danger},
      {"completed, compact", record(false, true, "critical"), true, true, "offloadDismiss", 0,
       VornGlassTokens::success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int cancelled = 0;
    int dismissed = 0;
    VornOffloadProgressBanner banner(c.progress, VornLanguage::tr, c.compact,
                                     c.withActions ? std::function<void()>([&] { ++cancelled; }) : nullptr,
                                     c.withActions ? std::function<void()>([&] { ++dismissed; }) : nullptr);
    banner.resize(640, banner.sizeHint().height());
    EXPECT_EQ(banner.findChildren<QLabel*>("offloadStep").size(), c.pills);
    EXPECT_EQ(banner.findChild<QLabel*>("offloadPercent")->text(), "37%");
    auto* cancel = banner.findChild<QAbstractButton*>("offloadCancel");
    auto* dismiss = banner.findChild<QAbstractButton*>("offloadDismiss");
    EXPECT_EQ(cancel != nullptr, c.button == "offloadCancel");
    EXPECT_EQ(dismiss != nullptr, c.button == "offloadDismiss");
    if (cancel != nullptr) {
      cancel->click();
      EXPECT_EQ(cancelled, 1);
      EXPECT_EQ(cancel->text(), "İptal");
    }
    if (dismiss != nullptr) {
      dismiss->click();
      EXPECT_EQ(dismissed, 1);
    }
    // The bar's leading end is drawn in the accent colour.
    QWidget* bar = banner.findChild<QWidget*>("offloadBar");
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    const QColor drawn = image.pixelColor(image.width() / 5, image.height() / 2);
    const QColor accent = qColor(c.accent);
    EXPECT_NEAR(drawn.red(), accent.red(), 40);
    EXPECT_NEAR(drawn.green(), accent.green(), 40);
    EXPECT_NEAR(drawn.blue(), accent.blue(), 40);
  }
}

}  // namespace
}  // namespace vorn
