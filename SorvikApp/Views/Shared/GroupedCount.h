#pragma once
// A count with its digits grouped in threes the way the interface language
// writes them ("12,345" in English, "12.345" in Turkish), never by the
// process locale: the one grouping of the disk map's and the duplicate
// views' counts. Stateless; any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <string>

namespace sorvik {

std::string groupedCount(int64_t count, vorn::VornLanguage language);

}  // namespace sorvik
