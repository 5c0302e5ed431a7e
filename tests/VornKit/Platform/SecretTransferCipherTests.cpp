/*
 * Runs two ciphers against each other as the client and service ends of a session. agreedEnds
 * exchanges their public keys until both ends agree; the tests then seal at one end and open at
 * the other, with the right key, a stranger's key and damaged values. The last test offers peer
 * keys that must be refused, after which sealing throws.
 */
#include "VornKit/Platform/SecretTransferCipher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorn::secretService {
namespace {

using Agreement = SecretTransferCipher::Agreement;

struct Ends {
  std::unique_ptr<SecretTransferCipher> client = std::make_unique<SecretTransferCipher>();
  std::unique_ptr<SecretTransferCipher> service = std::make_unique<SecretTransferCipher>();
};

// Both ends of one session (the service's end runs the same algorithm). A
// shared secret with a leading zero byte is not used: a new pair is the rule.
Ends agreedEnds() {
  for (;;) {
    Ends ends;
    // A failure at either end throws both ciphers away, so the next round starts with new keys on
    // both sides.
    if (ends.client->agree(ends.service->publicKey()) == Agreement::agreed &&
        ends.service->agree(ends.client->publicKey()) == Agreement::agreed) {
      return ends;
    }
  }
}

TEST(SecretTransferCipherTest, BothEndsAgreeAndASecretCrossesInEitherDirection) {
  for (int session = 0; session < 3; ++session) {
    const Ends ends = agreedEnds();
    EXPECT_LE(ends.client->publicKey().size(), 128u);
    EXPECT_NE(ends.client->publicKey(), ends.service->publicKey());
    for (const std::string& secret : {std::string(), std::string("şifre 🔑"), std::string(16, 'x'),
                                     std::string(1000, '\x7f')}) {
      const auto sealed = ends.client->seal(secret);
      EXPECT_EQ(sealed.parameters.size(), 16u);
      // A secret that fills its last block gets a whole block of padding: 0 bytes seal to 16, 16
      // to 32 and 1000 to 1008.
      EXPECT_EQ(sealed.value.size(), (secret.size() / 16 + 1) * 16) << "PKCS#7 always pads";
      // An empty string is found at position 0 of any text, so the check would fail for the empty
      // secret.
      if (!secret.empty()) {
        EXPECT_EQ(sealed.value.find(secret), std::string::npos);
      }
      EXPECT_EQ(ends.service->open(sealed.parameters, sealed.value), secret);
      const auto back = ends.service->seal(secret);
      EXPECT_EQ(ends.client->open(back.parameters, back.value), secret);
    }
    // A fresh IV each time: the same secret never looks the same twice.
    EXPECT_NE(ends.client->seal("same").value, ends.client->seal("same").value);
  }
}

TEST(SecretTransferCipherTest, AnotherSessionsKeyOrDamagedValueDoesNotOpen) {
  const Ends ends = agreedEnds();
  const Ends strangers = agreedEnds();
  const auto sealed = ends.client->seal("the secret value");
  // Compared with the secret and not with nullopt: under a wrong key the padding can look valid by
  // chance, and garbage would then come back.
  EXPECT_NE(strangers.service->open(sealed.parameters, sealed.value), "the secret value");
  // From here on the shape is wrong: 15 bytes are no whole block, a parameter one byte short is no
  // whole IV, and an empty value lacks even the padding block.
  EXPECT_EQ(ends.service->open(sealed.parameters, sealed.value.substr(0, 15)), std::nullopt);
  EXPECT_EQ(ends.service->open(sealed.parameters.substr(1), sealed.value), std::nullopt);
  EXPECT_EQ(ends.service->open(sealed.parameters, ""), std::nullopt);
}

TEST(SecretTransferCipherTest, PeerKeysOutsideTheGroupAreRefused) {
  // The group's prime (RFC 2409, second Oakley group).
  const std::string prime =
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xC9\x0F\xDA\xA2\x21\x68\xC2\x34\xC4\xC6\x62\x8B\x80\xDC\x1C\xD1"
      "\x29\x02\x4E\x08\x8A\x67\xCC\x74\x02\x0B\xBE\xA6\x3B\x13\x9B\x22\x51\x4A\x08\x79\x8E\x34\x04\xDD"
      "\xEF\x95\x19\xB3\xCD\x3A\x43\x1B\x30\x2B\x0A\x6D\xF2\x5F\x14\x37\x4F\xE1\x35\x6D\x6D\x51\xC2\x45"
      "\xE4\x85\xB5\x76\x62\x5E\x7E\xC6\xF4\x4C\x42\xE9\xA6\x37\xED\x6B\x0B\xFF\x5C\xB6\xF4\x06\xB7\xED"
      "\xEE\x38\x6B\xFB\x5A\x89\x9F\xA5\xAE\x9F\x24\x11\x7C\x4B\x1F\xE6\x49\x28\x66\x51\xEC\xE6\x53\x81"
      "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
  ASSERT_EQ(prime.size(), 128u);
  std::string primeLessOne = prime;
  // The prime ends in 0xFF, so lowering the last byte subtracts one without a borrow.
  primeLessOne.back() = '\xFE';
  // Zero, one and the prime minus one would leave a shared secret of 0, 1 or the prime minus one,
  // whatever the private key is.
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"empty", ""},
      {"zero", std::string(1, '\0')},
      {"one", "\x01"},
      {"prime minus one", primeLessOne},
      {"prime", prime},
      {"above the prime", std::string(129, '\xFF')},
  };
  for (const auto& [name, key] : cases) {
    SecretTransferCipher client;
    EXPECT_EQ(client.agree(key), Agreement::invalidPeerKey) << name;
    EXPECT_THROW(client.seal("secret"), std::logic_error) << name;
  }
}

}  // namespace
}  // namespace vorn::secretService
