/*
 * Derives totals, percentages and short texts from the summary's stored counts and byte figures,
 * anew on each call. The allocated and used totals are the base: virtualUsedPercent, the effective
 * figures, virtualSpaceUsageText and compactVirtualUsedToken build on them, so a change in what
 * they count shows in all of these.
 */
#include "VornKit/System/VornVirtualMemorySummary.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/NumberText.h"
#include "VornKit/Utilities/SaturatingArithmetic.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>

namespace vorn {
namespace {

// part / whole × 100 within 0 to 100; 0 when the whole is below 1.
double percent(int64_t part, int64_t whole) {
  if (whole < 1) {
    return 0;
  }
  // 3 of 4 gives 75; 5 of 4 is held at 100 and a negative part at 0.
  return std::clamp(static_cast<double>(part) / static_cast<double>(whole) * 100.0, 0.0, 100.0);
}

}  // namespace

bool VornVirtualMemorySummary::isTindleVirtualExpansionActive() const {
  return activeDiskPoolCount >= 1 || mountedSparseDiskCount >= 1 || mountedRAMDiskCount > 0;
}

// Swap counts here only once some is in use, whereas isSwapActive is also true for swap that is
// merely set up.
bool VornVirtualMemorySummary::isAnyVirtualMemoryActive() const {
  return activeDiskPoolCount >= 1 || mountedSparseDiskCount >= 1 || mountedRAMDiskCount >= 1 || swapUsedBytes > 0;
}

bool VornVirtualMemorySummary::isSwapActive() const { return swapUsedBytes >= 1 || swapTotalBytes > 0; }

double VornVirtualMemorySummary::physicalUsedPercent() const { return percent(physicalUsedBytes, physicalTotalBytes); }

double VornVirtualMemorySummary::swapUsedPercent() const { return percent(swapUsedBytes, swapTotalBytes); }

int64_t VornVirtualMemorySummary::totalTindleVirtualCapacityBytes() const {
  return SaturatingTotal{diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes}.value();
}

// The larger of swap total and swap use is taken, so used swap never exceeds its allocated share:
// a total of 0 with 2 GB used counts as 2 GB.
int64_t VornVirtualMemorySummary::totalVirtualAllocatedBytes() const {
  return SaturatingTotal{diskPoolVirtualBytes, sparseDiskVirtualBytes, ramDiskTotalBytes,
                         std::max(swapTotalBytes, swapUsedBytes)}
      .value();
}

// A RAM disk counts at full size both here and in the allocated total. A 100 GB pool holding 30, a
// 4 GB RAM disk and 2 of 8 GB swap give 36 of 112 GB, about 32 %.
int64_t VornVirtualMemorySummary::totalVirtualUsedBytes() const {
  return SaturatingTotal{swapUsedBytes, diskPoolActualDiskBytes, sparseDiskActualBytes, ramDiskTotalBytes}.value();
}

double VornVirtualMemorySummary::virtualUsedPercent() const {
  return percent(totalVirtualUsedBytes(), totalVirtualAllocatedBytes());
}

int64_t VornVirtualMemorySummary::totalEffectiveMemoryCapacityBytes() const {
  return SaturatingTotal{physicalTotalBytes, totalVirtualAllocatedBytes()}.value();
}

int64_t VornVirtualMemorySummary::totalEffectiveUsedBytes() const {
  return SaturatingTotal{totalVirtualUsedBytes(), physicalUsedBytes}.value();
}

std::string VornVirtualMemorySummary::virtualSpaceUsageText() const {
  const int64_t allocated = totalVirtualAllocatedBytes();
  if (allocated < 1) {
    return "0 B";
  }
  return VornByteFormatter::format(totalVirtualUsedBytes()) + " / " + VornByteFormatter::format(allocated);
}

// The counts decide which parts appear, the byte figures only what they say; with nothing to show
// the text is empty.
std::string VornVirtualMemorySummary::compactBadgeText(VornLanguage language) const {
  // Swap and RAMDisk read the same in Turkish, as on the memory card.
  std::vector<std::string> parts;
  if (activeDiskPoolCount >= 1) {
    parts.push_back(vornText("Pool ", "Havuz ", language) + VornByteFormatter::format(diskPoolVirtualBytes, language));
  }
  if (mountedSparseDiskCount >= 1) {
    parts.push_back(vornText("vDisk ", "Sanal Disk ", language) + VornByteFormatter::format(sparseDiskVirtualBytes, language));
  }
  if (mountedRAMDiskCount >= 1) {
    parts.push_back("RAMDisk " + VornByteFormatter::format(ramDiskTotalBytes, language));
  }
  // Taken before swap adds its own part: idle swap is mentioned only when no pool or disk is.
  const bool expansions = !parts.empty();
  if (swapUsedBytes >= 1) {
    parts.push_back("Swap " + VornByteFormatter::format(swapUsedBytes, language));
  } else if (swapTotalBytes >= 1 && !expansions) {
    parts.push_back("Swap 0 B / " + VornByteFormatter::format(swapTotalBytes, language));
  }
  std::string text;
  for (const auto& part : parts) {
    text += (text.empty() ? "" : " + ") + part;
  }
  return text;
}

std::string VornVirtualMemorySummary::compactVirtualUsedToken() const {
  const int64_t used = totalVirtualUsedBytes();
  if (used >= 1) {
    // Units are decimal: 250e9 bytes give "250G", 1.5e9 give "1.5G" and 300e6 give "300M".
    const double gigabytes = static_cast<double>(used) / 1e9;
    if (gigabytes >= 100) {
      return number::fixed(gigabytes, 0) + "G";
    }
    if (gigabytes >= 1) {
      return number::fixed(gigabytes, 1) + "G";
    }
    return number::fixed(static_cast<double>(used) / 1e6, 0) + "M";
  }
  // With nothing in use the token shows the allocated size instead, so 64e9 bytes allocated read
  // "64G", just as 64e9 bytes used would below 100 GB but with a decimal.
  const int64_t allocated = totalVirtualAllocatedBytes();
  if (allocated < 1) {
    return "0G";
  }
  const double gigabytes = static_cast<double>(allocated) / 1e9;
  return number::fixed(gigabytes, gigabytes < 10 ? 1 : 0) + "G";
}

}  // namespace vorn
