/*
 * Draws the header pill in three memory states and compares its dot, texts and click with what
 * each state calls for. The pill is never shown: it is sized by hand and grabbed into an image,
 * which is enough to paint it.
 */
#include "VornKit/Design/VornVirtualMemoryHeaderPill.h"

#include "VornKit/Design/VornQtColor.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QImage>

namespace vorn {
namespace {

// The dot left of the icon is drawn in the status colour; the capsule's
// fill is that colour at a fifth over the ground.
TEST(VornVirtualMemoryHeaderPillTest, DrawsTheStatusAndTapsTheHost) {
  uitest::offscreenApplication();
  struct Case {
    const char* name;
    std::string pressure;
    int64_t pools;
    VornColor status;
  };
  // The last case has a pool as well as critical pressure, so it also proves that critical
  // pressure wins over the pool's violet.
  for (const Case& c : {Case{"idle", "normal", 0, suiteCyan}, Case{"a pool", "warning", 1, suiteViolet},
                        Case{"critical", "critical", 1, VornGlassTokens::danger}}) {
    SCOPED_TRACE(c.name);
    VornVirtualMemorySummary summary;
    summary.pressureLevel = c.pressure;
    summary.activeDiskPoolCount = c.pools;
    summary.diskPoolVirtualBytes = c.pools * 8'000'000'000;
    int taps = 0;
    VornVirtualMemoryHeaderPill pill(summary, VornLanguage::tr, [&] { ++taps; });
    // No layout sizes the pill, so it takes its preferred size before being grabbed.
    pill.resize(pill.sizeHint());
    const QImage image = pill.grab().toImage();
    // Column 12 at half the height lies inside the dot.
    const QColor dot = image.pixelColor(9 + 3, image.height() / 2);
    const QColor expected = qColor(c.status);
    EXPECT_NEAR(dot.red(), expected.red(), 12);
    EXPECT_NEAR(dot.green(), expected.green(), 12);
    EXPECT_NEAR(dot.blue(), expected.blue(), 12);
    EXPECT_TRUE(pill.text().startsWith("Sanal Bellek")) << pill.text().toStdString();
    EXPECT_EQ(pill.toolTip(), "Sanal Bellek aktif — Tindle ile yönetmek için tıklayın");
    EXPECT_FALSE(pill.accessibleName().isEmpty());
    // The count is read with no turn of the event loop, so the callback has to run within click()
    // itself.
    pill.click();
    EXPECT_EQ(taps, 1);
  }
}

}  // namespace
}  // namespace vorn
