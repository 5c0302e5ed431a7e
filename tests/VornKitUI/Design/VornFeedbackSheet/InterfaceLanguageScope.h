#pragma once
// Sets the process's interface language for one test and puts the stored
// choice back afterwards.

#include "VornKit/Localization/VornLanguage.h"

#include <string>

namespace vorn::feedbackSheetTest {

class InterfaceLanguageScope {
 public:
  explicit InterfaceLanguageScope(VornLanguage language) : previous_(VornLanguage::storedPreferenceCode()) {
    VornLanguage::setCurrent(language);
  }
  ~InterfaceLanguageScope() {
    if (const auto language = VornLanguage::fromRawValue(previous_)) {
      VornLanguage::setCurrent(*language);
    } else {
      VornLanguage::setFollowSystem();
    }
  }
  InterfaceLanguageScope(const InterfaceLanguageScope&) = delete;
  InterfaceLanguageScope& operator=(const InterfaceLanguageScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace vorn::feedbackSheetTest
