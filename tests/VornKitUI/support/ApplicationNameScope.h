#pragma once
// Sets the name the running application goes by (and with it the identity
// the catalogue resolves for it) for one scope, then restores the old one.

#include "VornKit/System/ApplicationContext.h"

#include <string>
#include <utility>

namespace vorn::uitest {

class ApplicationNameScope {
 public:
  explicit ApplicationNameScope(std::string name) : saved_(applicationName()) { setApplicationName(std::move(name)); }
  ~ApplicationNameScope() { setApplicationName(saved_); }
  ApplicationNameScope(const ApplicationNameScope&) = delete;
  ApplicationNameScope& operator=(const ApplicationNameScope&) = delete;

 private:
  std::string saved_;
};

}  // namespace vorn::uitest
