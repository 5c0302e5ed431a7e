#include "VornKit/Utilities/VornChecksum.h"
#include "VornKit/Utilities/CryptoLibrary.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

namespace vorn::VornChecksum {
namespace {

[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The algorithm is fetched once: OpenSSL 3 looks an implicitly named digest
// up again on every initialisation, behind a lock that threads hashing many
// small files at once contend for.
// libcrypto's functions; a digest without them cannot be made.
const CryptoFunctions& crypto() { return loadedCrypto("Checksumming"); }

const EVP_MD* sha256Algorithm() {
  static EVP_MD* const fetched = crypto().EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return fetched != nullptr ? fetched : crypto().EVP_sha256();
}

const EVP_MD* md5Algorithm() {
  static EVP_MD* const fetched = crypto().EVP_MD_fetch(nullptr, "MD5", nullptr);
  return fetched != nullptr ? fetched : crypto().EVP_md5();
}

// One digest computation; OpenSSL picks the CPU's SHA instructions.
class Digest {
 public:
  explicit Digest(const EVP_MD* algorithm = sha256Algorithm())
      : crypto_(crypto()), context_(crypto_.EVP_MD_CTX_new(), Free{&crypto_}) {
    if (context_ == nullptr || crypto_.EVP_DigestInit_ex(context_.get(), algorithm, nullptr) != 1) {
      throw std::runtime_error("digest is unavailable");
    }
  }

  void update(const void* bytes, size_t count) {
    if (count > 0 && crypto_.EVP_DigestUpdate(context_.get(), bytes, count) != 1) {
      throw std::runtime_error("digest update failed");
    }
  }

  std::string hexDigest() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (crypto_.EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1) {
      throw std::runtime_error("digest finish failed");
    }
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int index = 0; index < length; ++index) {
      text.push_back(hexDigits[digest[index] >> 4]);
      text.push_back(hexDigits[digest[index] & 0x0F]);
    }
    return text;
  }

 private:
  struct Free {
    const CryptoFunctions* crypto;
    void operator()(EVP_MD_CTX* context) const { crypto->EVP_MD_CTX_free(context); }
  };
  const CryptoFunctions& crypto_;
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

// Only regular files are read: opening a FIFO would wait for a writer for
// ever and a device can stream without end. The open does not block, and
// plain reads of a regular file never see the non-blocking flag.
UniqueDescriptor openRegularFile(const std::filesystem::path& path) {
  UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) {
    throwErrno("open");
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    throwErrno("fstat");
  }
  if (!S_ISREG(status.st_mode)) {
    throw std::system_error(EINVAL, std::generic_category(), "not a regular file");
  }
  return file;
}

// Reads up to `count` bytes at `offset`, retrying short reads until end of file.
size_t readFully(int descriptor, unsigned char* buffer, size_t count, int64_t offset) {
  size_t total = 0;
  while (total < count) {
    const ssize_t read = ::pread(descriptor, buffer + total, count - total,
                                 static_cast<off_t>(offset + static_cast<int64_t>(total)));
    if (read < 0) {
      if (errno == EINTR) {
        continue;
      }
      throwErrno("pread");
    }
    if (read == 0) {
      break;
    }
    total += static_cast<size_t>(read);
  }
  return total;
}

// The whole file from its start through `hash`, in chunks.
std::string digestOfFile(int descriptor, size_t chunkSize, Digest hash) {
  if (chunkSize == 0) {
    chunkSize = defaultChunkSize;
  }
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Every byte is overwritten by a read before it is hashed.
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(chunkSize);
  int64_t offset = 0;
  for (;;) {
    const size_t read = readFully(descriptor, buffer.get(), chunkSize, offset);
    if (read == 0) {
      break;
    }
    hash.update(buffer.get(), read);
    offset += static_cast<int64_t>(read);
    if (read < chunkSize) {
      break;
    }
  }
  return hash.hexDigest();
}

}  // namespace

std::string sha256(int descriptor, size_t chunkSize) { return digestOfFile(descriptor, chunkSize, Digest()); }

std::string md5(int descriptor, size_t chunkSize) {
  return digestOfFile(descriptor, chunkSize, Digest(md5Algorithm()));
}

std::string partialFingerprint(int descriptor, size_t sampleBytes) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    throwErrno("fstat");
  }
  return partialFingerprint(descriptor, static_cast<int64_t>(status.st_size), sampleBytes);
}

std::string partialFingerprint(int descriptor, int64_t size, size_t sampleBytes) {
  Digest hash;
  unsigned char sizeBytes[8];
  for (int index = 0; index < 8; ++index) {
    sizeBytes[index] = static_cast<unsigned char>(static_cast<uint64_t>(size) >> (8 * index));
  }
  hash.update(sizeBytes, sizeof sizeBytes);

  std::array<unsigned char, defaultSampleBytes> small;
  std::unique_ptr<unsigned char[]> large;
  unsigned char* buffer = small.data();
  if (sampleBytes > small.size()) {
    large = std::make_unique_for_overwrite<unsigned char[]>(sampleBytes);
    buffer = large.get();
  }
  hash.update(buffer, readFully(descriptor, buffer, sampleBytes, 0));
  if (static_cast<int64_t>(sampleBytes) < size) {
    const int64_t tailOffset = size - static_cast<int64_t>(sampleBytes);
    hash.update(buffer, readFully(descriptor, buffer, sampleBytes, tailOffset));
  }
  return hash.hexDigest();
}

std::string sha256(const std::filesystem::path& file, size_t chunkSize) {
  const UniqueDescriptor opened = openRegularFile(file);
  return sha256(opened.get(), chunkSize);
}

std::string partialFingerprint(const std::filesystem::path& file, size_t sampleBytes) {
  const UniqueDescriptor opened = openRegularFile(file);
  return partialFingerprint(opened.get(), sampleBytes);
}

std::string md5(const std::filesystem::path& file, size_t chunkSize) {
  const UniqueDescriptor opened = openRegularFile(file);
  return md5(opened.get(), chunkSize);
}

std::string sha256OfBytes(std::string_view bytes) {
  Digest hash;
  hash.update(bytes.data(), bytes.size());
  return hash.hexDigest();
}

struct Sha256Hasher::Context {
  Digest hash;
};

Sha256Hasher::Sha256Hasher() : context_(std::make_unique<Context>()) {}
Sha256Hasher::~Sha256Hasher() = default;
void Sha256Hasher::update(const void* bytes, size_t count) { context_->hash.update(bytes, count); }
std::string Sha256Hasher::hexDigest() { return context_->hash.hexDigest(); }

}  // namespace vorn::VornChecksum
