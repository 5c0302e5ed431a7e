#pragma once
// The cached code-signature verdict of an executable path. A path that does
// not exist (links followed) is `missingBinary` and never cached; any other
// verdict is kept, keyed by the standardised path, the modification second,
// the size and the check's generation, and by what no one can set: the
// file's device and inode (a file put in its place is another) and its
// change time (a file rewritten in place, its size and modification time
// put back, has a new one), so a rewritten or replaced file (or a changed
// package database) is checked again. The cache holds at most 1025 verdicts:
// storing into one that holds more than 1024 empties it first. The check
// runs outside the cache's lock. Safe from any thread.

#include "SorvikCore/Protection/CodeSignatureCheck.h"
#include "SorvikCore/Protection/CodeSignatureStatus.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sorvik {

class CodeSignatureCache {
 public:
  struct Key {
    std::string path;
    int64_t mtimeSec = 0;
    int64_t size = 0;
    uint64_t generation = 0;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t changedNanoseconds = 0;

    friend bool operator==(const Key&, const Key&) = default;
  };

  static constexpr size_t emptiedAbove = 1024;

  std::optional<CodeSignatureStatus> find(const Key& key) const;
  void store(const Key& key, CodeSignatureStatus verdict);
  size_t size() const;

 private:
  struct KeyHash {
    size_t operator()(const Key& key) const noexcept;
  };

  mutable std::mutex mutex_;
  std::unordered_map<Key, CodeSignatureStatus, KeyHash> verdicts_;
};

namespace CodeSignatureInspector {

// This system's check (the package database) and the process-wide cache.
CodeSignatureStatus inspect(std::string_view path);

// The same with the caller's check and cache.
CodeSignatureStatus inspect(std::string_view path, const CodeSignatureCheck& check, CodeSignatureCache& cache);

// The package-database check of this system, shared by the whole process.
const CodeSignatureCheck& systemCheck();
CodeSignatureCache& sharedCache();

}  // namespace CodeSignatureInspector
}  // namespace sorvik
