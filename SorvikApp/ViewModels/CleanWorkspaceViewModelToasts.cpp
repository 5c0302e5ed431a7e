#include "SorvikApp/ViewModels/CleanWorkspaceViewModel.h"

#include "VornKit/Localization/VornText.h"

#include <chrono>

namespace sorvik {
namespace {

constexpr std::chrono::milliseconds toastDisplayTime{4200};

}  // namespace

void CleanWorkspaceViewModel::showToast(const std::string& text, bool isError) {
  appLogger.log(isError ? vorn::VornLogLevel::error : vorn::VornLogLevel::info, "workspace", text);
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

std::string CleanWorkspaceViewModel::t(std::string_view english, std::string_view turkish) const {
  return vorn::vornText(english, turkish, language.get());
}

}  // namespace sorvik
