#pragma once
// The credits views against a real account store, the real account manager
// and a fake gateway on 127.0.0.1: the store's work runs through a runtime
// the test drains by hand, and the views' redraws through the offscreen
// application's event loop. Also helpers to type into fields and to gather
// every text a view shows.

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornPrimaryButton.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsViewParts.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "VornKitUI/support/ApplicationNameScope.h"
#include "VornKitUI/support/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vorn::uitest {

// Puts back the interface language the process had (an explicit one, or
// following the system) when the scope ends.
class InterfaceLanguageScope {
 public:
  InterfaceLanguageScope() : saved_(VornLanguageSelection::current()) {}
  ~InterfaceLanguageScope() {
    if (saved_.isSystem()) {
      VornLanguage::setFollowSystem();
    } else {
      VornLanguage::setCurrent(*saved_.language());
    }
  }
  InterfaceLanguageScope(const InterfaceLanguageScope&) = delete;
  InterfaceLanguageScope& operator=(const InterfaceLanguageScope&) = delete;

 private:
  VornLanguageSelection saved_;
};

class CreditsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    offscreenApplication();
    VornLanguage::setCurrent(VornLanguage::en);
    settle();
    gateway.on("GET /v1/ai/models",
               sorvik::testing::HttpAnswer{200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})", {}});
    gateway.on("POST /v1/logout", sorvik::testing::HttpAnswer{200, "{}", {}});
  }
  void TearDown() override { settle(); }

  // Runs the store's queued work and the views' queued redraws until both
  // are quiet.
  void settle() {
    for (int pass = 0; pass < 4; ++pass) {
      runtime->drain();
      QCoreApplication::processEvents();
    }
  }

  // Signed in through a saved token and a profile the gateway answers with.
  void signIn(const std::string& profileJson) {
    gateway.on("GET /v1/me", sorvik::testing::HttpAnswer{200, profileJson, {}});
    manager->saveToken("tok-ui");
    store->refresh();
    settle();
  }

  InterfaceLanguageScope languageScope;
  ApplicationNameScope appName{"Sorvik"};
  sorvik::testing::TemporaryFolder folder;
  sorvik::testing::FakeGateway gateway;
  std::shared_ptr<sorvik::testing::ManualCreditsRuntime> runtime =
      std::make_shared<sorvik::testing::ManualCreditsRuntime>();
  std::shared_ptr<sorvik::testing::RecordingUrlOpener> opener =
      std::make_shared<sorvik::testing::RecordingUrlOpener>();
  std::shared_ptr<VornCreditsAccountManager> manager = std::make_shared<VornCreditsAccountManager>(
      folder.path(), std::nullopt, gateway.baseURL(),
      VornCreditsAccountManager::Services{VornHttpSession::makeCurl(), opener, {}});
  std::shared_ptr<VornCreditsAccountStore> store = VornCreditsAccountStore::make(manager, runtime, opener);
};

// Types `text` into the field as keys, as a user would (the field reports
// edits only then).
inline void typeInto(QLineEdit& field, const QString& text) {
  for (const QChar character : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(&field, &press);
  }
}

inline void clearField(QLineEdit& field) {
  field.selectAll();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QCoreApplication::sendEvent(&field, &press);
}

// Every text `root` shows now: labels, button titles, headers, placeholders,
// tooltips and accessible names of the widgets not hidden below it.
inline std::vector<QString> shownTexts(QWidget& root) {
  std::vector<QString> texts;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root)) {
      continue;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) texts.push_back(label->text());
    if (auto* glass = qobject_cast<VornGlassButton*>(widget)) texts.push_back(glass->label());
    if (auto* primary = qobject_cast<VornPrimaryButton*>(widget)) texts.push_back(primary->label());
    if (auto* header = qobject_cast<VornDisclosureHeader*>(widget)) {
      texts.push_back(header->title());
      texts.push_back(header->hint());
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) texts.push_back(field->placeholderText());
    texts.push_back(widget->toolTip());
    texts.push_back(widget->accessibleName());
  }
  texts.erase(std::remove_if(texts.begin(), texts.end(), [](const QString& text) { return text.isEmpty(); }),
              texts.end());
  return texts;
}

}  // namespace vorn::uitest
