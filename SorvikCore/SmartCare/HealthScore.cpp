// The health score: storage from the volume's fill level less what could be
// reclaimed safely, security from the protection score, performance from
// memory pressure, snapshots and startup items, application hygiene from
// broken preference files and orphaned leftovers.

#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/SmartCare/SmartCareEngine.h"

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

constexpr double bytesPerGiB = 1073741824.0;

double gibibytes(int64_t bytes) { return static_cast<double>(bytes) / bytesPerGiB; }

// Starts from the fill level and then takes off for reclaimable space. At 87% full with 10 GiB to
// reclaim the base is 25 and the deduction 7, giving 18. The worst case is 19 - 12 = 7, so the
// result never goes negative.
int64_t storagePoints(const std::optional<VolumeTelemetry>& volume, int64_t reclaimableBytes) {
  int64_t base = 35;
  // A missing volume, or one that reports no capacity, keeps the full base of 35; the check also
  // keeps the division below away from zero.
  if (volume && volume->totalBytes >= 1) {
    const double ratio = static_cast<double>(volume->usedBytes) / static_cast<double>(volume->totalBytes);
    if (ratio >= 0.92) {
      base = 19;
    } else if (ratio >= 0.85) {
      base = 25;
    } else if (ratio >= 0.75) {
      base = 30;
    }
  }
  // Tested from the largest threshold down, so just one deduction applies: 25 GiB costs 12 points,
  // not 12 + 7 + 3.
  const double reclaimable = gibibytes(reclaimableBytes);
  int64_t deduction = 0;
  if (reclaimable >= 20) {
    deduction = 12;
  } else if (reclaimable >= 8) {
    deduction = 7;
  } else if (reclaimable >= 2) {
    deduction = 3;
  }
  return std::min<int64_t>(base - deduction, 35);
}

// Scales a 0-100 score to 30 points and rounds to the nearest whole one: 72 gives 21.6, hence 22.
// A score outside 0-100 is not caught here but by the clamp in the SmartCareHealthBreakdown
// constructor.
int64_t securityPoints(int64_t protectionScore) {
  return static_cast<int64_t>(std::round(static_cast<double>(protectionScore) / 100.0 * 30.0));
}

// Memory pressure sets the base, and the snapshot and agent deductions are independent of each
// other. Warning pressure with 6 snapshots and 9 agents gives 16 - 3 - 3 = 10; the lowest possible
// result is 11 - 3 - 6 = 2.
int64_t performancePoints(const PerformanceAuditReport& performance) {
  int64_t points = 20;
  switch (performance.memory.pressure) {
    case MemoryPressureLevel::nominal: points = 20; break;
    case MemoryPressureLevel::warning: points = 16; break;
    case MemoryPressureLevel::critical: points = 11; break;
  }
  if (performance.localSnapshots.size() >= 6) {
    points -= 3;
  }
  const int64_t agents = performance.enabledThirdPartyAgentsCount();
  if (agents >= 15) {
    points -= 6;
  } else if (agents >= 8) {
    points -= 3;
  }
  return points;
}

// Where no preferences folder is looked at (no broken settings file is ever
// offered here), the pillar weighs the orphans alone: nothing is taken off
// for what was not looked at.
int64_t hygienePoints(const SystemJunkScanReport& junk, const std::vector<OrphanedLeftoverItem>& orphans) {
  // Two points per broken file, capped at 4, so a third file costs nothing more.
  const int64_t brokenPreferences = std::count_if(junk.items.begin(), junk.items.end(), [](const SystemJunkItem& item) {
    return item.category == SystemJunkCategory::brokenPreferences;
  });
  int64_t points = 15 - std::min<int64_t>(2 * brokenPreferences, 4);
  const auto orphanCount = static_cast<int64_t>(orphans.size());
  if (orphanCount >= 10) {
    points -= 6;
  } else if (orphanCount >= 3) {
    points -= 3;
  }
  // The orphans are judged twice, by number above and by combined size here, and the two
  // deductions add up. One tally takes the blocks of all of them, so the 2 GiB limit applies to
  // the total and not to a single orphan. The worst pillar result is 15 - 4 - 6 - 4 = 1.
  RemovalTally orphanRemoval;
  for (const OrphanedLeftoverItem& orphan : orphans) {
    orphanRemoval.add(orphan.blocks);
  }
  const int64_t orphanBytes = orphanRemoval.bytes();
  if (gibibytes(orphanBytes) >= 2) {
    points -= 4;
  }
  return points;
}

}  // namespace

