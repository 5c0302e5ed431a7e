/*
 * Turns a file into a signature verdict by asking the reader three questions in turn: can it be
 * opened, is its signature valid, what does it say. Each step returns as soon as it settles the
 * verdict, so signing information is read only for code that proved valid.
 */
#include "SorvikCore/Protection/StaticCodeSignatureCheck.h"

#include "VornKit/Utilities/PathText.h"

namespace sorvik {

CodeSignatureStatus StaticCodeSignatureCheck::verdict(const std::string& path, int64_t fileSize) const {
  if (!reader_.canOpen(path)) {
    return CodeSignatureStatus::unsigned_();
  }
  // The limit itself still counts as small: 16,777,216 bytes gives flag 4, one byte more gives 6.
  const uint32_t flags = fileSize <= fullValidationLimit ? doNotValidateResources : basicValidateOnly;
  const int32_t validity = reader_.checkValidity(path, flags);
  if (validity == unsignedStatus) {
    return CodeSignatureStatus::unsigned_();
  }
  if (validity != 0) {
    return CodeSignatureStatus::brokenSignature(validity);
  }
  const std::optional<StaticCodeSigningInformation> information = reader_.signingInformation(path);
  if (!information) {
    return CodeSignatureStatus::adHocSigned(std::nullopt);
  }
  // Tested before the certificates, so flagged code stays ad hoc whatever chain it lists.
  if (information->flags && (*information->flags & adHocFlag) != 0) {
    return CodeSignatureStatus::adHocSigned(information->identifier);
  }
  const auto& certificates = information->certificateCommonNames;
  if (certificates && !certificates->empty()) {
    // A nameless leaf becomes an empty name, which fails the Apple test and ends as developer
    // signed.
    const std::string commonName = certificates->front().value_or("");
    const bool noTeam = !information->teamIdentifier || information->teamIdentifier->empty();
    if (commonName.find("Apple") != std::string::npos && noTeam && information->chainEndsInAppleRoot) {
      return CodeSignatureStatus::appleSigned(
          information->identifier.value_or(std::string(vorn::lastPathComponent(path))));
    }
    return CodeSignatureStatus::developerSigned(commonName, information->teamIdentifier, information->identifier);
  }
  return CodeSignatureStatus::adHocSigned(information->identifier);
}

}  // namespace sorvik
