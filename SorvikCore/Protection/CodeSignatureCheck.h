#pragma once
// The check behind the code-signature inspector: who vouches for one
// existing executable. This system's check asks the package database
// (PackageFileCheck); tests put fakes in its place. Implementations are
// safe to call from several threads at once.

#include "SorvikCore/Protection/CodeSignatureStatus.h"

#include <cstdint>
#include <string>

namespace sorvik {

class CodeSignatureCheck {
 public:
  virtual ~CodeSignatureCheck() = default;

  // The verdict on the file at `path` (standardised, known to exist) of
  // `fileSize` bytes. Never throws: every problem becomes a verdict.
  virtual CodeSignatureStatus verdict(const std::string& path, int64_t fileSize) const = 0;

  // Cached verdicts stay valid while this number stays the same: a check
  // whose answers depend on more than the file itself (a package database)
  // changes it when that changes.
  virtual uint64_t generation() const { return 0; }
};

}  // namespace sorvik
