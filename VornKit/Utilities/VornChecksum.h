#pragma once
// SHA-256 of a whole file, and a cheap partial fingerprint of it: the SHA-256
// of the file's size (8 bytes, little-endian) followed by its first and last
// `sampleBytes` bytes. Both are written as 64 lowercase hexadecimal digits.
// MD5 of a whole file too (32 digits), only to compare a file with a record
// that holds MD5 sums, such as a package database.
// Failures (a path that cannot be opened, a failed read or seek) throw
// std::system_error; no partial result is returned. The digests are
// OpenSSL's, opened by the first one (VornKit/Platform/SharedLibrary.h):
// without libcrypto a digest throws std::runtime_error naming it. Safe
// from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vorn::VornChecksum {

inline constexpr size_t defaultChunkSize = 1'048'576;
inline constexpr size_t defaultSampleBytes = 4'096;

std::string sha256(const std::filesystem::path& file, size_t chunkSize = defaultChunkSize);

std::string partialFingerprint(const std::filesystem::path& file,
                               size_t sampleBytes = defaultSampleBytes);

// The same two functions on a file the caller has already opened for reading;
// both read from the file's start whatever its position, which they leave
// alone, and the descriptor stays open.
std::string sha256(int descriptor, size_t chunkSize = defaultChunkSize);
std::string partialFingerprint(int descriptor, size_t sampleBytes = defaultSampleBytes);
// The fingerprint with the size the caller has just read from the descriptor.
std::string partialFingerprint(int descriptor, int64_t size, size_t sampleBytes);

// MD5 of a whole file, by path or of an open file from its start.
std::string md5(const std::filesystem::path& file, size_t chunkSize = defaultChunkSize);
std::string md5(int descriptor, size_t chunkSize = defaultChunkSize);

// SHA-256 of bytes in memory.
std::string sha256OfBytes(std::string_view bytes);

// SHA-256 fed piece by piece, for callers that read the bytes themselves
// (the duplicate finder hashes one file while it compares others with it).
// One hasher belongs to one thread at a time.
class Sha256Hasher {
 public:
  Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;
  ~Sha256Hasher();

  void update(const void* bytes, size_t count);
  // The digest of everything fed so far, as 64 lowercase hexadecimal digits.
  // Feeding more afterwards is an error.
  std::string hexDigest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace vorn::VornChecksum
