/*
 * Checks that text is sized in whole pixels and not in points. One test runs a table of design
 * sizes through the rounding function and three ways of making a font, then compares the request
 * and the matched font with the expected pixels. The other collects named factories for design
 * widgets, makes and shows them one at a time, and expects the search for point-sized widgets to
 * come back empty. Both start from the fixture's offscreen application.
 */
#include "VornKit/Design/VornFonts.h"

#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornLanguagePicker.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornToastBanner.h"
#include "VornKit/Design/VornVersionAndLogsView.h"
#include "VornKit/Design/VornVersionBadge.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "VornKitUI/support/PointSizedWidgets.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

class VornFontsTest : public ::testing::Test {
 protected:
  // Runs before each test body, because Qt needs its application object before a widget is made or
  // a font is matched.
  void SetUp() override { uitest::offscreenApplication(); }
};

// A design size is a size in pixels: the font asks for that many pixels and
// the font matched for it has them, whatever the screen's DPI makes of a
// point (at 96 dpi 13 points would be 17 pixels).
TEST_F(VornFontsTest, DesignSizesArePixelSizes) {
  struct Case {
    const char* name;
    double design;
    int pixels;
  };
  // Halves go up (12.5 to 13, 9.5 to 10) and 9.49 goes down to 9. The last three rows pin the
  // floor of one pixel: 0.4 would round to 0, which QFont refuses as a pixel size, and a NaN has
  // no integer value at all.
  const Case cases[] = {
      {"13, the primary button's", 13, 13},
      {"10, the captions'", 10, 10},
      {"a half rounds up", 12.5, 13},
      {"another half", 9.5, 10},
      {"below a half rounds down", 9.49, 9},
      {"below one pixel", 0.4, 1},
      {"zero", 0, 1},
      {"no number", std::numeric_limits<double>::quiet_NaN(), 1},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(VornFonts::pixelSize(entry.design), entry.pixels);
    // The font given to sized() starts at 30 points, so its row also shows that an earlier point
    // size is replaced.
    const std::pair<const char*, QFont> fonts[] = {
        {"system", VornFonts::system(entry.design, QFont::Bold)},
        {"monospaced", VornFonts::monospaced(entry.design)},
        {"sized", VornFonts::sized(QFont(QStringLiteral("DejaVu Serif"), 30), entry.design)},
    };
    for (const auto& [kind, font] : fonts) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(font.pixelSize(), entry.pixels);
      // QFont reports -1 points once its size is set in pixels, so any other value means that
      // points were set last.
      EXPECT_EQ(font.pointSizeF(), -1) << "a size in points as well";
      // QFontInfo describes the font Qt actually matched, which can differ from the one requested.
      EXPECT_EQ(QFontInfo(font).pixelSize(), entry.pixels);
    }
  }
}

using uitest::pointSizedWidgets;

TEST_F(VornFontsTest, NoDesignViewDrawsTextInPoints) {
  TemporaryFolder folder;
  // Declared after the folder and before the cases, so the logger is destroyed before its folder
  // and outlives the lambdas that refer to it.
  VornAppLogger logger{"Sorvik", folder / "logs", 2'097'152, 5, [] { return VornAppVersion{"1.4.0", "212"}; },
                       VornAppLogger::Services{}};
  logger.warn("Low disk space", "volumes");
  VornReleaseLogRecord release;
  release.app = "Sorvik";
  release.timestamp = "2026-11-02T10:00:00Z";
  release.summary = "Scanner";
  release.details = {"Parallel disk scanner"};
  const VornAppVersion version{"1.4.0", "212"};

  struct Case {
    std::string name;
    // A factory rather than a finished widget, so that each view is made inside its own trace and
    // is gone before the next one.
    std::function<std::unique_ptr<QWidget>()> make;
  };
  std::vector<Case> cases{
      {"primary button", [] { return std::make_unique<VornPrimaryButton>(QStringLiteral("Scan")); }},
      {"glass button", [] { return std::make_unique<VornGlassButton>("folder", QStringLiteral("Folder")); }},
      {"glass symbol button", [] { return std::make_unique<VornGlassButton>("arrow.clockwise", QString()); }},
      {"toast", [] { return std::make_unique<VornToastBanner>(QStringLiteral("Moved"), true); }},
      {"glass input field",
       [] {
         auto field = std::make_unique<QLineEdit>(QStringLiteral("query"));
         applyGlassInputField(*field, 8, 10, 6);
         return field;
       }},
      {"version badge", [version] { return std::make_unique<VornVersionBadge>(version, true); }},
  };
  // Six cases for each of the two languages, added to the six above, give 18.
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    const std::string in = std::string(" in ") + std::string(language.rawValue());
    for (const VornFeedbackButtonStyle style :
         {VornFeedbackButtonStyle::compactIcon, VornFeedbackButtonStyle::labeledPill}) {
      // Language and style are captured by value, since the loop variables are gone when the
      // factory runs.
      cases.push_back({"feedback button" + in, [version, language, style] {
                         return std::make_unique<VornFeedbackButton>("Sorvik", version, VornFeedbackKind::feature,
                                                                     language, style);
                       }});
    }
    cases.push_back({"language picker" + in, [language] {
                       return std::make_unique<VornLanguagePicker>(std::nullopt, language, true, nullptr);
                     }});
    cases.push_back({"language menu button" + in,
                     [language] { return std::make_unique<VornLanguageMenuButton>(language, nullptr); }});
    cases.push_back({"version and logs page" + in, [&logger, version, language, release] {
                       return std::make_unique<VornVersionAndLogsView>(
                           "Sorvik", version, logger, VornProductPalette::deepEmerald, language,
                           std::vector<VornReleaseLogRecord>{release}, [] {}, nullptr, VornBundle{});
                     }});
    cases.push_back({"version badge button and its sheet" + in, [&logger, version, language] {
                       auto badge = std::make_unique<VornVersionBadgeButton>(
                           "Sorvik", version, &logger, VornProductPalette::deepEmerald, language, true, true);
                       // The badge is shown and its sheet presented here, so that the sheet is
                       // there when the loop below asks for it.
                       badge->show();
                       badge->present();
                       return badge;
                     }});
  }
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const std::unique_ptr<QWidget> view = entry.make();
    // Shown before the check because Qt polishes a widget when it is first shown, and the style
    // may change its font then.
    view->show();
    // Comparing with an empty list, rather than testing for emptiness, prints the offending
    // entries on failure.
    EXPECT_EQ(pointSizedWidgets(*view), std::vector<std::string>{});
    // The cast gives null for the other widgets, which skip this part.
    if (auto* badge = dynamic_cast<VornVersionBadgeButton*>(view.get())) {
      ASSERT_NE(badge->sheet(), nullptr);
      EXPECT_EQ(pointSizedWidgets(*badge->sheet()), std::vector<std::string>{}) << "the sheet";
      // Closed while the badge still exists; the badge is destroyed at the end of this pass.
      badge->sheet()->close();
    }
  }
}

}  // namespace
}  // namespace vorn
