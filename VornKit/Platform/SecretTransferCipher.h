#pragma once
// How a secret crosses the session bus to the Secret Service and back when
// the service offers encryption: the "dh-ietf1024-sha256-aes128-cbc-pkcs7"
// algorithm. Both ends agree on a key by Diffie-Hellman over the 1024-bit
// group of RFC 2409, stretch the shared secret with HKDF-SHA256 into an
// AES-128 key, and send each secret AES-CBC encrypted with PKCS#7 padding
// under a fresh random IV (the secret's "parameters"). One value per
// session; not shared between threads.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::secretService {

class SecretTransferCipher {
 public:
  static constexpr std::string_view algorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

  enum class Agreement {
    agreed,
    // The peer's value is no public key of the group.
    invalidPeerKey,
    // The shared secret begins with a zero byte. Implementations differ on
    // whether such a secret is padded before it is stretched, so the two
    // ends might not hold the same key: open another session instead.
    ambiguousSecret,
  };

  // A fresh key pair from the system's secure random generator.
  SecretTransferCipher();
  ~SecretTransferCipher();
  SecretTransferCipher(const SecretTransferCipher&) = delete;
  SecretTransferCipher& operator=(const SecretTransferCipher&) = delete;

  // This end's public key, big-endian without leading zero bytes.
  const std::string& publicKey() const { return publicKey_; }

  Agreement agree(std::string_view peerPublicKey);

  struct Sealed {
    std::string parameters;  // the IV
    std::string value;
  };
  // Only after agree() gave `agreed`.
  Sealed seal(std::string_view plain) const;
  // Nothing when the value does not decrypt under the agreed key.
  std::optional<std::string> open(std::string_view parameters, std::string_view value) const;

 private:
  std::string privateKey_;  // big-endian, wiped on destruction
  std::string publicKey_;
  std::array<unsigned char, 16> key_{};
  bool agreed_ = false;
};

}  // namespace vorn::secretService
