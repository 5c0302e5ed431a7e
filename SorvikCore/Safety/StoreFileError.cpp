#include "SorvikCore/Safety/StoreFileError.h"

#include "VornKit/Localization/VornText.h"

#include <string>

namespace sorvik {
namespace {

class StoreFileErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "sorvik.store-file"; }

  std::string message(int value) const override {
    switch (static_cast<StoreFileError>(value)) {
      case StoreFileError::hasAnotherName:
        return vorn::vornText(
            "The file has another name (a hard link), and writing it would split it into two different files; "
            "it was left as it was. Remove the other name, then try again",
            "Dosyanın başka bir adı da var (sabit bağlantı) ve yazmak onu iki ayrı dosyaya bölerdi; olduğu gibi "
            "bırakıldı. Diğer adı kaldırıp yeniden deneyin");
    }
    return vorn::vornText("The store's file could not be written", "Kayıt dosyası yazılamadı");
  }
};

}  // namespace

const std::error_category& storeFileErrorCategory() {
  static const StoreFileErrorCategory category;
  return category;
}

}  // namespace sorvik
