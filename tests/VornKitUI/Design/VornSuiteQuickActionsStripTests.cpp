/*
 * Runs the quick-action strip as a live widget on an offscreen application, with a fake behind it
 * that says which siblings are there and records what the chips ask for. A test builds the fake,
 * hands its actions to a strip, shows the strip and calls settle before it looks at chips or
 * buttons, because presence is answered through the event loop. From there the tests compare the
 * strip's chip list with the buttons on screen, change counts and language through setInputs, or
 * click a chip and wait for its message. The fake and the message list are declared before the
 * strip, so they outlive it.
 */
#include "VornKit/Design/VornSuiteQuickActionsStrip.h"

#include "VornKit/Design/VornQtColor.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "VornKitUI/support/SuiteActionsFake.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {
namespace {

using uitest::SuiteActionsFake;
using uitest::turnEventLoopUntil;

// The strip has answered its first presence question.
void settle(VornSuiteQuickActionsStrip& strip) {
  // The wait counts signals from the moment of connection, so settle has to run before anything
  // else turns the event loop; a chipsChanged emitted earlier would not be counted and the wait
  // would have nothing to end it.
  int laidOut = 0;
  // The strip outlives this call and may say so again later: the counter's
  // connection ends with it.
  QObject scope;
  QObject::connect(&strip, &VornSuiteQuickActionsStrip::chipsChanged, &scope, [&laidOut] { ++laidOut; });
  // ASSERT_ macros need a function returning void, and a failure here ends this helper only, not
  // the test that called it.
  ASSERT_TRUE(turnEventLoopUntil([&] { return laidOut > 0; }));
  // The new chips' layout request is handled on the next turns, as on screen.
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::processEvents();
  }
}

// Keeps the strip's own order, so comparing the result checks the sequence of the chips as well as
// which ones are there.
std::vector<VornSuiteCommandKind::Case> kinds(const VornSuiteQuickActionsStrip& strip) {
  std::vector<VornSuiteCommandKind::Case> result;
  for (const VornSuiteChip& chip : strip.chips()) {
    result.push_back(chip.kind);
  }
  return result;
}

