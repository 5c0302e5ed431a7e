/*
 * Builds the offload progress banner from hand-made progress records and inspects the result
 * through its child widgets, which it looks up by object name. One helper makes the record that
 * the tests then adjust; another redraws a symbol and compares it pixel by pixel with what a label
 * shows. The first test covers buttons, accent and percentage, the second the full layout at two
 * widths, the third the compact detail text. An application object has to exist before any widget,
 * so each test asks for the offscreen one first. Where wrapping or cutting depends on size, the
 * banner is resized, shown and its events processed before anything is measured.
 */
#include "VornKit/Design/VornOffloadProgressBanner.h"

#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Design/VornSymbolIcon.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/StyleSheetProbe.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

#include <set>
#include <string_view>

namespace vorn {
namespace {

// The fixed values back later expectations: 0.37 must read "37%", and step 2 of 4 yields four
// pills in the full layout. Callers vary the two state flags and the pressure, then overwrite
// single fields where a test needs it.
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
  // The last case pairs a completed run with critical pressure and still expects the success
  // colour, so completion outranks pressure; only the running case turns critical pressure into
  // danger.
  const Case cases[] = {
      {"running, full, with actions", record(true, false, "normal"), false, true, "offloadCancel", 4, suiteViolet},
      {"running, no cancel action", record(true, false, "critical"), false, false, "", 4,
       VornGlassTokens::danger},
      {"completed, compact", record(false, true, "critical"), true, true, "offloadDismiss", 0,
       VornGlassTokens::success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both counters are captured by reference, so they are declared before the banner and outlive
    // its callbacks.
    int cancelled = 0;
    int dismissed = 0;
    // Naming std::function gives both arms of the conditional a common type; a capturing lambda
    // and nullptr have none. The empty function means no action, and a running banner must then
    // offer no cancel button.
    VornOffloadProgressBanner banner(c.progress, VornLanguage::tr, c.compact,
                                     c.withActions ? std::function<void()>([&] { ++cancelled; }) : nullptr,
                                     c.withActions ? std::function<void()>([&] { ++dismissed; }) : nullptr);
    banner.resize(640, banner.sizeHint().height());
    EXPECT_EQ(banner.findChildren<QLabel*>("offloadStep").size(), c.pills);
    // The badge's capsule is drawn from the accent, not through a style sheet.
    EXPECT_TRUE(sorvik::testing::styledBySheet(banner).isEmpty())
        << sorvik::testing::styledBySheet(banner).join(", ").toStdString();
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
    // The sample sits a fifth of the way along, at 20%, well inside the 37% fill. Taking fractions
    // of the image's own size keeps the point right at any pixel ratio.
    const QColor drawn = image.pixelColor(image.width() / 5, image.height() / 2);
    const QColor accent = qColor(c.accent);
    // A tolerance of 40 per channel allows for shading while still telling the accents apart.
    EXPECT_NEAR(drawn.red(), accent.red(), 40);
    EXPECT_NEAR(drawn.green(), accent.green(), 40);
    EXPECT_NEAR(drawn.blue(), accent.blue(), 40);
  }
}

// The symbol a label shows is the named one, drawn in `tint` at its size.
bool showsSymbol(const QLabel& label, std::string_view symbol, const QColor& tint) {
  const QPixmap shown = label.pixmap();
  if (shown.isNull()) {
    return false;
  }
  // Pixmap width counts device pixels, so it is divided by the ratio to get the logical side: 48
  // pixels at ratio 2 give 24. The side comes from the label itself, so this comparison does not
  // check that the size is the intended one.
  const int side = static_cast<int>(shown.width() / shown.devicePixelRatio());
  return shown.toImage() == VornSymbolIcon::pixmap(symbol, side, tint, shown.devicePixelRatio()).toImage();
}

// The full layout: the seal of a finished run, each pill with its state's
// symbol, the pills in as many columns of at least 135 pixels as fit, one
// line of detail cut at its end, and a dismiss button named as what it does.
TEST(VornOffloadProgressBannerTest, SealPillSymbolsGridDetailAndDismissName) {
  uitest::offscreenApplication();
  // Neither running nor marked as a completed summary, yet the seal and the dismiss button are
  // expected: not running is enough for both.
  TindleOffloadLiveProgress stopped = record(false, false, "normal");
  stopped.stepIndex = 3;
  // The 90 letters without a space force a cut inside a word when the line is narrow.
  stopped.detailEN = std::string(90, 'x') + " swapped out the idle applications' pages and released what they held";
  // The banner is Turkish, so both languages get the same text and the accessible name can be
  // compared with either.
  stopped.detailTR = stopped.detailEN;
  VornOffloadProgressBanner banner(stopped, VornLanguage::tr, false, [] {}, [] {});

  const auto* seal = banner.findChild<QLabel*>("offloadSeal");
  ASSERT_NE(seal, nullptr);
  EXPECT_TRUE(showsSymbol(*seal, "checkmark.seal.fill", qColor(VornGlassTokens::success)));

  const QList<QWidget*> pills = banner.findChildren<QWidget*>("offloadStepPill");
  ASSERT_EQ(pills.size(), 4);
  const struct {
    const char* symbol;
    // With stepIndex 3, steps 1 and 2 are done. Step 3 is the current one, but nothing is running,
    // so it looks as pending as step 4.
    QColor tint;
  } expected[] = {{"checkmark.circle.fill", qColor(VornGlassTokens::success)},
                  {"checkmark.circle.fill", qColor(VornGlassTokens::success)},
                  {"circle", qColor(VornGlassTokens::textMuted)},
                  {"circle", qColor(VornGlassTokens::textMuted)}};
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index + 1);
    const auto* symbol = pills[index]->findChild<QLabel*>("offloadStepSymbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(showsSymbol(*symbol, expected[index].symbol, expected[index].tint));
  }

