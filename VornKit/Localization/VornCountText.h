#pragma once
// The noun that follows a count in a user-visible text. English takes the
// plural after every count but one ("1 file", "0 files", "2 files");
// Turkish keeps the noun singular after a number ("1 dosya", "2 dosya").
// Every count text of the suite chooses its noun here. Safe from any thread.

#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// `singular` for exactly one, else `plural`: for English sentences built
// beside their Turkish ones.
std::string englishNoun(int64_t count, std::string_view singular, std::string_view plural);

// The noun for `count` in `language`, through vornText: English as above,
// Turkish `tr` whatever the count.
std::string vornCountNoun(int64_t count, std::string_view enSingular, std::string_view enPlural, std::string_view tr,
                          VornLanguage language);

}  // namespace vorn
