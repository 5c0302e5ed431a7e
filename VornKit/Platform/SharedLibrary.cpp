#include "VornKit/Platform/SharedLibrary.h"

#include "VornKit/Localization/VornText.h"

#include <dlfcn.h>

namespace vorn {

SharedLibrary::SharedLibrary(std::string fileName) : fileName_(std::move(fileName)) {
  // Local: the library's symbols stay out of the lookups of libraries opened
  // later, as they would with every library of the program in one scope.
  handle_ = ::dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    failure_ = reason != nullptr ? reason : fileName_ + ": cannot be opened";
  }
}

void* SharedLibrary::lookUp(const char* name) {
  if (handle_ == nullptr) {
    return nullptr;
  }
  void* symbol = ::dlsym(handle_, name);
  if (symbol == nullptr && failure_.empty()) {
    failure_ = fileName_ + " has no function " + name;
  }
  return symbol;
}

std::string libraryUnavailableDescription(std::string_view featureEn, std::string_view featureTr,
                                          std::string_view fileName, VornLanguage language) {
  const std::string file(fileName);
  return vornText(std::string(featureEn) + " is not available: " + file + " could not be loaded",
                  std::string(featureTr) + " kullanılamıyor: " + file + " yüklenemedi", language);
}

}  // namespace vorn
