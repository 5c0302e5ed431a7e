#pragma once
// The verdict on one executable: who vouches for it, or why nobody does.
// On this system the verdict comes from the package database: a file of an
// installed package whose checksum matches the package's record counts as
// `appleSigned` (the system's own, verified) carrying the package's name; a
// packaged file without a recorded checksum as `adHocSigned`; a file that
// differs from its record as `brokenSignature`; a file no package owns as
// `unsigned_`. The labels say so. Equality compares the case and every
// payload. A plain value.

#include "VornKit/Localization/VornLanguage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

class CodeSignatureStatus {
 public:
  enum class Kind { appleSigned, developerSigned, adHocSigned, unsigned_, brokenSignature, missingBinary };

  static CodeSignatureStatus appleSigned(std::string identifier);
  // `signingAuthority` is the leaf certificate's common name, possibly empty.
  static CodeSignatureStatus developerSigned(std::string signingAuthority, std::optional<std::string> teamIdentifier,
                                             std::optional<std::string> codeIdentifier);
  static CodeSignatureStatus adHocSigned(std::optional<std::string> codeIdentifier);
  static CodeSignatureStatus unsigned_();
  static CodeSignatureStatus brokenSignature(int32_t statusCode);
  static CodeSignatureStatus missingBinary();

  Kind kind() const { return kind_; }
  // The payloads; each is empty (or 0) for the cases that do not carry it.
  const std::string& identifier() const { return text_; }        // appleSigned
  const std::string& signingAuthority() const { return text_; }  // developerSigned
  const std::optional<std::string>& teamIdentifier() const { return teamIdentifier_; }
  const std::optional<std::string>& codeIdentifier() const { return codeIdentifier_; }  // developer, ad hoc
  int32_t statusCode() const { return statusCode_; }                                    // brokenSignature

  // True for `appleSigned` and `developerSigned`.
  bool isTrusted() const;
  std::string summary(vorn::VornLanguage language) const;

  friend bool operator==(const CodeSignatureStatus&, const CodeSignatureStatus&) = default;

 private:
  explicit CodeSignatureStatus(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string text_;
  std::optional<std::string> teamIdentifier_;
  std::optional<std::string> codeIdentifier_;
  int32_t statusCode_ = 0;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::CodeSignatureStatus> {
  size_t operator()(const sorvik::CodeSignatureStatus& status) const noexcept;
};
