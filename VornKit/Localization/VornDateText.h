#pragma once
// Dates as the interface writes them: in the interface language, whatever
// the process's locale. The language gives the month names and the order;
// the system's region is kept where it is of the same language, so that an
// English interface under en_GB writes "16 Dec 2026" and one under en_US
// "Dec 16, 2026", while a Turkish interface writes "16 Ara 2026" under any
// system locale. Local time. Safe from any thread.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Utilities/Date.h"

#include <string>
#include <string_view>

namespace vorn {

// The locale tag whose conventions write dates (and grouped counts,
// VornNumberText.h) for `language` when the system's locale for them is
// `systemTag` ("en_GB.UTF-8", "C", or empty):
// the system's language and region when its language is `language`'s and
// `language` names no region or script of its own (pt-BR, zh-Hant do);
// else `language`'s own tag.
std::string dateLocaleTag(VornLanguage language, std::string_view systemTag);

// The system's locale for dates, as the C library chooses it: LC_ALL, else
// LC_TIME, else LANG; empty when none is set.
std::string systemDateLocaleTag();

// The date in the abbreviated style and the time in the short style, as
// one text ("Dec 16, 2026, 5:47 AM"; Turkish "16 Ara 2026 05:47").
std::string vornDateTimeText(Date date, VornLanguage language);

}  // namespace vorn
