/*
 * Shows short messages to the user and clears them after a delay. Messages are logged, then
 * presented; a failed history write is remembered and joined to whichever toast is up. That
 * problem stays with later toasts until one of them lasts its full time.
 */
#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include <chrono>

namespace sorvik {
namespace {

constexpr std::chrono::milliseconds toastDisplayTime{4200};

}  // namespace

void CleanWorkspaceViewModel::showToast(const vorn::VornBilingualText& text, bool isError) {
  appLogger.log(isError ? vorn::VornLogLevel::error : vorn::VornLogLevel::info, "workspace", text.english);
  presentToast(text, isError);
}

void CleanWorkspaceViewModel::presentToast(const vorn::VornBilingualText& text, bool isError) {
  if (toastDismissTask_) {
    toastDismissTask_->cancel();
  }
  // Kept without the history problem, so presenting it again does not append that sentence twice.
  toastAsked_.emplace(text, isError);
  if (historyProblem_) {
    // Shown as an error even when the message itself is not one.
    toast.set(ToastMessage::make(text.empty() ? *historyProblem_ : text + " " + *historyProblem_, true));
  } else {
    toast.set(ToastMessage::make(text, isError));
  }

  const TaskHandle dismissal = makeTaskHandle();
  toastDismissTask_ = dismissal;
  services_.scheduler->after(toastDisplayTime, dismissal.token(),
                             [viewModel = QPointer<CleanWorkspaceViewModel>(this), dismissal] {
                               // A newer toast cancels this handle, so an older timer cannot clear
                               // it early.
                               if (viewModel && !dismissal.isCancelled()) {
                                 viewModel->toast.set(std::nullopt);
                                 viewModel->toastAsked_.reset();
                                 viewModel->historyProblem_.reset();
                               }
                             });
}

void CleanWorkspaceViewModel::sayHistoryNotSaved(const std::string& reason) {
  historyProblem_ = t("The cleanup history could not be saved (" + reason +
                          "): what was just done will be missing from it after a restart.",
                      "Temizlik geçmişi kaydedilemedi (" + reason +
                          "): az önce yapılan, yeniden başlatıldıktan sonra geçmişte yer almayacak.");
  appLogger.error(historyProblem_->english, "workspace");
  // Beside the toast on screen (a cleanup's end that came back first).
  if (toastAsked_) {
    // Copied, not referenced: presentToast replaces toastAsked_ while still reading its text
    // argument. It also skips showToast, which would log the message a second time.
    const auto [text, isError] = *toastAsked_;
    presentToast(text, isError);
  } else {
    // With empty text, the toast is the history problem alone.
    presentToast({}, true);
  }
}

void CleanWorkspaceViewModel::showToast(const std::string& text, bool isError) {
  showToast(vorn::VornBilingualText::untranslated(text), isError);
}

WorkspaceText CleanWorkspaceViewModel::t(std::string_view english, std::string_view turkish) const {
  return WorkspaceText(vorn::VornBilingualText(std::string(english), std::string(turkish)), language.get());
}

}  // namespace sorvik
