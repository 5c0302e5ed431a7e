// The AI settings window keeps the OpenAI key in the keychain: what the card
// says after a save or a clear is what the keychain did. Without a keychain
// (no session bus here) nothing is saved or removed, and the card says so.

#include "SorvikApp/App/AIAndFeedbackWindows.h"

#include "SorvikApp/App/MainWindow.h"
#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthBlock.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornModelCatalogCard.h"
#include "VornKitUI/UI/VornAIAndCreditsViews/AISettingsDoubles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace sorvik {
namespace {

TEST(AIAndFeedbackWindowsTest, TheKeyNoticeSaysWhatTheKeychainDid) {
  testing::qtApplication();
  const testing::ScopedEnvironment noKeychain("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvik-test-bus");
  const vorn::aiSettingsTest::InstalledStores installed;
  QWidget parent;
  AIAndFeedbackWindows windows([] { return vorn::VornLanguage(vorn::VornLanguage::en); }, &parent);
  windows.showAISettings();
  ASSERT_NE(windows.aiSettingsWindow(), nullptr);
  auto* card = windows.aiSettingsWindow()->findChild<vorn::VornAIUnifiedSettingsCard*>();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->isComplete(); }, 10000));
  card->selectProvider(vorn::VornAIProvider::openAI);
  QLabel* notice = card->keyFeedbackLabel();
  const auto noticeShown = [&] { return QTest::qWaitFor([&] { return !notice->text().isEmpty(); }, 10000); };

  card->keyField()->setText("sk-test-key");
  card->saveKeyButton()->click();
  ASSERT_TRUE(noticeShown());
  EXPECT_EQ(notice->text().toStdString(),
            "The keychain is not available (no keyring service is running in this session). The secret was not "
            "saved.");
  EXPECT_EQ(notice->palette().color(QPalette::WindowText), vorn::qColor(vorn::VornGlassTokens::danger));
  EXPECT_FALSE(card->hasSavedAPIKey());
  // The key is not lost: it is back in the field for another try.
  EXPECT_EQ(card->keyField()->text().toStdString(), "sk-test-key");

  // A key the window believes saved is not said to be removed either.
  card->setHasSavedAPIKey(true);
  card->keyField()->clear();
  card->clearKeyButton()->click();
  ASSERT_TRUE(noticeShown());
  EXPECT_EQ(notice->text().toStdString(),
            "The keychain is not available (no keyring service is running in this session). The secret was not "
            "removed.");
  EXPECT_EQ(notice->palette().color(QPalette::WindowText), vorn::qColor(vorn::VornGlassTokens::danger));
  EXPECT_TRUE(card->hasSavedAPIKey());
  windows.aiSettingsWindow()->close();
}

// The AI settings window opens within the screen's available area: the
// test's screen is lower than the window's own 820 pixels, and the card
// scrolls in what is left.
TEST(AIAndFeedbackWindowsTest, TheSettingsWindowOpensWithinTheScreen) {
  testing::qtApplication();
  const vorn::aiSettingsTest::InstalledStores installed;
  QWidget parent;
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  AIAndFeedbackWindows windows([] { return vorn::VornLanguage(vorn::VornLanguage::en); }, &parent);
  windows.showAISettings();
  QDialog* settings = windows.aiSettingsWindow();
  ASSERT_NE(settings, nullptr);
  const QSize room = MainWindow::roomOnScreen(&parent);
  ASSERT_LT(room.height(), 820) << "the test's screen holds the whole window";
  EXPECT_LE(settings->height(), room.height());
  EXPECT_LE(settings->width(), room.width());
  EXPECT_EQ(settings->width(), std::min(760, room.width())) << "a window that fits keeps its own width";
  settings->close();
}

