#pragma once
// Why the leftover scanner could not examine an application: it is none of
// the forms an application takes, its property list (or Flatpak metadata)
// cannot be read, or it names no identifier. Carries the standardised path
// of what was examined; the description names its last path component.

#include "VornKit/Localization/VornLanguage.h"

#include <exception>
#include <string>

namespace sorvik {

class AppLeftoverScannerError : public std::exception {
 public:
  enum class Kind { invalidAppBundle, missingInfoPlist, missingBundleIdentifier };

  AppLeftoverScannerError(Kind kind, std::string url);

  Kind kind() const { return kind_; }
  const std::string& url() const { return url_; }

  std::string localizedDescription(vorn::VornLanguage language) const;
  // In the current interface language.
  std::string errorDescription() const;
  // The English description.
  const char* what() const noexcept override { return english_.c_str(); }

 private:
  Kind kind_;
  std::string url_;
  std::string english_;
};

}  // namespace sorvik
