#pragma once
// Counts as the interface writes them for reading: the digits grouped by the
// conventions of the interface language, whatever the process's locale
// ("1,275" in English, "1.275" in Turkish and German), chosen as dates choose
// theirs (VornDateText.h): the system's region is kept where it is of the
// same language. Only counts grouped for reading go through here; sizes
// ("1.5 MB", VornByteFormatter), durations and numbers inside sentences are
// written the same in every language. Safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <string>

namespace vorn {

// The system's locale for numbers, as the C library chooses it: LC_ALL,
// else LC_NUMERIC, else LANG; empty when none is set.
std::string systemNumberLocaleTag();

// `count` with its digits grouped for `language` ("12,345" / "12.345"); the
// plain decimal digits should the language's conventions be unreadable.
std::string vornGroupedCount(int64_t count, VornLanguage language);

}  // namespace vorn
