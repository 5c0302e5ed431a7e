// The AI settings window keeps the OpenAI key in the keychain: what the card
// says after a save or a clear is what the keychain did. Without a keychain
// (no session bus here) nothing is saved or removed, and the card says so.

#include "SorvikApp/App/AIAndFeedbackWindows.h"

#include "SorvikApp/App/MainWindow.h"
#include "SorvikUI/QtTestApplication.h"
#include "VornKit/Design/VornGlassTokens.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"
#include "VornKitUI/UI/VornAIAndCreditsViews/AISettingsDoubles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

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

}  // namespace
}  // namespace sorvik
