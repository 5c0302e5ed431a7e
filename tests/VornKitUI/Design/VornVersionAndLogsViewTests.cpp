#include "VornKit/Design/VornVersionAndLogsView.h"

#include "VornKit/Design/VornFeedbackButton.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

#include <fstream>

namespace vorn {
namespace {

using sorvik::testing::TemporaryFolder;

const VornPaletteColors emerald{{0x47 / 255.0, 0xE6 / 255.0, 0xC1 / 255.0, 1},
                                {0x15 / 255.0, 0x62 / 255.0, 0x56 / 255.0, 1},
                                {0x10 / 255.0, 0x3F / 255.0, 0x3D / 255.0, 1},
                                {0x0B / 255.0, 0x21 / 255.0, 0x24 / 255.0, 1}};

class VornVersionAndLogsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::offscreenApplication();
    logger.info("Scan finished", "scan");
    logger.warn("Low disk space", "volumes");
    logger.error("<b>Trash</b> move failed", "workspace");
  }

  std::unique_ptr<VornVersionAndLogsView> make(std::function<void()> onClose) {
    return std::make_unique<VornVersionAndLogsView>("Sorvik", VornAppVersion{"1.4.0", "212"}, logger, emerald,
                                                    VornLanguage::en, std::vector<VornReleaseLogRecord>{},
                                                    std::move(onClose), nullptr, VornBundle{});
  }

  static std::vector<QString> labelTexts(const QWidget* widget) {
    std::vector<QString> texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
      texts.push_back(label->text());
    }
    return texts;
  }

  TemporaryFolder folder;
  VornAppLogger logger{"Sorvik", folder / "logs", 2'097'152, 5, [] { return VornAppVersion{"1.4.0", "212"}; },
                       VornAppLogger::Services{}};
};

TEST_F(VornVersionAndLogsViewTest, EmbeddedHasNoHeaderSheetHasHeaderGroundAndClose) {
  auto embedded = make({});
  EXPECT_EQ(embedded->header(), nullptr);
  EXPECT_EQ(embedded->ground(), nullptr);

  int closed = 0;
  auto sheet = make([&] { ++closed; });
  ASSERT_NE(sheet->header(), nullptr);
  ASSERT_NE(sheet->ground(), nullptr);
  const auto headerTexts = labelTexts(sheet->header());
  EXPECT_NE(std::find(headerTexts.begin(), headerTexts.end(), "Sorvik · Version & Logs"), headerTexts.end());
  sheet->header()->findChild<QToolButton*>()->click();
  EXPECT_EQ(closed, 1);

  // Escape closes the sheet.
  const auto shortcuts = sheet->findChildren<QShortcut*>();
  ASSERT_EQ(shortcuts.size(), 1);
  EXPECT_EQ(shortcuts[0]->key(), QKeySequence(Qt::Key_Escape));
  emit shortcuts[0]->activated();
  EXPECT_EQ(closed, 2);

  sheet->resize(720, 560);
  sheet->show();
  // The palette's ground lies behind the page: its darkest stop at the bottom.
  const QImage image = sheet->grab().toImage();

  const QColor corner = image.pixelColor(2, image.height() - 2);
  EXPECT_LT(corner.red(), 0x30);
  EXPECT_GT(corner.green(), corner.red());
}

TEST_F(VornVersionAndLogsViewTest, ShowingLoadsTheLogAndTheFilterNarrowsIt) {
  auto view = make({});
  EXPECT_TRUE(view->entryRows().empty());
  view->resize(760, 900);
  view->show();
  ASSERT_EQ(view->entryRows().size(), 3U);
  EXPECT_TRUE(view->noEntriesLabel()->isHidden());
  EXPECT_FALSE(view->noReleasesLabel()->isHidden());
  EXPECT_EQ(view->noReleasesLabel()->text(), "No release log records found for this build.");

  ASSERT_EQ(view->levelButtons().size(), 4U);
  EXPECT_TRUE(view->levelButtons()[0]->isActive());
  view->levelButtons()[3]->click();
  EXPECT_TRUE(view->levelButtons()[3]->isActive());
  EXPECT_FALSE(view->levelButtons()[0]->isActive());
  ASSERT_EQ(view->entryRows().size(), 1U);
  // The message is plain text, markup and all.
  const auto texts = labelTexts(view->entryRows()[0]);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "<b>Trash</b> move failed"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ERROR"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "[workspace]"), texts.end());
  for (const QLabel* label : view->findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
  }

  view->levelButtons()[0]->click();
  EXPECT_EQ(view->entryRows().size(), 3U);
  logger.info("Later line", "scan");
  view->refreshButton()->click();
  EXPECT_EQ(view->entryRows().size(), 4U);
  view->clearButton()->click();
  EXPECT_TRUE(view->entryRows().empty());
  EXPECT_FALSE(view->noEntriesLabel()->isHidden());
}

TEST_F(VornVersionAndLogsViewTest, CopyPutsTheExportOnTheClipboardAndStaysCopied) {
  auto view = make({});
  view->show();
  EXPECT_EQ(view->copyButton()->label(), "Copy");
  QGuiApplication::clipboard()->setText("before");
  view->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            logger.exportPlainText(VornVersionLogsModel::copiedEntryLimit, VornLogLevel::debug));
  EXPECT_EQ(view->copyButton()->label(), "Copied");
  view->levelButtons()[2]->click();
  view->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            logger.exportPlainText(VornVersionLogsModel::copiedEntryLimit, VornLogLevel::warn));
  EXPECT_EQ(view->copyButton()->label(), "Copied");
}

TEST_F(VornVersionAndLogsViewTest, BadgeButtonOpensTheSheet) {
  VornVersionBadgeButton plain("Sorvik", {"1.4.0", "212"}, &logger, emerald, VornLanguage::en, true, false);
  EXPECT_EQ(plain.feedbackButton(), nullptr);
  EXPECT_EQ(plain.pill()->toolTip(), "Version v1.4.0 (212) — Click to view Release History & Logs");

  VornVersionBadgeButton badge("Sorvik", {"1.4.0", "212"}, &logger, emerald, VornLanguage::tr, false, true);
  ASSERT_NE(badge.feedbackButton(), nullptr);
  EXPECT_EQ(static_cast<VornFeedbackButton*>(badge.feedbackButton())->style(), VornFeedbackButtonStyle::compactIcon);
  badge.show();
  EXPECT_FALSE(badge.isPresented());
  static_cast<QAbstractButton*>(badge.pill())->click();
  ASSERT_TRUE(badge.isPresented());
  EXPECT_GE(badge.sheet()->minimumWidth(), 720);
  EXPECT_GE(badge.sheet()->minimumHeight(), 560);
  auto* view = badge.sheet()->findChild<VornVersionAndLogsView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->entryRows().size(), 3U);
  view->header()->findChild<QToolButton*>()->click();
  EXPECT_FALSE(badge.isPresented());
}

}  // namespace
}  // namespace vorn
