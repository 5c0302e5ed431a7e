#pragma once
// What one run of a maintenance chore came to: whether it did its job, one
// sentence for the panel's result line (in English and Turkish, rendered in
// the language shown, so a result made before a change of language reads in
// the new one) and the tool's output. A plain value identified by a fresh id
// per run; equality and hashing cover all six fields (the kind by its raw
// value).

#include "SorvikCore/Performance/MaintenanceTaskKind.h"
#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Utilities/Date.h"

#include <cstddef>
#include <functional>
#include <string>

namespace sorvik {

struct MaintenanceTaskResult {
  std::string id;  // a random UUID
  MaintenanceTaskKind kind;
  bool succeeded = false;
  vorn::VornBilingualText summary;
  std::string detailOutput;  // may be empty
  vorn::Date executedAt;

  friend bool operator==(const MaintenanceTaskResult&, const MaintenanceTaskResult&) = default;
};

}  // namespace sorvik

template <>
struct std::hash<sorvik::MaintenanceTaskResult> {
  size_t operator()(const sorvik::MaintenanceTaskResult& result) const noexcept;
};
