#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthUIState.h"

namespace vorn {

void VornCreditsAuthUIState::setShowManualToken(bool show) {
  values_.showManualToken = show;
  emit changed();
}

void VornCreditsAuthUIState::setManualTokenInput(std::string text) {
  values_.manualTokenInput = std::move(text);
  emit changed();
}

void VornCreditsAuthUIState::setShowReconnectOptions(bool show) {
  values_.showReconnectOptions = show;
  emit changed();
}

void VornCreditsAuthUIState::setCopiedCode(bool copied) {
  values_.copiedCode = copied;
  emit changed();
}

}  // namespace vorn
