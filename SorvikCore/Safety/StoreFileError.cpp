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
      case StoreFileError::changedWhileWriting:
        return vorn::vornText(
            "Another program moved, removed or replaced the file while the change was being written, at every "
            "try; the change was not saved. Try again",
            "Değişiklik yazılırken başka bir program dosyayı her denemede taşıdı, sildi ya da değiştirdi; "
            "değişiklik kaydedilmedi. Yeniden deneyin");
      case StoreFileError::changedAfterWriting:
        return vorn::vornText(
            "The change was written, but another program moved or replaced the file at that moment, so it may "
            "not be in it. Look at what the file holds, then try again",
            "Değişiklik yazıldı, ancak başka bir program dosyayı o anda taşıdı ya da değiştirdi; değişiklik "
            "dosyada olmayabilir. Dosyada ne olduğuna bakıp yeniden deneyin");
      case StoreFileError::leadsToProtectedPlace:
        return vorn::vornText(
            "The file is a link to a protected place (a credential or system folder, or another of Sorvik's own "
            "files), where Sorvik writes nothing; the file it leads to was left as it was. Remove the link, or "
            "point it at a file of your own",
            "Dosya, Sorvik'in hiçbir şey yazmadığı korumalı bir yere (bir kimlik bilgisi ya da sistem klasörüne "
            "veya Sorvik'in başka bir dosyasına) giden bir bağlantı; gösterdiği dosya olduğu gibi bırakıldı. "
            "Bağlantıyı kaldırın ya da kendinize ait bir dosyayı göstermesini sağlayın");
      case StoreFileError::leadsToIgnoredPlace:
        return vorn::vornText(
            "The file is a link to a place on the ignore list, which Sorvik leaves alone; the file it leads to "
            "was left as it was. Remove the link, or the place from the ignore list",
            "Dosya, Sorvik'in dokunmadığı, yok sayılanlar listesindeki bir yere giden bir bağlantı; gösterdiği "
            "dosya olduğu gibi bırakıldı. Bağlantıyı ya da o yeri yok sayılanlar listesinden kaldırın");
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
