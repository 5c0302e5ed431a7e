/*
 * Words the reasons why a store file was not written, in English and Turkish side by side. A code
 * made from StoreFileError carries the category defined here, so its message() gives a sentence
 * that knows only the code. refusalReason goes further: where the caller passes a
 * StoreFileRefusal, it puts the path, the other name, the inode number or the owner into the
 * sentence, and otherwise falls back to message().
 */
#include "SorvikCore/Safety/StoreFileError.h"

#include "VornKit/Localization/VornText.h"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace sorvik {
namespace {

class StoreFileErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "sorvik.store-file"; }

  // An error_code can carry any int, so a value that matches no enumerator, such as 0 or 99, must
  // still get a text: it falls out of the switch to the general sentence at the end.
  std::string message(int value) const override {
    switch (static_cast<StoreFileError>(value)) {
      case StoreFileError::hasAnotherName:
        return vorn::vornText(
            "The file has another name (a hard link), and writing it would split it into two different files; "
            "it was left as it was. Remove the other name, then try again",
            "Dosyanın başka bir adı da var (sabit bağlantı) ve yazmak onu iki ayrı dosyaya bölerdi; olduğu gibi "
            "bırakıldı. Diğer adı kaldırıp yeniden deneyin");
      // StoreFileLock::writeAtomically returns this code after a single failed swap, so the
      // repeated tries the wording speaks of are up to its callers.
      case StoreFileError::changedWhileWriting:
        return vorn::vornText(
            "Another program moved, removed or replaced the file while the change was being written, at every "
            "try; the change was not saved. Try again",
            "Değişiklik yazılırken başka bir program dosyayı her denemede taşıdı, sildi ya da değiştirdi; "
            "değişiklik kaydedilmedi. Yeniden deneyin");
      // Unlike the case above, the swap has succeeded here and only the later look at the store's
      // name failed, so the user is told to check the contents before trying again.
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

// Error codes compare their categories by address, so every caller must get this one object; a
// second instance would make equal codes compare unequal.
const std::error_category& storeFileErrorCategory() {
  static const StoreFileErrorCategory category;
  return category;
}

namespace {

// The user's name, else "uid <number>".
std::string userName(uid_t user) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  // The strings of the entry are stored in this buffer. A record too large for it makes the lookup
  // fail, and the number is shown instead.
  std::vector<char> buffer(16384);
  // A user without an entry is no failure to getpwuid_r: it returns 0 and leaves found null, so
  // both must be tested.
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    // Copied into the returned string before the buffer it points into is destroyed.
    return found->pw_name;
  }
  return "uid " + std::to_string(user);
}

}  // namespace

std::string refusalReason(const std::error_code& error, const std::optional<StoreFileRefusal>& refusal) {
  if (!refusal) {
    return error.message();
  }
  const std::string file = refusal->file.string();
  // Compares category as well as value: a system error numbered 1 does not match, though
  // hasAnotherName is 1 too.
  if (error == StoreFileError::hasAnotherName) {
    if (refusal->otherName) {
      const std::string other = refusal->otherName->string();
      return vorn::vornText(
          "The file " + file + " has another name (a hard link), " + other +
              ", and writing it would split it into two different files; it was left as it was. Remove the other "
              "name, then try again",
          "Dosyanın (" + file + ") başka bir adı da var (sabit bağlantı): " + other +
              "; yazmak onu iki ayrı dosyaya bölerdi, olduğu gibi bırakıldı. Diğer adı kaldırıp yeniden deneyin");
    }
    // Printed as it stands, 0 included, so a refusal without otherName must have its inode filled
    // in.
    const std::string inode = std::to_string(refusal->inode);
    return vorn::vornText(
        "The file " + file + " has another name (a hard link) outside its folder, and writing it would split it "
            "into two different files; it was left as it was. Find the other name (on the same volume, with the "
            "same inode number, " + inode + ") and remove it, then try again",
        "Dosyanın (" + file + ") klasörü dışında başka bir adı da var (sabit bağlantı); yazmak onu iki ayrı "
            "dosyaya bölerdi, olduğu gibi bırakıldı. Diğer adı (aynı birimde, aynı düğüm numarasıyla: " + inode +
            ") bulup kaldırın, sonra yeniden deneyin");
  }
  // The error code is not looked at here: a set owner alone selects this wording, and the system's
  // own message is dropped.
  if (refusal->owner) {
    const std::string owner = userName(*refusal->owner);
    return vorn::vornText(
        "The file " + file + " belongs to another user (" + owner +
            ") and cannot be read, so it was left as it was and the change was not saved. Have that user or an "
            "administrator give it back to you or remove it, then try again",
        "Dosya (" + file + ") başka bir kullanıcıya (" + owner +
            ") ait ve okunamıyor; bu yüzden olduğu gibi bırakıldı ve değişiklik kaydedilmedi. O kullanıcının ya da "
            "bir yöneticinin dosyayı size geri vermesini veya kaldırmasını sağlayıp yeniden deneyin");
  }
  // Reached when the refusal holds only the path, for instance with changedWhileWriting; the path
  // is then not shown.
  return error.message();
}

}  // namespace sorvik