SmartCareHealthBreakdown::SmartCareHealthBreakdown(int64_t storageScore, int64_t securityScore,
                                                   int64_t performanceScore, int64_t appHygieneScore)
    : storageScore(static_cast<int>(std::clamp<int64_t>(storageScore, 0, 35))),
      securityScore(static_cast<int>(std::clamp<int64_t>(securityScore, 0, 30))),
      performanceScore(static_cast<int>(std::clamp<int64_t>(performanceScore, 0, 20))),
      appHygieneScore(static_cast<int>(std::clamp<int64_t>(appHygieneScore, 0, 15))) {
  // The parameters hide the fields of the same name, so `this->` is what picks the clamped values.
  // With a storage argument of 40, the plain name would add 40 where the field holds 35, and the
  // sum could pass 100.
  overallScore = this->storageScore + this->securityScore + this->performanceScore + this->appHygieneScore;
}

// The bands meet without gaps because the score is a whole number. The constructor keeps it within
// 0-100, so "D" stands for 0 to 49.
std::string SmartCareHealthBreakdown::gradeLabel() const {
  if (overallScore >= 90 && overallScore <= 100) {
    return "A+";
  }
  if (overallScore >= 80 && overallScore <= 89) {
    return "A";
  }
  if (overallScore >= 68 && overallScore <= 79) {
    return "B";
  }
  if (overallScore >= 50 && overallScore <= 67) {
    return "C";
  }
  return "D";
}

// These bands are not those of gradeLabel(): a score of 80 or 81 is graded "A" but gets 0xFBBF24,
// and 62 to 67 is a "C" with that same colour. Changing one set of limits does not move the other.
uint32_t SmartCareHealthBreakdown::accentHex() const {
  if (overallScore >= 82 && overallScore <= 100) {
    return 0x47E6C1;
  }
  if (overallScore >= 62 && overallScore <= 81) {
    return 0xFBBF24;
  }
  return 0xFB7185;
}

// Junk counts only at the safe level, while developer artefacts all count. The lists hold pointers
// into the two arguments, so nothing is copied and they are valid only during this call.
int64_t SmartCareEngine::healthReclaimableBytes(const SystemJunkScanReport& junk,
                                                const std::vector<DevArtifactItem>& devItems) {
  // A place both found, or a file two of them hold names of, counted as
  // removing them together frees it: once.
  std::vector<const SystemJunkItem*> safe;
  for (const SystemJunkItem& item : junk.items) {
    if (item.safetyLevel == JunkSafetyLevel::safe) {
      safe.push_back(&item);
    }
  }
  std::vector<const DevArtifactItem*> artefacts;
  artefacts.reserve(devItems.size());
  for (const DevArtifactItem& item : devItems) {
    artefacts.push_back(&item);
  }
  return SmartCareReport::reclaimableAcrossJunkAndDevCaches(safe, artefacts);
}

SmartCareHealthBreakdown SmartCareEngine::computeHealthBreakdown(const std::optional<VolumeTelemetry>& volume,
                                                                 const SystemJunkScanReport& junk,
                                                                 const std::vector<DevArtifactItem>& devItems,
                                                                 const ProtectionScanReport& protection,
                                                                 const PerformanceAuditReport& performance,
                                                                 const std::vector<OrphanedLeftoverItem>& orphans) {
  // Orphaned leftovers are not part of this figure; they weigh on the score through the hygiene
  // pillar alone.
  const int64_t reclaimable = healthReclaimableBytes(junk, devItems);
  return SmartCareHealthBreakdown(storagePoints(volume, reclaimable), securityPoints(protection.securityScore),
                                  performancePoints(performance), hygienePoints(junk, orphans));
}

}  // namespace sorvik