// Walks through combinations of host, present siblings and form, and checks three things that have
// to agree: the chip list, the strip's visibility and its title label.
TEST(VornSuiteQuickActionsStripTest, ChipsFollowWhatIsThereAndTheForm) {
  uitest::offscreenApplication();
  using K = VornSuiteCommandKind;
  // A sibling can be there in two ways, as an installed application or through its command-line
  // tool alone; the fake takes the two sets separately. The chips are expected in display order,
  // and header says whether a title label exists.
  struct Case {
    const char* name;
    VornSuiteApp current;
    std::set<VornSuiteApp> installed;
    std::set<VornSuiteApp> withTool;
    bool compact;
    std::vector<VornSuiteCommandKind::Case> chips;
    bool header;
  };
  const std::set<VornSuiteApp> all{VornSuiteApp::tindle, VornSuiteApp::wendrop, VornSuiteApp::vastrel};
  // With tindle as host and all three siblings installed, tindle's chips drop out and four wendrop
  // chips plus two vastrel chips remain. With sorvik as host and only the tools there, the compact
  // form shows five chips and no title: one for tindle, three for wendrop and one for vastrel.
  const Case cases[] = {
      {"nothing there", VornSuiteApp::sorvik, {}, {}, false, {}, false},
      {"only the sensors sibling", VornSuiteApp::sorvik, {VornSuiteApp::vastrel}, {}, false,
       {K::vastrelToggleHUD, K::vastrelOpenThermalsPower}, true},
      {"the memory sibling hosts: its chips never show", VornSuiteApp::tindle, all, {}, false,
       {K::wendropAllFrozen, K::wendropOpenCrosshair, K::wendropToggleQuickHUD, K::wendropOpenAnalytics24h,
        K::vastrelToggleHUD, K::vastrelOpenThermalsPower},
       true},
      {"a tool alone counts; compact form", VornSuiteApp::sorvik, {}, all, true,
       {K::tindleSmartOffload, K::wendropAllFrozen, K::wendropOpenCrosshair, K::wendropToggleQuickHUD,
        K::vastrelToggleHUD},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the host, so it is destroyed after it: the strip, a child of the host by
    // then, goes while the fake behind its actions still stands.
    SuiteActionsFake fake(c.installed, c.withTool);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* strip = new VornSuiteQuickActionsStrip(c.current, std::nullopt, std::nullopt, VornLanguage::en, c.compact,
                                                 {}, fake.actions());
    // Adding the strip to the host's layout makes it the host's child, which is what deletes it at
    // the end of each round.
    layout->addWidget(strip);
    host.show();
    settle(*strip);
    EXPECT_EQ(kinds(*strip), c.chips);
    // isVisible is true only if the parents are shown too, hence host.show() above. A strip
    // without chips hides itself even though its host is on screen.
    EXPECT_EQ(strip->isVisible(), !c.chips.empty());
    // findChild returns hidden labels as well, so a null here means that there is no title label,
    // not just that it can't be seen.
    EXPECT_EQ(strip->findChild<QLabel*>("suiteQuickActionsTitle") != nullptr, c.header);
    for (const VornSuiteChip& chip : strip->chips()) {
      // The lookup goes by command kind, so a chip in the list without its button shows up as
      // null; the test stops there because the next lines dereference it.
      QAbstractButton* button = strip->chipButton(chip.kind);
      ASSERT_NE(button, nullptr);
      EXPECT_FALSE(button->accessibleName().isEmpty());
      EXPECT_EQ(button->toolTip().toStdString(), chip.help);
    }
  }
}

TEST(VornSuiteQuickActionsStripTest, CountsEmphasisAndTurkish) {
  uitest::offscreenApplication();
  SuiteActionsFake fake({VornSuiteApp::tindle, VornSuiteApp::wendrop});
  // The first number is the frozen count, shown on the thaw chip as (3); the second is the problem
  // count, shown on the kill chip as (2), where it also switches on the emphasis.
  VornSuiteQuickActionsStrip strip(VornSuiteApp::sorvik, 3, 2, VornLanguage::tr, false, {}, fake.actions());
  strip.resize(1400, 40);
  strip.show();
  settle(strip);
  EXPECT_EQ(strip.findChild<QLabel*>("suiteQuickActionsTitle")->text(), "Suite Hızlı İşlemler");
  EXPECT_EQ(strip.chipButton(VornSuiteCommandKind::tindleThawAll)->text(), "Donukları Uyandır (3)");
  QAbstractButton* kill = strip.chipButton(VornSuiteCommandKind::wendropAllFrozen);
  QAbstractButton* target = strip.chipButton(VornSuiteCommandKind::wendropOpenCrosshair);
  EXPECT_EQ(kill->text(), "Donmuşları Öldür (2)");
  EXPECT_EQ(target->text(), "Pencere Hedefle");
  // Over a black ground: the emphasised chip's capsule is its tint at
  // 30 %, a plain one's at 14 %; its title is white, a plain chip's is in
  // its tint.
  QPalette dark = strip.palette();
  dark.setColor(QPalette::Window, Qt::black);
  strip.setPalette(dark);
  // Reads the fill five pixels in from the right edge at half height, where the capsule shows
  // without the title's ink. Over black, a translucent tint leaves just its own share of red: a
  // red of 200 at 30 % would read 60.
  const auto fillRed = [](QAbstractButton* button) {
    const QImage image = button->grab().toImage();
    return image.pixelColor(image.width() - 5, image.height() / 2).red();
  };
  // The tolerance of 10 leaves room for rounding in the blend and still keeps the two strengths of
  // fill apart.
  EXPECT_NEAR(fillRed(kill), 0.30 * qColor(VornGlassTokens::danger).red(), 10);
  EXPECT_NEAR(fillRed(target), 0.14 * qColor(suiteCoral).red(), 10);
  // Tells white ink from coloured ink: each pixel counts with its weakest channel, and the best
  // pixel wins. White gives 255, while a strong tint such as (255, 120, 90) gives only 90, however
  // bright its red is. The maximum is needed because the edges of the glyphs are blended with the
  // ground.
  const auto brightest = [](QAbstractButton* button) {
    const QImage image = button->grab().toImage();
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        best = std::max(best, std::min({pixel.red(), pixel.green(), pixel.blue()}));
      }
    }
    return best;
  };
  EXPECT_GT(brightest(kill), 200) << "white ink";
  EXPECT_LT(brightest(target), 150) << "coral ink";

  // New counts: the thaw chip goes, the kill chip is plain again.
  strip.setInputs(0, std::nullopt, VornLanguage::en);
  EXPECT_EQ(strip.chipButton(VornSuiteCommandKind::tindleThawAll), nullptr);
  EXPECT_EQ(strip.chipButton(VornSuiteCommandKind::wendropAllFrozen)->text(), "Kill Frozen");
}

