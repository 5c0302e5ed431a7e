#include "VornKit/Design/VornQtTranslations.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKitUI/support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QThreadPool>

namespace vorn {
namespace {

// The Cancel button of a standard button box, as Qt names it now.
QString cancelText() {
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  return box.button(QDialogButtonBox::Cancel)->text();
}

// The worker's read done and its answer taken on the GUI thread.
void settle() {
  backgroundWork::pool().waitForDone();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Qt's own buttons read in the interface language once its texts are read;
// a language Qt has no texts in, and the end of the object, give Qt's own
// English back; of two changes in a row the later one wins.
TEST(VornQtTranslationsTest, QtsOwnButtonsFollowTheInterfaceLanguage) {
  uitest::offscreenApplication();
  const QString folder = VornQtTranslations::qtTranslationsFolder();
  if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_tr.qm"))) {
    GTEST_SKIP() << "Qt's Turkish texts are not installed: no " << folder.toStdString()
                 << "/qtbase_tr.qm (Debian: qt6-translations-l10n, scripts/install-deps)";
  }
  ASSERT_EQ(cancelText(), "Cancel");
  {
    VornQtTranslations translations;
    translations.follow(VornLanguage::tr);
    EXPECT_EQ(cancelText(), "Cancel");  // not read yet
    settle();
    EXPECT_EQ(translations.installedLanguage(), VornLanguage::tr);
    EXPECT_EQ(cancelText(), QString::fromUtf8("İptal"));

    // Qt has no Swedish texts here: its own English.
    translations.follow(VornLanguage::sv);
    settle();
    EXPECT_EQ(translations.installedLanguage(), std::nullopt);
    EXPECT_EQ(cancelText(), "Cancel");

    translations.follow(VornLanguage::tr);
    translations.follow(VornLanguage::sv);
    settle();
    EXPECT_EQ(cancelText(), "Cancel");
    translations.follow(VornLanguage::tr);
    settle();
    EXPECT_EQ(cancelText(), QString::fromUtf8("İptal"));
  }
  settle();
  EXPECT_EQ(cancelText(), "Cancel");
}

}  // namespace
}  // namespace vorn
