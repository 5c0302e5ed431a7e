/*
 * Puts a keychain failure into words, in English for what() and in a chosen language for the
 * interface. All texts come from describe, which picks one by the kind of failure and, where both
 * operations can meet that kind, by whether a secret was being saved or removed. The error keeps
 * the kind, detail and operation rather than a finished translation, so the same error can be
 * shown in another language later.
 */
#include "VornKit/System/VornKeychainError.h"

#include "VornKit/Localization/VornText.h"

namespace vorn {
namespace {

std::string describe(VornKeychainError::Kind kind, const std::string& detail, VornKeychainError::Operation operation,
                     VornLanguage language) {
  const bool removing = operation == VornKeychainError::Operation::remove;
  // The closing sentence shared by the first three kinds. Their own texts end in a space because
  // this is appended directly: a locked keyring during a removal gives "The keyring is locked and
  // was not unlocked. The secret was not removed."
  const std::string notDone = removing ? vornText("The secret was not removed.", "Gizli bilgi silinmedi.", language)
                                       : vornText("The secret was not saved.", "Gizli bilgi kaydedilmedi.", language);
  switch (kind) {
    case VornKeychainError::Kind::keychainUnavailable:
      return vornText("The keychain is not available (no keyring service is running in this session). ",
                      "Anahtar zinciri kullanılamıyor (bu oturumda çalışan bir anahtarlık hizmeti yok). ", language) +
             notDone;
    case VornKeychainError::Kind::keychainLocked:
      return vornText("The keyring is locked and was not unlocked. ", "Anahtarlık kilitli ve kilidi açılmadı. ",
                      language) +
             notDone;
    case VornKeychainError::Kind::noKeyring:
      return vornText("There is no keyring to keep the secret in, and none could be made. ",
                      "Gizli bilginin saklanacağı bir anahtarlık yok ve oluşturulamadı. ", language) +
             notDone;
    // This kind and removeFailed are the ones whose text includes the detail; for the others it
    // has to be read through detail(). The wording of both is fixed by the kind, whatever the
    // operation.
    case VornKeychainError::Kind::saveFailed:
      return vornText("The keychain did not save the secret (" + detail + ").",
                      "Anahtar zinciri gizli bilgiyi kaydetmedi (" + detail + ").", language);
    case VornKeychainError::Kind::removeFailed:
      return vornText("The keychain did not remove the secret (" + detail + ").",
                      "Anahtar zinciri gizli bilgiyi silmedi (" + detail + ").", language);
    case VornKeychainError::Kind::invalidSecret:
      return vornText("The secret is not valid UTF-8 text and was not saved.",
                      "Gizli bilgi geçerli bir UTF-8 metni değil; kaydedilmedi.", language);
    // Both operations need a service and an account name, so this kind has a full sentence for
    // each.
    case VornKeychainError::Kind::invalidServiceOrAccount:
      return removing ? vornText("The service or account name is not UTF-8 text without NUL characters; the secret "
                                 "was not removed.",
                                 "Hizmet ya da hesap adı NUL karakteri içermeyen bir UTF-8 metni değil; gizli bilgi "
                                 "silinmedi.",
                                 language)
                      : vornText("The service or account name is not UTF-8 text without NUL characters; the secret "
                                 "was not saved.",
                                 "Hizmet ya da hesap adı NUL karakteri içermeyen bir UTF-8 metni değil; gizli bilgi "
                                 "kaydedilmedi.",
                                 language);
  }
  // Reached only with a value outside the enumeration, since each kind returns above. A new kind
  // without a case of its own would show its bare detail here.
  return detail;
}

}  // namespace

// The base class is initialised first, so describe reads the detail before it is moved into the
// member. what() is therefore in English whatever the interface language is.
VornKeychainError::VornKeychainError(Kind kind, std::string detail, Operation operation)
    : std::runtime_error(describe(kind, detail, operation, VornLanguage::en)),
      kind_(kind),
      detail_(std::move(detail)),
      operation_(operation) {}

std::string VornKeychainError::localizedDescription(VornLanguage language) const {
  return describe(kind_, detail_, operation_, language);
}

std::string VornKeychainError::localizedDescription() const {
  // The current language is asked for at each call, not stored when the error is made.
  return localizedDescription(VornLanguage::current());
}

}  // namespace vorn
