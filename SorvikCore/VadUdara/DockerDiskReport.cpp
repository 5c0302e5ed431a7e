/*
 * Adds up the categories of a Docker disk report, names the prune targets and hashes a category.
 */
#include "SorvikCore/VadUdara/DockerDiskReport.h"

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Models/ValueHashing.h"

namespace sorvik {

int64_t DockerDiskReport::totalSizeBytes() const {
  // `ByteCountTotal` does the adding because a plain signed sum that overflows is undefined
  // behaviour.
  ByteCountTotal total;
  for (const DockerDiskCategory& category : categories) {
    total.add(category.sizeBytes);
  }
  return total.value();
}

int64_t DockerDiskReport::totalReclaimableBytes() const {
  ByteCountTotal total;
  for (const DockerDiskCategory& category : categories) {
    total.add(category.reclaimableBytes);
  }
  return total.value();
}

// Every value but `buildCache` reads as "danglingImages", so a new target needs its own case here.
std::string_view rawValue(DockerPruneTarget target) {
  return target == DockerPruneTarget::buildCache ? "buildCache" : "danglingImages";
}

}  // namespace sorvik

// Covers the same fields as the defaulted `==`; a field added to the struct belongs here too.
size_t std::hash<sorvik::DockerDiskCategory>::operator()(const sorvik::DockerDiskCategory& category) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(category.id, category.type, category.totalCount, category.activeCount, category.sizeText,
                 category.reclaimableText, category.sizeBytes, category.reclaimableBytes);
  return hasher.value();
}