  auto* dismiss = banner.findChild<QAbstractButton*>("offloadDismiss");
  ASSERT_NE(dismiss, nullptr);
  EXPECT_EQ(dismiss->accessibleName(), "Kapat");

  // Wide: one row of four; narrow: two columns, every pill at least 135 wide.
  struct Width {
    int banner;
    int rows;
  };
  // Four pills need at least 4 × 135 = 540 pixels, which 700 holds. At 360 two fit (270) but three
  // do not (405), hence two rows. The same banner and pill pointers serve both widths, so a change
  // of width must rearrange the pills, not recreate them.
  for (const Width width : {Width{700, 1}, Width{360, 2}}) {
    SCOPED_TRACE(width.banner);
    banner.resize(width.banner, banner.heightForWidth(width.banner));
    banner.show();
    QCoreApplication::processEvents();
    std::set<int> rows;
    for (QWidget* pill : pills) {
      EXPECT_GE(pill->width(), VornOffloadProgressBanner::pillMinimumWidth);
      // Pills in one row share a y position, so the number of distinct values is the number of
      // rows.
      rows.insert(pill->y());
    }
    EXPECT_EQ(static_cast<int>(rows.size()), width.rows);
    const auto* detail = banner.findChild<QLabel*>("offloadDetail");
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->text().contains('\n'));
    EXPECT_TRUE(detail->text().endsWith(QChar(0x2026))) << detail->text().toStdString();
    EXPECT_LE(detail->fontMetrics().horizontalAdvance(detail->text()), detail->width());
    // Cutting affects only the visible text; the accessible name keeps the whole detail.
    EXPECT_EQ(detail->accessibleName().toStdString(), stopped.detailEN);
  }
}

// The compact layout wraps the detail to a second line before it cuts it.
TEST(VornOffloadProgressBannerTest, CompactDetailTakesTwoLinesAtMost) {
  uitest::offscreenApplication();
  TindleOffloadLiveProgress progress = record(true, false, "normal");
  struct Case {
    const char* name;
    std::string detail;
    int lines;
    bool cut;
  };
  const Case cases[] = {
      {"short", "Measuring", 1, false},
      {"long", "Freezing the idle applications one after another and writing their pages to the swap file "
               "while the machine stays usable and the pressure falls back to normal",
       2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the English detail is set, which is why the banner below is built in English.
    progress.detailEN = c.detail;
    VornOffloadProgressBanner banner(progress, VornLanguage::en, true);
    banner.resize(320, banner.heightForWidth(320));
    banner.show();
    QCoreApplication::processEvents();
    const auto* detail = banner.findChild<QLabel*>("offloadDetail");
    ASSERT_NE(detail, nullptr);
    // Line breaks are part of the label's text, so splitting counts the lines; text without a
    // break gives one piece.
    EXPECT_EQ(detail->text().split('\n').size(), c.lines) << detail->text().toStdString();
    EXPECT_EQ(detail->text().endsWith(QChar(0x2026)), c.cut) << detail->text().toStdString();
    EXPECT_TRUE(banner.findChildren<QWidget*>("offloadStepPill").isEmpty());
  }
}

}  // namespace
}  // namespace vorn
