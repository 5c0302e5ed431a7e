#pragma once
// The disk map's small texts built around numbers: counts grouped by
// thousands in the interface language's way (vornGroupedCount), and the unit
// words joined to them with one space. Stateless; any thread.

#include "SorvikApp/ViewModels/WorkspaceModes.h"
#include "SorvikCore/Models/DiskNode.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvik::DiskMapTexts {

// "<grouped count> files" / "<grouped count> dosya".
std::string fileCount(int64_t count, vorn::VornLanguage language);
// "<grouped count> entries" / "<grouped count> öğe".
std::string entryCount(int64_t count, vorn::VornLanguage language);
// The name of a way the map is drawn, on its switch: "Sunburst" / "Halkalar"
// (rings), "Treemap" / "Kareler" (tiles).
std::string styleName(DiskMapVisualStyle style, vorn::VornLanguage language);
// What a map of `folder` shows first, for a screen reader: "Largest items:
// <name>, <size>; ..." of its first `count` children (the folder's order is
// largest first); empty for a folder without children.
std::string largestItems(const DiskNode& folder, vorn::VornLanguage language, size_t count = 5);

}  // namespace sorvik::DiskMapTexts
