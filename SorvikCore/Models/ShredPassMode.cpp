/*
 * Maps each overwrite mode to its stored name, its number of passes, the byte a pass writes and a
 * label in the given language. A stored name is turned back into a mode by searching the same
 * names that are written out, so the two directions cannot drift apart. Passes are counted from 0,
 * so a mode of three passes takes the indexes 0 to 2.
 */
#include "SorvikCore/Models/ShredPassMode.h"

#include "VornKit/Localization/VornText.h"

namespace sorvik {

std::string_view rawValue(ShredPassMode mode) {
  switch (mode) {
    case ShredPassMode::singleZero: return "singleZero";
    case ShredPassMode::dod3Pass: return "dod3Pass";
    case ShredPassMode::gutmann7Pass: return "gutmann7Pass";
  }
  return {};
}

// A mode left out of allShredPassModes would not be found here, even with a name in rawValue.
std::optional<ShredPassMode> shredPassModeFromRawValue(std::string_view raw) {
  for (const ShredPassMode mode : allShredPassModes) {
    if (rawValue(mode) == raw) {
      return mode;
    }
  }
  return std::nullopt;
}

int passCount(ShredPassMode mode) {
  switch (mode) {
    case ShredPassMode::singleZero: return 1;
    case ShredPassMode::dod3Pass: return 3;
    case ShredPassMode::gutmann7Pass: return 7;
  }
  return 1;
}

std::optional<uint8_t> passPattern(ShredPassMode mode, int pass) {
  switch (mode) {
    case ShredPassMode::singleZero:
      return uint8_t{0x00};
    case ShredPassMode::dod3Pass:
      if (pass >= 2) {
        return std::nullopt;
      }
      return pass == 0 ? uint8_t{0x00} : uint8_t{0xFF};
    // Passes 0 and 1 write 0x55 and 0xAA, which are bitwise complements; passes 2 to 6 have no
    // fixed byte.
    case ShredPassMode::gutmann7Pass:
      if (pass >= 2) {
        return std::nullopt;
      }
      return pass == 0 ? uint8_t{0x55} : uint8_t{0xAA};
  }
  return uint8_t{0x00};
}

std::string displayName(ShredPassMode mode, vorn::VornLanguage language) {
  switch (mode) {
    case ShredPassMode::singleZero:
      return vorn::vornText("1-Pass Zero Fill (Fast)", "1 Geçiş Sıfırlama (Hızlı)", language);
    case ShredPassMode::dod3Pass:
      return vorn::vornText("3-Pass DoD 5220.22-M", "3 Geçiş DoD 5220.22-M", language);
    case ShredPassMode::gutmann7Pass:
      return vorn::vornText("7-Pass Cryptographic Random", "7 Geçiş Kriptografik Rastgele", language);
  }
  return {};
}

}  // namespace sorvik
