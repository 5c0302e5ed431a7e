/*
 * Hashes a cleanup failure over the same three fields its equality compares, so equal failures
 * hash alike.
 */
#include "SorvikCore/Models/CleanupFailure.h"

#include "SorvikCore/Models/ValueHashing.h"

size_t std::hash<sorvik::CleanupFailure>::operator()(const sorvik::CleanupFailure& failure) const noexcept {
  sorvik::ValueHasher hasher;
  hasher.combine(failure.url, failure.reason, failure.wasBlockedByGuard);
  return hasher.value();
}
