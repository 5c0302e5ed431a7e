#pragma once
// Numbers as the interface writes them for reading, by the conventions of
// the interface language whatever the process's locale, chosen as dates
// choose theirs (VornDateText.h): the system's region is kept where it is
// of the same language. Counts have their digits grouped ("1,275" in
// English, "1.275" in Turkish and German); numbers with decimals take the
// language's decimal sign ("2.55" in English, "2,55" in Turkish), so that a
// line never writes the dot in both meanings. Sizes take theirs through
// VornByteFormatter's forms for a language. Safe from any thread.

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

// The decimal sign of `language` ("." or ","; "." should its conventions be
// unreadable).
std::string vornDecimalSign(VornLanguage language);

// `text`, a number written with "." as its decimal sign (number::fixed), with
// the decimal sign of `language` in its place.
std::string vornDecimalText(std::string text, VornLanguage language);

// `value` with exactly `decimals` digits after the decimal sign of `language`
// and no grouping ("2.5" / "2,5").
std::string vornDecimal(double value, int decimals, VornLanguage language);

}  // namespace vorn
