/*
 * Hashes a receipt from its two paths and reclaimed bytes; receipts differing only in
 * `infoFileBytes` compare unequal yet share a hash.
 */
#include "SorvikCore/Models/TrashedItemRecord.h"

#include "SorvikCore/Models/ValueHashing.h"

size_t std::hash<sorvik::TrashedItemRecord>::operator()(const sorvik::TrashedItemRecord& record) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(record.originalURL, record.resultingTrashURL, record.reclaimedBytes);
  return hasher.value();
}
