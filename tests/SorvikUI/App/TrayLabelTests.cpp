/*
 * Checks the tray's text and its picture separately. A table of inputs goes through
 * TrayLabel::from, which returns a text with a symbol name; the same three symbol names are then
 * drawn by TrayIcon and judged by single pixels.
 */
#include "SorvikApp/App/TrayLabel.h"

#include "SorvikApp/App/TrayIcon.h"
#include "SorvikUI/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QImage>

namespace sorvik {
namespace {

TEST(TrayLabelTest, AlertThenVolumeThenTheName) {
  struct Case {
    const char* name;
    // In order: the trashed application's name, the first volume's free bytes, the low-disk flag.
    TrayLabelInput input;
    TrayLabel expected;
  };
  // Sizes are decimal: 4'500'000'000 / 10^9 gives "4.50 GB". The flag counts only with a known
  // volume, and zero free bytes is a known value, unlike nullopt.
  const Case cases[] = {
      {"no volume known yet", {std::nullopt, std::nullopt, false}, {"Sorvik", "chart.pie.fill"}},
      {"no volume, low-disk flag alone", {std::nullopt, std::nullopt, true}, {"Sorvik", "chart.pie.fill"}},
      {"free space of the first volume", {std::nullopt, 123'400'000'000, false}, {"123.40 GB", "chart.pie.fill"}},
      {"below the threshold", {std::nullopt, 4'500'000'000, true}, {"4.50 GB", "exclamationmark.triangle.fill"}},
      {"nothing free", {std::nullopt, 0, true}, {"0 B", "exclamationmark.triangle.fill"}},
      {"an App Trash Guard alert overrides both",
       {std::string("Photo Tool"), 4'500'000'000, true},
       {"Photo Tool!", "exclamationmark.shield.fill"}},
      {"an alert without volumes", {std::string("X"), std::nullopt, false}, {"X!", "exclamationmark.shield.fill"}},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on, so a failure needs the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrayLabel::from(c.input), c.expected);
  }
}

TEST(TrayLabelTest, EachSymbolIsDrawnInItsOwnColour) {
  // Qt needs its GUI application before any QPixmap is made.
  sorvik::testing::qtApplication();
  // Sampled where each shape is solid: pie (emerald), triangle (amber),
  // shield (red).
  const QImage pie = TrayIcon::symbolPixmap("chart.pie.fill", 64).toImage();
  const QImage triangle = TrayIcon::symbolPixmap("exclamationmark.triangle.fill", 64).toImage();
  const QImage shield = TrayIcon::symbolPixmap("exclamationmark.shield.fill", 64).toImage();
  EXPECT_GT(pie.pixelColor(16, 40).green(), 150);
  EXPECT_LT(pie.pixelColor(16, 40).red(), 60);
  EXPECT_GT(triangle.pixelColor(20, 52).red(), 200);
  // Green tells amber from the shield's red, which must stay under 100.
  EXPECT_GT(triangle.pixelColor(20, 52).green(), 120);
  EXPECT_LT(triangle.pixelColor(20, 52).blue(), 60);
  EXPECT_GT(shield.pixelColor(16, 20).red(), 200);
  EXPECT_LT(shield.pixelColor(16, 20).green(), 100);
  // Outside the shapes: transparent.
  EXPECT_EQ(triangle.pixelColor(2, 2).alpha(), 0);
}

}  // namespace
}  // namespace sorvik
