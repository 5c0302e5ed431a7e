#pragma once
// The verdict as the system this was first made for gives it: a static code
// object's validity and, for valid code, its signing information. The
// reader of signatures sits behind `StaticCodeReader` (this system has
// none; tests give parsed fixtures). Files up to 16 MiB are validated
// without their resources, larger ones only basically. Trust is never taken
// from names alone: a leaf certificate whose common name mentions Apple
// counts as Apple's only when its chain ends in Apple's root, and a
// signing identifier beginning with "com.apple." without certificates is ad
// hoc like any other.

#include "SorvikCore/Protection/CodeSignatureCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct StaticCodeSigningInformation {
  std::optional<std::string> identifier;
  std::optional<std::string> teamIdentifier;
  std::optional<uint32_t> flags;  // code-signature flags; nothing when absent or of another type
  // The certificate chain, leaf first, each by its common name (nothing for
  // a certificate without one); nothing when the key is absent or of another
  // type.
  std::optional<std::vector<std::optional<std::string>>> certificateCommonNames;
  bool chainEndsInAppleRoot = false;
};

class StaticCodeReader {
 public:
  virtual ~StaticCodeReader() = default;
  // Whether a static code object can be made for the file at all.
  virtual bool canOpen(const std::string& path) const = 0;
  // 0 for valid code, `unsignedStatus` for code without a signature, any
  // other code for a signature that is present but invalid.
  virtual int32_t checkValidity(const std::string& path, uint32_t flags) const = 0;
  // Nothing when the information cannot be read.
  virtual std::optional<StaticCodeSigningInformation> signingInformation(const std::string& path) const = 0;
};

class StaticCodeSignatureCheck final : public CodeSignatureCheck {
 public:
  static constexpr int32_t unsignedStatus = -67062;
  static constexpr uint32_t doNotValidateResources = 4;
  static constexpr uint32_t basicValidateOnly = 6;
  static constexpr int64_t fullValidationLimit = 16'777'216;
  static constexpr uint32_t adHocFlag = 0x2;

  explicit StaticCodeSignatureCheck(const StaticCodeReader& reader) : reader_(reader) {}

  CodeSignatureStatus verdict(const std::string& path, int64_t fileSize) const override;

 private:
  const StaticCodeReader& reader_;
};

}  // namespace sorvik
