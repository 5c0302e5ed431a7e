/*
 * Each setter stores its value before it emits changed, so a listener that reads values() sees the
 * new state. Setting an equal value emits too, so a slot on changed that called a setter
 * unconditionally would recurse.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAuthUIState.h"

namespace vorn {

void VornCreditsAuthUIState::setShowManualToken(bool show) {
  values_.showManualToken = show;
  Q_EMIT changed();
}

void VornCreditsAuthUIState::setManualTokenInput(std::string text) {
  values_.manualTokenInput = std::move(text);
  Q_EMIT changed();
}

void VornCreditsAuthUIState::setShowReconnectOptions(bool show) {
  values_.showReconnectOptions = show;
  Q_EMIT changed();
}

void VornCreditsAuthUIState::setCopiedCode(bool copied) {
  values_.copiedCode = copied;
  Q_EMIT changed();
}

void VornCreditsAuthUIState::setCopiedConnectLink(bool copied) {
  values_.copiedConnectLink = copied;
  Q_EMIT changed();
}

}  // namespace vorn

#include "moc_VornCreditsAuthUIState.cpp"