// The window is made over events: the first makes it with its frame and
// the card's credits section, the next shows it, and the card's other
// sections follow one an event while it is on screen. Complete, it holds
// the whole card, Tab going from the credits through the provider section
// to the catalogue, its fields taking what is typed.
TEST(AIAndFeedbackWindowsTest, TheSettingsWindowShowsFirstAndIsCompletedOverEvents) {
  testing::qtApplication();
  const vorn::aiSettingsTest::InstalledStores installed;
  QWidget parent;
  AIAndFeedbackWindows windows([] { return vorn::VornLanguage(vorn::VornLanguage::en); }, &parent);
  windows.showAISettings();
  QPointer<QDialog> settings = windows.aiSettingsWindow();
  ASSERT_NE(settings, nullptr);
  auto* card = settings->findChild<vorn::VornAIUnifiedSettingsCard*>();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(settings->isVisible()) << "shown in an event of its own";
  EXPECT_FALSE(card->isComplete());
  EXPECT_NE(card->creditsTitleLabel(), nullptr);
  EXPECT_EQ(settings->findChild<vorn::VornModelCatalogCard*>(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings->isVisible(); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->isComplete(); }, 10000));
  EXPECT_EQ(windows.aiSettingsWindow(), settings.data());
  EXPECT_EQ(settings->findChildren<vorn::VornModelCatalogCard*>().size(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->catalogCard().isVisible(); }, 10000));

  // Tab: the credits section's widgets, then the provider tiles and the
  // key field, then the catalogue's fields, all after the window's own.
  std::vector<QWidget*> order;
  for (QWidget* widget = settings->nextInFocusChain(); widget != settings.data();
       widget = widget->nextInFocusChain()) {
    if ((widget->focusPolicy() & Qt::TabFocus) != 0) {
      order.push_back(widget);
    }
  }
  const auto place = [&](QWidget* widget) { return std::find(order.begin(), order.end(), widget) - order.begin(); };
  ASSERT_LT(place(card->signInBlock()->connectButton()), static_cast<long>(order.size()));
  EXPECT_LT(place(card->signInBlock()->connectButton()), place(card->providerTiles().front()));
  EXPECT_LT(place(card->providerTiles().back()), place(card->keyField()));
  EXPECT_LT(place(card->keyField()), place(card->catalogCard().searchField()));
  EXPECT_LT(place(card->catalogCard().endpointField()), place(card->catalogCard().modelField()));
  EXPECT_EQ(place(card->catalogCard().modelField()), static_cast<long>(order.size()) - 1) << "the last of the window";
  // The sections lie in the same order down the scrolled card.
  const auto top = [&](QWidget* widget) { return widget->mapTo(card, QPoint(0, 0)).y(); };
  EXPECT_LT(top(card->creditsTitleLabel()), top(card->providerTiles().front()));
  EXPECT_LT(top(card->providerTiles().front()), top(card->catalogCard().searchField()));

  QTest::keyClicks(card->catalogCard().endpointField(), "x");
  EXPECT_TRUE(card->catalogCard().endpointField()->text().endsWith("x"));
  settings->close();
}

// The window closed before its card is complete goes with everything
// scheduled for it, and the next opening makes a new one: closed before it
// shows, or shown with only the card's credits section.
TEST(AIAndFeedbackWindowsTest, TheSettingsWindowClosedBeforeItIsCompleteGoesSafely) {
  testing::qtApplication();
  const vorn::aiSettingsTest::InstalledStores installed;
  QWidget parent;
  AIAndFeedbackWindows windows([] { return vorn::VornLanguage(vorn::VornLanguage::en); }, &parent);
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "not shown yet");
    windows.showAISettings();
    QPointer<QDialog> settings = windows.aiSettingsWindow();
    ASSERT_NE(settings, nullptr);
    QPointer<vorn::VornAIUnifiedSettingsCard> card = settings->findChild<vorn::VornAIUnifiedSettingsCard*>();
    ASSERT_NE(card, nullptr);
    if (shown) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return settings->isVisible(); }, 10000));
    }
    ASSERT_FALSE(card->isComplete());
    settings->close();
    // The window goes, and with it its card and what it had scheduled; the
    // keychain's answer comes to no card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.isNull() && card.isNull(); }, 10000));
    EXPECT_EQ(windows.aiSettingsWindow(), nullptr);
  }
  windows.showAISettings();
  auto* card = windows.aiSettingsWindow()->findChild<vorn::VornAIUnifiedSettingsCard*>();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->isComplete(); }, 10000));
  windows.aiSettingsWindow()->close();
}

}  // namespace
}  // namespace sorvik
