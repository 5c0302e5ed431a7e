/*
 * Builds, labels and hashes signature verdicts. Each factory sets the kind and fills only that
 * kind's payloads, leaving the rest empty or 0; equality and the hash rely on this, since they
 * read the payloads whatever the kind. text_ serves two kinds, as identifier or as signing
 * authority, so its meaning depends on kind_.
 */
#include "SorvikCore/Protection/CodeSignatureStatus.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "VornKit/Localization/VornText.h"

namespace sorvik {

CodeSignatureStatus CodeSignatureStatus::appleSigned(std::string identifier) {
  CodeSignatureStatus status(Kind::appleSigned);
  status.text_ = std::move(identifier);
  return status;
}

CodeSignatureStatus CodeSignatureStatus::developerSigned(std::string signingAuthority,
                                                         std::optional<std::string> teamIdentifier,
                                                         std::optional<std::string> codeIdentifier) {
  CodeSignatureStatus status(Kind::developerSigned);
  status.text_ = std::move(signingAuthority);
  status.teamIdentifier_ = std::move(teamIdentifier);
  status.codeIdentifier_ = std::move(codeIdentifier);
  return status;
}

CodeSignatureStatus CodeSignatureStatus::adHocSigned(std::optional<std::string> codeIdentifier) {
  CodeSignatureStatus status(Kind::adHocSigned);
  status.codeIdentifier_ = std::move(codeIdentifier);
  return status;
}

// The trailing underscore is needed because `unsigned` is a C++ keyword.
CodeSignatureStatus CodeSignatureStatus::unsigned_() { return CodeSignatureStatus(Kind::unsigned_); }

CodeSignatureStatus CodeSignatureStatus::brokenSignature(int32_t statusCode) {
  CodeSignatureStatus status(Kind::brokenSignature);
  status.statusCode_ = statusCode;
  return status;
}

CodeSignatureStatus CodeSignatureStatus::missingBinary() { return CodeSignatureStatus(Kind::missingBinary); }

// Decided by the kind alone: developerSigned with an empty authority still gives true, adHocSigned
// gives false.
bool CodeSignatureStatus::isTrusted() const {
  return kind_ == Kind::appleSigned || kind_ == Kind::developerSigned;
}

std::string CodeSignatureStatus::summary(vorn::VornLanguage language) const {
  switch (kind_) {
    case Kind::appleSigned:
      return vorn::vornText("Verified Package", "Doğrulanmış Paket", language);
    case Kind::developerSigned:
      // A known authority is shown as it is, in either language; only the fallback label is
      // translated.
      return text_.empty() ? vorn::vornText("Developer Signed", "Geliştirici İmzalı", language) : text_;
    case Kind::adHocSigned:
      return vorn::vornText("Packaged, No Checksum", "Paketli, Sağlama Kaydı Yok", language);
    case Kind::unsigned_:
      return vorn::vornText("Not From a Package", "Paket Dışı Dosya", language);
    case Kind::brokenSignature: {
      const std::string code = std::to_string(statusCode_);
      // The code follows the label in brackets, so -5 reads "Modified Binary (-5)".
      return vorn::vornText("Modified Binary (" + code + ")", "Değiştirilmiş Dosya (" + code + ")", language);
    }
    case Kind::missingBinary:
      return vorn::vornText("Target Binary Missing", "Hedef Dosya Bulunamadı", language);
  }
  // Reached only if kind_ holds no listed value; without it the function would end with no result.
  return {};
}

}  // namespace sorvik

size_t std::hash<sorvik::CodeSignatureStatus>::operator()(const sorvik::CodeSignatureStatus& status) const noexcept {
  sorvik::ValueHasher hasher;
  // identifier() returns text_ for every kind, so it covers the signing authority too. Hashing the
  // kind as well tells the hasher apart an appleSigned and a developerSigned verdict with the same
  // text.
  hasher.combine(static_cast<int>(status.kind()), status.identifier(), status.teamIdentifier(),
                 status.codeIdentifier(), status.statusCode());
  return hasher.value();
}
