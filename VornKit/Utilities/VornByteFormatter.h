#pragma once
// Short display texts for byte counts, durations, rates and savings, and the
// kit's CSV field quoting. Decimal units (powers of 1000) throughout; numbers
// never follow the process locale. A size shown in a text of the interface
// takes the form for its language (the language's decimal sign: "2,55 GB" in
// Turkish); the plain forms, with ".", are for files, logs and the texts of
// one language only. Stateless; safe from any thread.

#include "VornKit/Localization/VornBilingualText.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::VornByteFormatter {

// "999 B", "1.5 KB", "1000.0 KB" (the unit is chosen before rounding),
// "2.50 GB", "1.00 TB". Negative counts show as "0 B".
std::string format(int64_t bytes);
// The same with the decimal sign of `language` ("2,50 GB" in Turkish).
std::string format(int64_t bytes, VornLanguage language);
// The size for an English and a Turkish text built side by side.
VornBilingualText formatBilingual(int64_t bytes);

// "00:07", "59:59", "1:00:00", "27:03:09" from seconds rounded half away
// from zero; negative times show as "00:00". Infinite or not-a-number input
// shows as "--:--".
std::string formatDuration(double seconds);

// "512 B/s", "1.5 KB/s", "2.3 MB/s", "2500.00 GB/s"; negative or
// not-a-number rates show as "0 B/s", an infinite rate as "inf GB/s".
std::string formatRate(double bytesPerSecond);
std::string formatRate(double bytesPerSecond, VornLanguage language);

// (original − optimized) / original × 100; 0 when original is below 1.
double savingsPercent(int64_t original, int64_t optimized);

// One quoted CSV field; a leading "=", "+", "-", "@", tab or carriage return
// gets an apostrophe in front so that a spreadsheet never runs it as a formula.
std::string csvSafeField(std::string_view text);

}  // namespace vorn::VornByteFormatter
