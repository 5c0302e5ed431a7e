#pragma once
// What the Docker engine says about its disk use: one row per kind of data
// (images, containers, local volumes, build cache) with counts and sizes as
// the engine writes them and in bytes, the report of one inspection, and the
// two things that can be pruned. Plain values, safe to hand between threads.

#include "VornKit/Localization/VornBilingualText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct DockerDiskCategory {
  std::string id;    // equal to `type`
  std::string type;  // the row's "Type" as the engine reports it
  int64_t totalCount = 0;
  int64_t activeCount = 0;
  std::string sizeText;         // the engine's text, unchanged
  std::string reclaimableText;  // the engine's text, unchanged
  int64_t sizeBytes = 0;
  int64_t reclaimableBytes = 0;

  friend bool operator==(const DockerDiskCategory&, const DockerDiskCategory&) = default;
};

struct DockerDiskReport {
  bool isDockerInstalled = false;
  bool isDaemonRunning = false;
  std::vector<DockerDiskCategory> categories;  // in the engine's order
  // Why there are no categories (no tool, a tool that failed, did not start
  // or did not answer in time), in English and Turkish for whoever shows it;
  // nothing after a successful inspection.
  std::optional<vorn::VornBilingualText> diagnosticMessage;

  // Sums over the categories (0 without any), clamped to the 64-bit range.
  int64_t totalSizeBytes() const;
  int64_t totalReclaimableBytes() const;

  friend bool operator==(const DockerDiskReport&, const DockerDiskReport&) = default;
};

enum class DockerPruneTarget { buildCache, danglingImages };

std::string_view rawValue(DockerPruneTarget target);

}  // namespace sorvik

template <>
struct std::hash<sorvik::DockerDiskCategory> {
  size_t operator()(const sorvik::DockerDiskCategory& category) const noexcept;
};
