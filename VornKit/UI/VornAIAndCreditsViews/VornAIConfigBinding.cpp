/*
 * Stores a replaced configuration before announcing it, so a listener that reads value() during
 * the signal already sees the new one.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornAIConfigBinding.h"

namespace vorn {

VornAIConfigBinding::VornAIConfigBinding(VornAIConfig initial, QObject* parent)
    : QObject(parent), value_(std::move(initial)) {}

void VornAIConfigBinding::setValue(VornAIConfig config) {
  if (config == value_) {
    return;
  }
  value_ = std::move(config);
  Q_EMIT changed(value_);
}

}  // namespace vorn

#include "moc_VornAIConfigBinding.cpp"
