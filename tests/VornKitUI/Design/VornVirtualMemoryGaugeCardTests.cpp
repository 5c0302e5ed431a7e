/*
 * Checks the gauge card from the outside: the child widgets it builds, the pixels it paints, how
 * it lays itself out again after a change of width or language, and what its buttons send and
 * report. Each test builds its cards on swapInUse() with a SuiteActionsFake standing in for the
 * suite's other apps, shows them, and calls settle() before looking at anything. That order
 * matters, because the action buttons appear only once the card has learned which siblings are
 * installed, and that answer arrives after construction.
 */
#include "VornKit/Design/VornVirtualMemoryGaugeCard.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "VornKitUI/support/SuiteActionsFake.h"
#include "support/StyleSheetProbe.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QThreadPool>
#include <QVBoxLayout>

namespace vorn {
namespace {

using uitest::SuiteActionsFake;
using uitest::turnEventLoopUntil;

// Half of the physical memory and 1.5 of 2 GB of swap are in use while the pressure level stays
// normal. The two frozen apps are the count seen in the button title "Uyandır (2)".
VornVirtualMemorySummary swapInUse() {
  VornVirtualMemorySummary summary;
  summary.pressureLevel = "normal";
  summary.physicalTotalBytes = 16'000'000'000;
  summary.physicalUsedBytes = 8'000'000'000;
  summary.swapTotalBytes = 2'000'000'000;
  summary.swapUsedBytes = 1'500'000'000;
  summary.frozenAppCount = 2;
  return summary;
}

// The card has heard whether the memory sibling is there.
void settle(VornVirtualMemoryGaugeCard& card, SuiteActionsFake& /*fake*/, bool expectButtons) {
  if (expectButtons) {
    // A failed ASSERT returns from this function only; the test that called it carries on.
    ASSERT_TRUE(turnEventLoopUntil([&] { return !card.look().buttons.empty(); }));
  } else {
    // Without buttons the card gives no sign to wait for, since an empty list looks the same
    // before and after the answer. The drained pool marks the end of the query instead, and the
    // turns below deliver what it left for this thread.
    vorn::backgroundWork::pool().waitForDone();
  }
  // The rebuilt card's layout requests are handled on the next turns.
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::processEvents();
  }
}

// The bar's leading end is drawn in the gauge's tint.
QColor barStart(QWidget* gauge) {
  const QImage image = gauge->grab().toImage();
  // Third row from the bottom, close to the left edge: in an image 60 high this reads the pixel
  // (2, 57).
  return image.pixelColor(2, image.height() - 3);
}

TEST(VornVirtualMemoryGaugeCardTest, GaugesTilesButtonsAndColoursDrawn) {
  uitest::offscreenApplication();
  struct Case {
    const char* name;
    std::set<VornSuiteApp> installed;
    VornLanguage language;
    std::vector<QString> buttons;
    QString state;
  };
  const Case cases[] = {
      {"sibling absent", {}, VornLanguage::en, {}, "ACTIVE"},
      {"sibling installed", {VornSuiteApp::tindle}, VornLanguage::tr, {"Akıllı RAM Aç", "Uyandır (2)", "Disk Lab"},
       "AÇIK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SuiteActionsFake fake(c.installed);
    VornVirtualMemoryGaugeCard card(swapInUse(), c.language, VornGlassTokens::success, VornSuiteApp::sorvik, {},
                                    fake.actions());
    card.resize(900, card.sizeHint().height());
    card.show();
    settle(card, fake, !c.buttons.empty());
    std::vector<QString> titles;
    // The titles are gathered in child order, so the comparison below checks the order of the
    // buttons as well as their names.
    for (const auto* button : card.findChildren<QAbstractButton*>("virtualMemoryAction")) {
      titles.push_back(button->accessibleName());
      EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_EQ(titles, c.buttons);
    EXPECT_EQ(card.findChild<QLabel*>("virtualMemoryState")->text(), c.state);
    // The badges' capsules are drawn from the tokens, not through a style sheet.
    EXPECT_TRUE(sorvik::testing::styledBySheet(card).isEmpty())
        << sorvik::testing::styledBySheet(card).join(", ").toStdString();
    // The tiles do not depend on the sibling: there are four with it and without it.
    EXPECT_EQ(card.findChildren<QWidget*>("virtualMemoryTile").size(), 4);
    EXPECT_TRUE(card.headerInOneRow());
    // The first height was taken before the buttons arrived, so the size hint is asked again and
    // the layout given a few turns before any pixel is read.
    card.resize(900, card.sizeHint().height());
    for (int round = 0; round < 4; ++round) {
      QCoreApplication::processEvents();
    }
    // Physical memory in the host's accent, the virtual area in the status
    // colour (cyan: swap in use).
    for (const auto& [name, tint] :
         {std::pair{"physicalGauge", VornGlassTokens::success}, std::pair{"virtualGauge", suiteCyan}}) {
      SCOPED_TRACE(name);
      const QColor drawn = barStart(card.findChild<QWidget*>(name));
      const QColor expected = qColor(tint);
      // The tint is compared channel by channel with room for blending: an expected red of 100
      // accepts 70 to 130.
      EXPECT_NEAR(drawn.red(), expected.red(), 30);
      EXPECT_NEAR(drawn.green(), expected.green(), 30);
      EXPECT_NEAR(drawn.blue(), expected.blue(), 30);
    }
  }
}

TEST(VornVirtualMemoryGaugeCardTest, NarrowCardStacksTheHeader) {
  uitest::offscreenApplication();
  SuiteActionsFake fake({VornSuiteApp::tindle});
  VornVirtualMemoryGaugeCard card(swapInUse(), VornLanguage::en, suiteViolet, VornSuiteApp::sorvik, {},
                                  fake.actions());
  card.resize(1000, 300);
  card.show();
  settle(card, fake, true);
  // QWidget::heightForWidth() is -1 when the height does not depend on the width; the size hint's
  // height serves then.
  card.resize(1000, card.heightForWidth(1000) > 0 ? card.heightForWidth(1000) : card.sizeHint().height());
  QCoreApplication::processEvents();
  EXPECT_TRUE(card.headerInOneRow());
  card.resize(360, 600);
  QCoreApplication::processEvents();
  EXPECT_FALSE(card.headerInOneRow());
}

// A card shown in one language and changed to the other is laid out as a
// card made in that language: as tall, its tiles and gauges where that
// card has them, no band left empty.
TEST(VornVirtualMemoryGaugeCardTest, AChangeOfLanguageLaysTheCardOutAgain) {
  uitest::offscreenApplication();
  SuiteActionsFake fake({VornSuiteApp::tindle});
  // Collects the rectangles in the card's own coordinates, because geometry() would be relative to
  // whichever nested parent holds the part. A tile left over from before the change would also be
  // found and make the lists differ.
  const auto placed = [](VornVirtualMemoryGaugeCard& card) {
    std::vector<QRect> rects;
    for (const char* name : {"physicalGauge", "virtualGauge", "virtualMemoryTile"}) {
      for (const QWidget* part : card.findChildren<QWidget*>(name)) {
        rects.emplace_back(part->mapTo(&card, QPoint(0, 0)), part->size());
      }
    }
    return rects;
  };
  for (const int width : {700, 1000}) {
    SCOPED_TRACE(width);
    // The stretch below the card takes up the spare part of the host's 800 pixels, so the card's
    // height is its own choice and can be compared. Adding it to the layout makes the host its
    // owner, which is why the cards are created with new.
    const auto shown = [&](VornVirtualMemoryGaugeCard& card, QWidget& host) {
      auto* layout = new QVBoxLayout(&host);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(&card);
      layout->addStretch(1);
      host.resize(width, 800);
      host.show();
      settle(card, fake, true);
    };
    QWidget madeInTurkish;
    auto* turkish = new VornVirtualMemoryGaugeCard(swapInUse(), VornLanguage::tr, suiteViolet, VornSuiteApp::sorvik,
                                                   {}, fake.actions());
    shown(*turkish, madeInTurkish);
    QWidget changed;
    auto* card = new VornVirtualMemoryGaugeCard(swapInUse(), VornLanguage::en, suiteViolet, VornSuiteApp::sorvik, {},
                                                fake.actions());
    shown(*card, changed);
    // The figures are the same as before; only the language differs, so any difference in layout
    // comes from the texts.
    card->setSummary(swapInUse(), VornLanguage::tr);
    for (int round = 0; round < 4; ++round) {
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(card->height(), turkish->height());
    EXPECT_EQ(placed(*card), placed(*turkish));
  }
}

// A card made narrow (its gauges and tiles in fewer columns, on more rows)
// and widened is laid out as a card made at the new width: the rows it no
// longer needs leave no empty band behind.
TEST(VornVirtualMemoryGaugeCardTest, AWidenedCardKeepsNoEmptyRows) {
  uitest::offscreenApplication();
  SuiteActionsFake fake({});
  const auto shown = [&](QWidget& host, int width) {
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the host through its layout, so the returned pointer is valid only as long as the
    // host.
    auto* card = new VornVirtualMemoryGaugeCard(swapInUse(), VornLanguage::en, suiteViolet, VornSuiteApp::sorvik, {},
                                                fake.actions());
    layout->addWidget(card);
    layout->addStretch(1);
    host.resize(width, 900);
    host.show();
    settle(*card, fake, false);
    return card;
  };
  QWidget wide;
  VornVirtualMemoryGaugeCard* madeWide = shown(wide, 1400);
  QWidget widened;
  VornVirtualMemoryGaugeCard* card = shown(widened, 320);
  // Kept to show that the narrow card really was taller; without that, the equal heights at the
  // end would say nothing about rows being given up.
  const int narrowHeight = card->height();
  widened.resize(1400, 900);
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::processEvents();
  }
  EXPECT_LT(card->height(), narrowHeight);
  EXPECT_EQ(card->height(), madeWide->height());
}

// The message is the result's own text when it has one. Without a text it is built from the
// command's title: "Completed …" after a success, "… did not complete" after a failure. Opening
// the disk lab sends no message.
TEST(VornVirtualMemoryGaugeCardTest, CommandsRunOffTheGuiThreadAndReport) {
  uitest::offscreenApplication();
  struct Case {
    const char* name;
    VornSuiteCommandKind::Case kind;
    VornSuiteCommandResult result;
    std::vector<std::pair<std::string, bool>> messages;  // a failure reaches the host as one
  };
  const Case cases[] = {
      {"offload, empty summary", VornSuiteCommandKind::tindleSmartOffload, uitest::commandResult(true),
       {{"Completed Tindle Smart RAM Offload", true}}},
      {"thaw failed", VornSuiteCommandKind::tindleThawAll, uitest::commandResult(false, "tool exited 3"),
       {{"tool exited 3", false}}},
      {"offload failed in silence", VornSuiteCommandKind::tindleSmartOffload, uitest::commandResult(false),
       {{"Tindle Smart RAM Offload did not complete", false}}},
      {"disk lab reports nothing", VornSuiteCommandKind::tindleOpenDiskLab, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SuiteActionsFake fake({VornSuiteApp::tindle});
    fake.answer(c.result, true);
    // Declared before the card, whose callback refers to it, so it is destroyed after the card.
    std::vector<std::pair<std::string, bool>> messages;
    VornVirtualMemoryGaugeCard card(
        swapInUse(), VornLanguage::en, suiteViolet, VornSuiteApp::sorvik,
        [&](const std::string& message, bool succeeded) { messages.emplace_back(message, succeeded); },
        fake.actions());
    card.show();
    settle(card, fake, true);
    // The button exists only because settle() has waited for the sibling's answer.
    card.actionButton(c.kind)->click();
    // Has to be an ASSERT: front() below is undefined on an empty list of calls.
    ASSERT_TRUE(turnEventLoopUntil([&] { return fake.calls().size() == 1; }));
    vorn::backgroundWork::pool().waitForDone();
    // The result is not checked here, since the comparison that follows shows both lists if a
    // message is missing.
    turnEventLoopUntil([&] { return messages.size() == c.messages.size(); });
    EXPECT_EQ(messages, c.messages);
    const auto call = fake.calls().front();
    EXPECT_EQ(call.to, VornSuiteApp::tindle);
    // The two commands that change memory go through execute; opening the disk lab takes the other
    // route.
    EXPECT_EQ(call.viaExecute, c.kind != VornSuiteCommandKind::tindleOpenDiskLab);
    EXPECT_FALSE(call.onGuiThread);
  }
}

}  // namespace
}  // namespace vorn
