/*
 * Holds the fixed texts, symbols and colours of the safety levels and junk categories in constant
 * tables, and reads and writes both enums as JSON. Going from an enum value to its label is a
 * plain index into a table, so the rows must stand in the order of the enum values. Going from raw
 * text to a value is a search through the same table. The JSON readers use that search and throw
 * on text it does not find, and the writers store the raw text, so what is written can be read
 * back in either interface language.
 */
#include "SorvikCore/SystemJunk/JunkSafetyLevel.h"
#include "SorvikCore/SystemJunk/SystemJunkCategory.h"

#include "VornKit/Localization/VornText.h"

#include <nlohmann/json.hpp>

namespace sorvik {
namespace {

// The safety levels' colours first, then the categories' in category order.
constexpr std::array<uint32_t, 13> accentTable{
    0x47E6C1, 0xFBBF24, 0xFB7185,  // safe, review, caution
    0x47E6C1, 0x38BDF8, 0x818CF8, 0xF59E0B, 0xEC4899, 0xA78BFA, 0x60A5FA, 0xFB7185, 0xFBBF24, 0x2DD4BF,
};

// raw is the stored form and the key of the search; the two wordings are for display only and can
// change without touching saved data.
struct LevelRow {
  JunkSafetyLevel level;
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
};

// A new level needs a row here at the position of its enum value, an entry in allJunkSafetyLevels
// and a colour among the first entries of accentTable.
constexpr std::array<LevelRow, 3> levelTable{{
    {JunkSafetyLevel::safe, "safe", "Safe", "Güvenli"},
    {JunkSafetyLevel::review, "review", "Review", "İncele"},
    {JunkSafetyLevel::caution, "caution", "Caution", "Dikkat"},
}};

// raw is also the first part of SystemJunkItem's id, so changing it changes the ids of that
// category's items as well as the JSON.
struct CategoryRow {
  SystemJunkCategory category;
  std::string_view raw;
  std::string_view english;
  std::string_view turkish;
  std::string_view symbol;
  std::string_view englishSubtitle;
  std::string_view turkishSubtitle;
};

// The installer, Trash and cloud texts say what this system finds and does:
// Debian and RPM packages and AppImages beside disk images, the desktop's
// Trash, and no eviction of cloud copies.
constexpr std::array<CategoryRow, 10> categoryTable{{
    {SystemJunkCategory::userCaches, "userCaches", "User App Caches", "Uygulama Önbellekleri", "internaldrive.fill",
     "Temporary app caches safely rebuilt on launch",
     "Uygulamalar açıldığında güvenle yeniden oluşan geçici veriler"},
    {SystemJunkCategory::browserCaches, "browserCaches", "Browser & Electron Caches", "Tarayıcı & Electron Önbelleği",
     "globe", "GPU shader, code, and HTTP caches across browsers & Electron apps",
     "Tarayıcı ve Electron uygulamalarındaki GPU, kod ve HTTP önbellekleri"},
    {SystemJunkCategory::systemAndAppLogs, "systemAndAppLogs", "App & Crash Logs", "Uygulama & Çökme Logları",
     "doc.text.magnifyingglass", "Diagnostic crash reports and historical application logs",
     "Eski çökme raporları ve uygulama günlük kayıtları"},
    {SystemJunkCategory::brokenPreferences, "brokenPreferences", "Broken Preferences", "Bozuk Tercih Dosyaları",
     "wrench.and.screwdriver.fill", "Corrupted or unreadable .plist preference files",
     "Bozulmuş veya okunamayan .plist ayar dosyaları"},
    {SystemJunkCategory::mailAndChatAttachments, "mailAndChatAttachments", "Mail & Chat Downloads",
     "Mail & Mesaj İndirmeleri", "paperclip.circle.fill", "Cached email attachments and downloaded chat media",
     "Önbelleklenmiş e-posta ekleri ve mesaj medyaları"},
    {SystemJunkCategory::installersAndArchives, "installersAndArchives", "Old Installers (.deb/.rpm)",
     "Eski Kurucular (.deb/.rpm)", "opticaldisc.fill",
     "Leftover .deb, .rpm, .AppImage, and .iso installers in Downloads & Desktop",
     "İndirilenler ve Masaüstü'nde kalan kurulum dosyaları"},
    {SystemJunkCategory::iosBackups, "iosBackups", "iOS / iPadOS Backups", "iOS / iPadOS Yedekleri",
     "iphone.and.arrow.forward", "Old local iPhone/iPad backups taking gigabytes of SSD space",
     "SSD'de gigabaytlar kaplayan eski yerel iPhone/iPad yedekleri"},
    {SystemJunkCategory::trashBins, "trashBins", "Trash Bins", "Çöp Sepeti", "trash.fill",
     "Items waiting in the Trash to be permanently cleared",
     "Çöp Sepeti'nde kalıcı olarak temizlenmeyi bekleyen öğeler"},
    {SystemJunkCategory::aiAndMLCaches, "aiAndMLCaches", "AI & LLM Model Caches", "AI & LLM Model Önbelleği",
     "cpu.fill", "Ollama, HuggingFace, LM Studio, PyTorch & Whisper model caches",
     "Ollama, HuggingFace, LM Studio, PyTorch ve Whisper model önbellekleri"},
    {SystemJunkCategory::cloudLocalCaches, "cloudLocalCaches", "Cloud Local Copies", "Bulut Yerel Kopyalar",
     "icloud.and.arrow.down.fill", "Local copies of cloud files; evicting them is not supported on this system",
     "Bulut dosyalarının yerel kopyaları; bu sistemde yerel kopya kaldırma desteklenmez"},
}};

// Nothing checks the index, so the level must be a declared one; a number cast to the enum from
// elsewhere could read past the table.
const LevelRow& row(JunkSafetyLevel level) { return levelTable[static_cast<size_t>(level)]; }
const CategoryRow& row(SystemJunkCategory category) { return categoryTable[static_cast<size_t>(category)]; }

// Used for error messages: compact, on one line, with non-ASCII text kept. The replace handler
// puts a substitute character for invalid UTF-8, where the default would throw and hide the
// decoding error being reported.
std::string jsonText(const nlohmann::json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

const std::array<JunkSafetyLevel, 3>& allJunkSafetyLevels() {
  // Static, so the reference handed out stays valid after the call.
  static constexpr std::array<JunkSafetyLevel, 3> levels{JunkSafetyLevel::safe, JunkSafetyLevel::review,
                                                         JunkSafetyLevel::caution};
  return levels;
}

std::string_view rawValue(JunkSafetyLevel level) { return row(level).raw; }

// The match is exact and minds case: "safe" gives the level, while the display text "Safe" gives
// nothing, as does an empty text.
std::optional<JunkSafetyLevel> junkSafetyLevelFromRawValue(std::string_view raw) {
  for (const LevelRow& candidate : levelTable) {
    if (candidate.raw == raw) {
      return candidate.level;
    }
  }
  return std::nullopt;
}

std::string displayName(JunkSafetyLevel level, vorn::VornLanguage language) {
  return vorn::vornText(row(level).english, row(level).turkish, language);
}

// The levels' colours open the table, so the enum value is the index without an offset: caution,
// at 2, gives 0xFB7185.
uint32_t accentHex(JunkSafetyLevel level) { return accentTable[static_cast<size_t>(level)]; }

const std::array<SystemJunkCategory, 10>& allSystemJunkCategories() {
  // Filled from categoryTable on the first call and kept, so the list follows the table's order by
  // itself; initialisation of a local static is safe when threads make that first call together.
  static const std::array<SystemJunkCategory, 10> categories = [] {
    std::array<SystemJunkCategory, 10> all{};
    for (size_t index = 0; index < all.size(); ++index) {
      all[index] = categoryTable[index].category;
    }
    return all;
  }();
  return categories;
}

std::string_view rawValue(SystemJunkCategory category) { return row(category).raw; }

// Searches the raw column only, so neither a title nor a subtitle is accepted, and an unknown text
// gives nothing rather than a default category.
std::optional<SystemJunkCategory> systemJunkCategoryFromRawValue(std::string_view raw) {
  for (const CategoryRow& candidate : categoryTable) {
    if (candidate.raw == raw) {
      return candidate.category;
    }
  }
  return std::nullopt;
}

std::string displayName(SystemJunkCategory category, vorn::VornLanguage language) {
  return vorn::vornText(row(category).english, row(category).turkish, language);
}

// Passes both wordings along with the language, as displayName does, so a caller can ask for a
// language without changing any shared setting.
std::string subtitle(SystemJunkCategory category, vorn::VornLanguage language) {
  return vorn::vornText(row(category).englishSubtitle, row(category).turkishSubtitle, language);
}

// The view points at a literal in the constant table, so it stays valid for the whole run.
std::string_view symbolName(SystemJunkCategory category) { return row(category).symbol; }

uint32_t accentHex(SystemJunkCategory category) {
  // Skips the levels' colours: trashBins, at 7, reads entry 3 + 7 = 10, which is 0xFB7185. A
  // colour for a fourth level has to go in before the categories' first, or each category would
  // take its neighbour's.
  return accentTable[levelTable.size() + static_cast<size_t>(category)];
}

}  // namespace sorvik

sorvik::JunkSafetyLevel nlohmann::adl_serializer<sorvik::JunkSafetyLevel>::from_json(const nlohmann::json& json) {
  // Tested first because get_ref throws the library's own type error on anything but a string;
  // this way a number, null or object ends in the same decoding error as an unknown text.
  if (json.is_string()) {
    if (auto level = sorvik::junkSafetyLevelFromRawValue(json.get_ref<const std::string&>())) {
      return *level;
    }
  }
  // The offending value is quoted as JSON, so a text shows its quotation marks and the text "2"
  // can be told from the number 2.
  throw sorvik::SystemJunkDecodingError("not a junk safety level: " + sorvik::jsonText(json));
}

void nlohmann::adl_serializer<sorvik::JunkSafetyLevel>::to_json(nlohmann::json& json, sorvik::JunkSafetyLevel level) {
  json = std::string(sorvik::rawValue(level));
}

// Goes by the same rules as the level's reader: a category this table does not know fails the
// decoding instead of being dropped or replaced.
sorvik::SystemJunkCategory nlohmann::adl_serializer<sorvik::SystemJunkCategory>::from_json(
    const nlohmann::json& json) {
  if (json.is_string()) {
    if (auto category = sorvik::systemJunkCategoryFromRawValue(json.get_ref<const std::string&>())) {
      return *category;
    }
  }
  throw sorvik::SystemJunkDecodingError("not a system junk category: " + sorvik::jsonText(json));
}

// Writes the name, not the enum's number, so stored data does not depend on the order of the
// categories.
void nlohmann::adl_serializer<sorvik::SystemJunkCategory>::to_json(nlohmann::json& json,
                                                                   sorvik::SystemJunkCategory category) {
  json = std::string(sorvik::rawValue(category));
}
