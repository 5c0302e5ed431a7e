#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include <chrono>

namespace sorvik {
namespace {

constexpr std::chrono::milliseconds toastDisplayTime{4200};

}  // namespace

void CleanWorkspaceViewModel::showToast(const vorn::VornBilingualText& text, bool isError) {
  appLogger.log(isError ? vorn::VornLogLevel::error : vorn::VornLogLevel::info, "workspace", text.english);
  if (toastDismissTask_) {
    toastDismissTask_->cancel();
  }
  toast.set(ToastMessage::make(text, isError));

  const TaskHandle dismissal = makeTaskHandle();
  toastDismissTask_ = dismissal;
  services_.scheduler->after(toastDisplayTime, dismissal.token(),
                             [viewModel = QPointer<CleanWorkspaceViewModel>(this), dismissal] {
                               if (viewModel && !dismissal.isCancelled()) {
                                 viewModel->toast.set(std::nullopt);
                               }
                             });
}

void CleanWorkspaceViewModel::showToast(const std::string& text, bool isError) {
  showToast(vorn::VornBilingualText::untranslated(text), isError);
}

WorkspaceText CleanWorkspaceViewModel::t(std::string_view english, std::string_view turkish) const {
  return WorkspaceText(vorn::VornBilingualText(std::string(english), std::string(turkish)), language.get());
}

}  // namespace sorvik
