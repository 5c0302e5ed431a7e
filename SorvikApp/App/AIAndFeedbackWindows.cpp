#include "SorvikApp/App/AIAndFeedbackWindows.h"
#include "SorvikApp/App/CreditsAccountMenu.h"
#include "SorvikApp/App/MainWindow.h"
#include "SorvikApp/Support/UtilityPriority.h"

#include "VornKit/Cloud/VornAI/VornAIModelCatalogStore.h"
#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"
#include "VornKit/Design/ChromatophoreTheme.h"
#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Design/VornViewParts.h"
#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Platform/UrlOpener.h"
#include "VornKit/Platform/VornUserDefaults.h"
#include "VornKit/System/VornAppLogger.h"
#include "VornKit/System/VornBundle.h"
#include "VornKit/System/VornKeychainStore.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIConfigBinding.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QScrollArea>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <system_error>

namespace sorvik {
namespace {

constexpr vorn::VornProductPalette palette = vorn::VornProductPalette::deepEmerald;

vorn::VornAIConfig storedConfig() {
  if (const auto value = vorn::VornUserDefaults::standard().value(AIAndFeedbackWindows::configDefaultsKey)) {
    if (auto config = vorn::VornAIConfig::decode(*value)) {
      return *config;
    }
  }
  return vorn::VornAIConfig::make(vorn::VornAIProvider::ollamaLocal);
}

// Runs a keychain call (a save or a removal, `operation`); what it refused,
// as the keychain's error. Anything else that went wrong is a refusal too.
template <typename Call>
std::optional<vorn::VornKeychainError> keychainFailureOf(vorn::VornKeychainError::Operation operation, Call&& call) {
  using Error = vorn::VornKeychainError;
  try {
    call();
    return std::nullopt;
  } catch (const Error& error) {
    return error;
  } catch (const std::exception& error) {
    return Error(operation == Error::Operation::save ? Error::Kind::saveFailed : Error::Kind::removeFailed,
                 error.what(), operation);
  }
}

void logSettingsFailure(const std::error_code& error) {
  vorn::VornAppLogger::shared("Sorvik").error("The AI settings could not be saved: " + error.message(), "settings");
}

QDialog* makeWindow(QWidget* parent, const std::string& title, QWidget* content, vorn::VornLanguage language) {
  auto* dialog = new QDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QString::fromStdString(title));
  dialog->setLayoutDirection(language.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return dialog;
}

}  // namespace

AIAndFeedbackWindows::AIAndFeedbackWindows(std::function<vorn::VornLanguage()> language, QWidget* parent)
    : QObject(parent),
      language_(std::move(language)),
      parent_(parent),
      // Made with the window, before any work: its own thread starts here,
      // never while the AI settings open (a thread's start waits on the
      // memory map, which workers freeing memory hold). Results come back
      // as one queued call each, handed over the way ThreadSanitizer can
      // follow.
      runtime_(std::make_shared<vorn::VornCreditsThreadRuntime>(
          [](vorn::VornCreditsStoreRuntime::Job job) { postToGuiThread(std::move(job)); })) {}

AIAndFeedbackWindows::~AIAndFeedbackWindows() {
  delete aiSettings_;
  delete feedback_;
  // The stores go before the runtime whose threads they use.
  credits_.reset();
  catalog_.reset();
}

void AIAndFeedbackWindows::ensureStores() {
  if (config_ == nullptr) {
    config_ = new vorn::VornAIConfigBinding(storedConfig(), this);
    // Every keystroke in the endpoint and model fields is a change: each is
    // kept in memory at once, and the file is written off the GUI thread,
    // one write at a time (a run of keystrokes on a slow disk holds one
    // worker, not one for each key). A failure is logged.
    settingsWrite_ = std::make_unique<vorn::backgroundWork::RepeatedWork>([] {
      if (const std::error_code failure = vorn::VornUserDefaults::standard().flush()) {
        logSettingsFailure(failure);
      }
    });
    connect(config_, &vorn::VornAIConfigBinding::changed, this, [this](const vorn::VornAIConfig& config) {
      if (const std::error_code error =
              vorn::VornUserDefaults::standard().setInMemory(configDefaultsKey, config.encoded())) {
        logSettingsFailure(error);
        return;
      }
      settingsWrite_->request();
    });
  }
  if (!credits_) {
    // One store for the whole application: the toolbar's pill, the wallet
    // and this card show the same account.
    credits_ = CreditsAccountMenu::makeProcessStore();
  }
  if (!catalog_) {
    catalog_ = vorn::VornAIModelCatalogStore::shared();
    if (!catalog_) {
      catalog_ = vorn::VornAIModelCatalogStore::make(vorn::VornAIModelRegistry::shared(), runtime_);
      vorn::VornAIModelCatalogStore::installShared(catalog_);
    }
  }
}

void AIAndFeedbackWindows::showAISettings() {
  if (!aiSettings_.isNull()) {
    aiSettings_->raise();
    aiSettings_->activateWindow();
    return;
  }
  ensureStores();
  const vorn::VornLanguage language = language_();
  auto* ground = new vorn::VornGroundBackground(palette);
  auto* groundLayout = new QVBoxLayout(ground);
  groundLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(ground);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAttribute(Qt::WA_TranslucentBackground);
  scroll->viewport()->setAutoFillBackground(false);
  groundLayout->addWidget(scroll);

  vorn::VornAIUnifiedSettingsCallbacks callbacks;
  using KeyOutcome = vorn::VornAIUnifiedSettingsCallbacks::KeyOutcome;
  using KeychainFailure = std::optional<vorn::VornKeychainError>;
  using Operation = vorn::VornKeychainError::Operation;
  callbacks.onSaveAPIKey = [this](const std::string& key, KeyOutcome done) {
    vorn::backgroundWork::run<KeychainFailure>(
        this,
        [key] {
          // No keychain: nothing is stored anywhere.
          return keychainFailureOf(Operation::save,
                                   [&] { vorn::VornKeychainStore::save(key, keychainService, keychainAccount); });
        },
        [this, done = std::move(done)](KeychainFailure failure) { reportKeyOutcome(failure, true, done); });
  };
  callbacks.onClearAPIKey = [this](KeyOutcome done) {
    vorn::backgroundWork::run<KeychainFailure>(
        this,
        [] {
          return keychainFailureOf(Operation::remove,
                                    [] { vorn::VornKeychainStore::removeOrThrow(keychainService, keychainAccount); });
        },
        [this, done = std::move(done)](KeychainFailure failure) { reportKeyOutcome(failure, false, done); });
  };
  // The card is made over events: here its credits section, with the
  // window around it; the provider section and the model catalogue each in
  // an event of its own once the window is on screen. No event of the GUI
  // thread makes the whole window, and the window shows before it is all
  // made.
  aiCard_ = new vorn::VornAIUnifiedSettingsCard(*config_, false, callbacks, vorn::qColor(vorn::accentColor(palette)),
                                                language, credits_, catalog_, std::nullopt, nullptr,
                                                vorn::VornAIUnifiedSettingsCard::Assembly::overEvents);
  auto* padded = new QWidget;
  padded->setAttribute(Qt::WA_TranslucentBackground);
  auto* paddedLayout = new QVBoxLayout(padded);
  paddedLayout->setContentsMargins(20, 20, 20, 20);
  paddedLayout->addWidget(aiCard_);
  vorn::viewParts::setGlassWidget(*scroll, padded);  // the ground shows through

  aiSettings_ = makeWindow(parent_, vorn::vornText("AI Settings", "AI Ayarları", language), ground, language);
  // Within the screen: a small one gets a smaller window, its card scrolls.
  aiSettings_->resize(QSize(760, 820).boundedTo(MainWindow::roomOnScreen(parent_)));
  // Shown in the next turn of the event loop: making the card and showing
  // its window (the native window, every widget polished and laid out) are
  // two events of the GUI thread, not one twice as long.
  QTimer::singleShot(0, aiSettings_.data(), [window = aiSettings_] {
    if (!window.isNull()) {
      window->show();
    }
  });

  // Whether a key is saved: asked off the GUI thread, never shown. The card
  // keeps the answer for its key field when it comes before the field is
  // made.
  vorn::backgroundWork::run<bool>(
      this, [] { return vorn::VornKeychainStore::load(keychainService, keychainAccount).has_value(); },
      [this](bool saved) { showKeySaved(saved); });
}

void AIAndFeedbackWindows::showKeySaved(bool saved) {
  if (!aiCard_.isNull()) {
    aiCard_->setHasSavedAPIKey(saved);
  }
}

void AIAndFeedbackWindows::reportKeyOutcome(const std::optional<vorn::VornKeychainError>& failure, bool saving,
                                            const vorn::VornAIUnifiedSettingsCallbacks::KeyOutcome& done) {
  if (failure) {
    // Whatever the keychain held before, it holds still.
    const vorn::VornLanguage language = aiCard_.isNull() ? language_() : aiCard_->language();
    done(failure->localizedDescription(language));
    return;
  }
  showKeySaved(saving);
  done(std::nullopt);
}

void AIAndFeedbackWindows::showFeedbackComposer() {
  if (!feedback_.isNull()) {
    feedback_->raise();
    feedback_->activateWindow();
    return;
  }
  const vorn::VornLanguage language = language_();
  QPointer<QDialog>* slot = &feedback_;
  auto* sheet = new vorn::VornFeedbackSheet(
      "Sorvik", vorn::VornAppVersion::current(vorn::VornBundle::main(), SORVIK_VERSION, "1"), palette, language,
      std::nullopt, [slot] {
        if (!slot->isNull()) {
          (*slot)->close();
        }
      });
  feedback_ = makeWindow(parent_, vorn::vornText("Send Feedback", "Geri Bildirim Gönder", language), sheet, language);
  feedback_->resize(QSize(640, 760).boundedTo(MainWindow::roomOnScreen(parent_)));
  feedback_->show();
}

}  // namespace sorvik

#include "moc_AIAndFeedbackWindows.cpp"
