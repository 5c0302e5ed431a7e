/*
 * Answers repeated questions about an executable from stored verdicts. inspect builds a key from a
 * single stat call, looks it up, and only on a miss runs the check and stores the result. Each
 * cache method locks for itself, so two threads that miss together may both run the check; the
 * later store then replaces the earlier.
 */
#include "SorvikCore/Protection/CodeSignatureInspector.h"

#include "SorvikCore/Models/ValueHashing.h"
#include "SorvikCore/Protection/PackageFileCheck.h"
#include "VornKit/Utilities/PathText.h"

#include <sys/stat.h>

namespace sorvik {

size_t CodeSignatureCache::KeyHash::operator()(const Key& key) const noexcept {
  ValueHasher hasher;
  hasher.combine(key.path, key.mtimeSec, key.size, key.generation, static_cast<uint64_t>(key.device),
                 static_cast<uint64_t>(key.inode), key.changedNanoseconds);
  return hasher.value();
}

std::optional<CodeSignatureStatus> CodeSignatureCache::find(const Key& key) const {
  const std::lock_guard lock(mutex_);
  const auto found = verdicts_.find(key);
  if (found == verdicts_.end()) {
    return std::nullopt;
  }
  // The copy is made while the lock is held; a reference could dangle once another thread's store
  // clears the map.
  return found->second;
}

void CodeSignatureCache::store(const Key& key, CodeSignatureStatus verdict) {
  const std::lock_guard lock(mutex_);
  // Tested before inserting: with 1024 held, a store makes 1025; the next one clears the map and
  // leaves 1.
  if (verdicts_.size() > emptiedAbove) {
    verdicts_.clear();
  }
  verdicts_.insert_or_assign(key, std::move(verdict));
}

size_t CodeSignatureCache::size() const {
  const std::lock_guard lock(mutex_);
  return verdicts_.size();
}

namespace CodeSignatureInspector {

CodeSignatureStatus inspect(std::string_view path, const CodeSignatureCheck& check, CodeSignatureCache& cache) {
  const std::string standardized = vorn::standardizedPath(path);
  struct stat status {};
  // Any stat failure ends here, a refused folder included.
  if (standardized.empty() || ::stat(standardized.c_str(), &status) != 0) {
    return CodeSignatureStatus::missingBinary();
  }
  // Taken before the check runs. If the file is rewritten meanwhile, the verdict is filed under
  // the old change time, and the next call builds a different key and checks again.
  const CodeSignatureCache::Key key{standardized,
                                    static_cast<int64_t>(status.st_mtim.tv_sec),
                                    static_cast<int64_t>(status.st_size),
                                    check.generation(),
                                    status.st_dev,
                                    status.st_ino,
                                    static_cast<int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
  if (std::optional<CodeSignatureStatus> cached = cache.find(key)) {
    return *std::move(cached);
  }
  CodeSignatureStatus verdict = check.verdict(standardized, key.size);
  cache.store(key, verdict);
  return verdict;
}

const CodeSignatureCheck& systemCheck() {
  static const PackageFileCheck check;
  return check;
}

CodeSignatureCache& sharedCache() {
  static CodeSignatureCache cache;
  return cache;
}

CodeSignatureStatus inspect(std::string_view path) { return inspect(path, systemCheck(), sharedCache()); }

}  // namespace CodeSignatureInspector
}  // namespace sorvik
