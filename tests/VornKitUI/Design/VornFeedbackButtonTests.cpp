/*
 * Checks which page a feedback button opens, what it shows and how large it grows, without
 * starting a browser. The fixture builds each button with an opener that records the requested URL
 * and answers with a flag the test controls. A test picks language, look and base address, clicks
 * the inner button, then reads the recorded URLs or the tooltip. The recordings add up over a
 * test, so the expected counts include earlier clicks.
 */
#include "VornKit/Design/VornFeedbackButton.h"

#include "VornKit/Design/VornGlassButton.h"

#include "VornKitUI/support/FeedbackAddressScope.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QToolTip>
#include <QUrlQuery>

#include <cstdlib>
#include <vector>

namespace vorn {
namespace {

class VornFeedbackButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { uitest::offscreenApplication(); }

  // `base` is the site address: no value and a blank string are both accepted, and the page path
  // is appended to it.
  std::unique_ptr<VornFeedbackButton> make(VornLanguage language, VornFeedbackButtonStyle style,
                                           std::optional<std::string> base) {
    auto button = std::make_unique<VornFeedbackButton>("Sorvik", VornAppVersion{"1.4.0", "212"},
                                                       VornFeedbackKind::feature, language, style, std::move(base));
    // The opener captures the fixture, so a button must not be clicked after its test ends. It
    // records the URL before answering, so a failed opening is still listed, and it reads `opens`
    // at click time.
    button->setUrlOpener([this](const QUrl& url) {
      opened.push_back(url);
      return opens;
    });
    return button;
  }

  std::vector<QUrl> opened;
  bool opens = true;  // false: no web browser found
  // No address from outside the button, before or after each test.
  uitest::FeedbackAddressScope addressScope_;
};

TEST_F(VornFeedbackButtonTest, TurkishButtonOpensTheTurkishPage) {
  auto button = make(VornLanguage::tr, VornFeedbackButtonStyle::compactIcon, "  https://site.test/ ");
  EXPECT_EQ(button->button()->toolTip(), "Sizi dinliyoruz — Hata bildir veya fikir paylaş");
  EXPECT_EQ(button->button()->accessibleName(), button->button()->toolTip());
  button->button()->click();
  ASSERT_EQ(opened.size(), 1U);
  EXPECT_EQ(opened[0].toString(QUrl::RemoveQuery), "https://site.test/tr/geri-bildirim");
  EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("type"), "feature");
  EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("app"), "sorvik");
}

TEST_F(VornFeedbackButtonTest, LabelledLookAndBlankOrRefusedAddresses) {
  // A blank address counts as none, so the click lands on `defaultBaseURL` plus the English path.
  auto labelled = make(VornLanguage::en, VornFeedbackButtonStyle::labeledPill, " ");
  const auto* pill = static_cast<VornGlassButton*>(labelled->button());
  EXPECT_EQ(pill->label(), "Send Feedback & Ideas");
  // The ampersand is text, not a mnemonic: Alt+Space stays the desktop's.
  EXPECT_TRUE(pill->shortcut().isEmpty());
  EXPECT_EQ(labelled->button()->toolTip(), "Listening to you — Report a bug or share an idea");
  labelled->button()->click();
  // Stops the test here if nothing was opened, as `opened[0]` would then read past the end.
  ASSERT_EQ(opened.size(), 1U);
  EXPECT_EQ(opened[0].toString(QUrl::RemoveQuery),
            QString::fromStdString(std::string(VornFeedbackService::defaultBaseURL) + "/en/feedback"));
  EXPECT_EQ(static_cast<VornGlassButton*>(make(VornLanguage::tr, VornFeedbackButtonStyle::labeledPill, {})->button())->label(),
            "Geri Bildirim & Fikir Gönder");

  // No address can be formed: a click does nothing.
  auto refused = make(VornLanguage::en, VornFeedbackButtonStyle::compactIcon, "http://feedback.test");
  refused->button()->click();
  // Still 1, from the labelled button's click: the http address never reached the opener.
  EXPECT_EQ(opened.size(), 1U);
}

// With no web browser to open the page, the button names the page.
TEST_F(VornFeedbackButtonTest, WithoutABrowserThePageIsNamed) {
  opens = false;
  for (const VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
    auto button = make(language, VornFeedbackButtonStyle::compactIcon, "https://site.test");
    button->show();
    QToolTip::hideText();
    button->button()->click();
    ASSERT_FALSE(opened.empty());
    const QString tip = QToolTip::text();
    // `back()` is this round's page, since the Turkish round adds a second entry.
    EXPECT_TRUE(tip.contains(opened.back().toString(QUrl::FullyEncoded))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(language == VornLanguage::tr ? QString::fromUtf8("tarayıcısı bulunamadı")
                                                          : QStringLiteral("No web browser")))
        << tip.toStdString();
  }
}

TEST_F(VornFeedbackButtonTest, CompactLookNeverGrows) {
  QWidget host;
  auto* layout = new QHBoxLayout(&host);
  auto button = make(VornLanguage::en, VornFeedbackButtonStyle::compactIcon, {});
  // `addWidget` makes `host` the parent, which deletes its children, so the `unique_ptr` lets go
  // first.
  VornFeedbackButton* compact = button.release();
  layout->addWidget(compact);
  host.resize(600, 200);
  host.show();
  // Applies the layout at once, as no event loop runs here before the sizes are read.
  layout->activate();
  // The 600 by 200 host leaves ample room to stretch, yet the button must keep its size hint.
  EXPECT_EQ(compact->button()->size(), compact->button()->sizeHint());
  EXPECT_LT(compact->width(), 60);
  EXPECT_LT(compact->height(), 40);
}

}  // namespace
}  // namespace vorn
