#pragma once
// The disk map's small texts built around numbers: counts grouped by
// thousands in the interface language's way (vornGroupedCount), and the unit
// words joined to them with one space. Stateless; any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <string>

namespace sorvik::DiskMapTexts {

// "<grouped count> files" / "<grouped count> dosya".
std::string fileCount(int64_t count, vorn::VornLanguage language);
// "<count> entries" / "<count> öğe", the count without grouping.
std::string entryCount(int64_t count, vorn::VornLanguage language);

}  // namespace sorvik::DiskMapTexts
