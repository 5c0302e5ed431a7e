#pragma once
// OpenSSL's libcrypto, opened by the first digest, key exchange or cipher
// rather than at every start (VornKit/Platform/SharedLibrary.h). Internal to
// the kit.

#include "VornKit/Platform/SharedLibrary.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#define VORN_CRYPTO_FUNCTIONS(function)                                                                   \
  function(EVP_MD_fetch) function(EVP_sha256) function(EVP_md5) function(EVP_Digest)                     \
  function(EVP_MD_CTX_new) function(EVP_MD_CTX_free) function(EVP_DigestInit_ex)                         \
  function(EVP_DigestUpdate) function(EVP_DigestFinal_ex) function(BN_new) function(BN_dup)               \
  function(BN_clear_free) function(BN_CTX_new) function(BN_CTX_free) function(BN_get_rfc2409_prime_1024) \
  function(BN_bin2bn) function(BN_bn2bin) function(BN_num_bits) function(BN_sub_word)                    \
  function(BN_add_word) function(BN_set_word) function(BN_priv_rand_range) function(BN_mod_exp)          \
  function(BN_cmp) function(BN_value_one) function(EVP_PKEY_CTX_new_id) function(EVP_PKEY_CTX_free)      \
  function(EVP_PKEY_derive_init) function(EVP_PKEY_CTX_set_hkdf_md) function(EVP_PKEY_CTX_set1_hkdf_key) \
  function(EVP_PKEY_derive) function(RAND_bytes) function(EVP_aes_128_cbc) function(EVP_CIPHER_CTX_new)  \
  function(EVP_CIPHER_CTX_free) function(EVP_EncryptInit_ex) function(EVP_EncryptUpdate)                 \
  function(EVP_EncryptFinal_ex) function(EVP_DecryptInit_ex) function(EVP_DecryptUpdate)                 \
  function(EVP_DecryptFinal_ex) function(CRYPTO_memcmp) function(OPENSSL_init_crypto)

namespace vorn {

struct CryptoFunctions {
  VORN_CRYPTO_FUNCTIONS(VORN_LIBRARY_FUNCTION)

  void bind(SharedLibrary& library) { VORN_CRYPTO_FUNCTIONS(VORN_LIBRARY_BIND) }
};

// The process's libcrypto, opened by the first call, from any thread. It is
// set up to stay whole until the process is gone: libcrypto's own exit
// handler would tear it down while worker threads (a pool's, which outlive
// main()) may still hash, and their per-thread state would then be lost.
// Called before libcurl is set up, whose TLS shares this libcrypto.
const LibraryFunctions<CryptoFunctions>& cryptoLibrary();

// libcrypto's functions; throws std::runtime_error "<feature> is not
// available: <file> could not be loaded" (in English, `feature` as given)
// when it cannot be loaded.
const CryptoFunctions& loadedCrypto(std::string_view feature);

}  // namespace vorn
