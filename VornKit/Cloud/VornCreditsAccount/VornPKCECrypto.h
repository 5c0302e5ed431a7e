#pragma once
// The values of a PKCE sign-in (RFC 7636, method "S256"): random code
// verifiers and states, and the code challenge of a verifier. Random bytes
// come only from the kernel (getrandom); when it cannot give them, the
// sign-in fails rather than use a weaker source. Safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::VornPKCECrypto {

// Unpadded base64url of `byteCount` random bytes: 32 bytes give 43
// characters, 16 give 22. Throws VornCreditsError::signInFailed when the
// kernel's random source fails.
std::string randomBase64URL(size_t byteCount);

// Unpadded base64url of the SHA-256 digest of the text's UTF-8 bytes.
// Throws VornCreditsError::signInFailed when libcrypto, opened by the first
// call, cannot be loaded.
std::string sha256Base64URL(std::string_view text);

// Unpadded base64url (RFC 4648) of the bytes.
std::string base64URL(std::string_view bytes);

}  // namespace vorn::VornPKCECrypto