// Narrower than its chips, the strip wraps them onto more lines and grows
// as tall as they are; new texts are laid out again. No chip is cut.
TEST(VornSuiteQuickActionsStripTest, EveryChipIsWholeInANarrowStripAndAfterNewTexts) {
  uitest::offscreenApplication();
  SuiteActionsFake fake({VornSuiteApp::tindle, VornSuiteApp::wendrop, VornSuiteApp::vastrel});
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* strip = new VornSuiteQuickActionsStrip(VornSuiteApp::sorvik, 3, 2, VornLanguage::en, false, {}, fake.actions());
  layout->addWidget(strip);
  // The stretch takes the height left over in the 600-pixel host, so the strip gets what its
  // wrapped lines ask for and isn't simply pulled tall enough to hold them.
  layout->addStretch(1);
  host.resize(420, 600);
  host.show();
  settle(*strip);
  // A chip counts as whole if it is visible, lies inside the strip and is at least as wide as its
  // size hint. The count of nine comes first, so that a missing chip can't let the loop pass. An
  // ASSERT_ failure leaves this lambda only, and the test goes on to the next language.
  const auto expectWhole = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(strip->chips().size(), 9u);
    for (const VornSuiteChip& chip : strip->chips()) {
      QAbstractButton* button = strip->chipButton(chip.kind);
      ASSERT_NE(button, nullptr);
      // The button's position is relative to its direct parent, so it is mapped into the strip's
      // coordinates before being compared with the strip's rectangle.
      const QRect shown(button->mapTo(strip, QPoint(0, 0)), button->size());
      EXPECT_TRUE(button->isVisible()) << chip.title;
      EXPECT_TRUE(strip->rect().contains(shown)) << chip.title << " lies at " << shown.x() << "," << shown.y() << " "
                                                 << shown.width() << "x" << shown.height() << " in a strip of "
                                                 << strip->width() << "x" << strip->height();
      // A button squeezed by the layout could lie inside the strip and still cut its title, which
      // the rectangle check alone would miss.
      EXPECT_GE(button->width(), button->sizeHint().width()) << chip.title;
    }
  };
  expectWhole("English");
  // Laid out again at once; the layout of the new chips a turn later.
  strip->setInputs(3, 2, VornLanguage::tr);
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::processEvents();
  }
  expectWhole("Turkish");
}

TEST(VornSuiteQuickActionsStripTest, ChipsActOffTheGuiThreadAndReportEachOutcome) {
  uitest::offscreenApplication();
  // Result answers chips that run a command and sent answers chips that open a window; viaExecute
  // records which of the two routes the chip took. The fake is given both answers in each case, so
  // a chip on the wrong route would report the wrong outcome.
  struct Case {
    const char* name;
    VornSuiteCommandKind::Case kind;
    VornLanguage language;
    VornSuiteCommandResult result;
    bool sent;
    bool viaExecute;
    std::string message;
    bool succeeded;  // a failure reaches the host as one
  };
  // A summary that isn't empty is passed on word for word, whether the command succeeded or
  // failed: "timed out" arrives as it is, marked as a failure. With an empty summary the text
  // comes from the chip, in the strip's language.
  const Case cases[] = {
      {"command, empty summary", VornSuiteCommandKind::tindleSmartOffload, VornLanguage::en, uitest::commandResult(true),
       false, true, "Sent Smart RAM Offload to Tindle", true},
      {"command, the bus's summary", VornSuiteCommandKind::wendropAllFrozen, VornLanguage::en,
       uitest::commandResult(true, "Killed 2"), false, true, "Killed 2", true},
      {"failed command without summary", VornSuiteCommandKind::tindleSmartOffload, VornLanguage::tr,
       uitest::commandResult(false), false, true, "Tindle CLI bulunamadı", false},
      {"failed command with the bus's summary", VornSuiteCommandKind::tindleSmartOffload, VornLanguage::en,
       uitest::commandResult(false, "timed out"), false, true, "timed out", false},
      {"window chip sent", VornSuiteCommandKind::vastrelOpenThermalsPower, VornLanguage::en, {}, true, false,
       "Opening Vastrel Thermals & Power", true},
      {"window chip refused", VornSuiteCommandKind::vastrelToggleHUD, VornLanguage::tr, {}, false, false,
       "Vastrel kurulu değil", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SuiteActionsFake fake({VornSuiteApp::tindle, VornSuiteApp::wendrop, VornSuiteApp::vastrel});
    fake.answer(c.result, c.sent);
    std::vector<std::pair<std::string, bool>> messages;
    VornSuiteQuickActionsStrip strip(
        VornSuiteApp::sorvik, std::nullopt, std::nullopt, c.language, false,
        [&](const std::string& message, bool succeeded) { messages.emplace_back(message, succeeded); },
        fake.actions());
    strip.show();
    settle(strip);
    strip.chipButton(c.kind)->click();
    // click() only starts the work; the outcome comes back later through the event loop, so the
    // test waits for the first message.
    ASSERT_TRUE(turnEventLoopUntil([&] { return !messages.empty(); }));
    // Comparing the whole list also shows that one click has reported one outcome and not two.
    EXPECT_EQ(messages, (std::vector<std::pair<std::string, bool>>{{c.message, c.succeeded}}));
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, c.kind);
    EXPECT_EQ(calls[0].from, VornSuiteApp::sorvik);
    EXPECT_EQ(calls[0].viaExecute, c.viaExecute);
    // A command can take long to answer, so it must not run on the thread that paints the
    // interface.
    EXPECT_FALSE(calls[0].onGuiThread);
  }
}

}  // namespace
}  // namespace vorn
