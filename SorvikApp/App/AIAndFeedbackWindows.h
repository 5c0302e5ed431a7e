#pragma once
// The windows of the kit's AI settings card and feedback composer, opened
// from the menus: each a window of its own over the main window, one at a
// time (a second request brings the open one forward). The AI settings get
// the process's credits and catalogue stores, made on first use; the chat
// configuration is kept in the user's settings, the OpenAI key only in the
// keychain, whose calls run off the GUI thread. GUI thread only.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/System/VornKeychainError.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace vorn {
namespace backgroundWork {
class RepeatedWork;
}  // namespace backgroundWork
class VornAIConfigBinding;
class VornAIModelCatalogStore;
class VornCreditsAccountStore;
class VornCreditsStoreRuntime;
}  // namespace vorn

namespace sorvik {

class AIAndFeedbackWindows : public QObject {
  Q_OBJECT

 public:
  // `language` is read each time a window opens; `parent` is the window the
  // dialogs stand over.
  AIAndFeedbackWindows(std::function<vorn::VornLanguage()> language, QWidget* parent);
  ~AIAndFeedbackWindows() override;

  void showAISettings();
  void showFeedbackComposer();

  QDialog* aiSettingsWindow() const { return aiSettings_; }
  QDialog* feedbackWindow() const { return feedback_; }

  // Where the key and the configuration are kept.
  static constexpr const char* keychainService = "com.velmora.sorvik.ai";
  static constexpr const char* keychainAccount = "openai-api-key";
  static constexpr const char* configDefaultsKey = "com.velmora.sorvik.aiConfig";

 private:
  void ensureStores();
  void showKeySaved(bool saved);
  // Tells the card how a save (`saving`) or a removal of the key ended.
  void reportKeyOutcome(const std::optional<vorn::VornKeychainError>& failure, bool saving,
                        const vorn::VornAIUnifiedSettingsCallbacks::KeyOutcome& done);

  std::function<vorn::VornLanguage()> language_;
  QPointer<QWidget> parent_;
  std::shared_ptr<vorn::VornCreditsStoreRuntime> runtime_;
  std::shared_ptr<vorn::VornCreditsAccountStore> credits_;
  std::shared_ptr<vorn::VornAIModelCatalogStore> catalog_;
  vorn::VornAIConfigBinding* config_ = nullptr;
  // Writes the settings file after the configuration changed.
  std::unique_ptr<vorn::backgroundWork::RepeatedWork> settingsWrite_;
  QPointer<QDialog> aiSettings_;
  QPointer<vorn::VornAIUnifiedSettingsCard> aiCard_;
  QPointer<QDialog> feedback_;
};

}  // namespace sorvik
