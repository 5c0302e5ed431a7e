/*
 * Turns a row's plain values (hash, depth, counts, language) into what the tree draws: colours,
 * insets and finished strings. A group's colour runs from hash bytes to palette index to palette
 * entry, so equal hashes match in every row without a stored mapping. The text functions share one
 * path: group the digits for the language, choose the wording, convert to QString. Nothing is kept
 * between calls except the constant palette.
 */
#include "SorvikApp/Views/Duplicates/DuplicateTreePresenter.h"

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornCountText.h"
#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"

#include <algorithm>

namespace sorvik::DuplicateTreePresenter {
namespace {

using shellWidgets::localized;
using shellWidgets::qs;

}  // namespace

const std::array<vorn::VornColor, 8>& hashPalette() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The order matters: moving an entry recolours the groups that map to it.
  static const std::array<vorn::VornColor, 8> palette{
      vorn::vornColor(0x47E6C1), vorn::vornColor(0x38BDF8), vorn::vornColor(0xFBBF24), vorn::vornColor(0xF472B6),
      vorn::vornColor(0xA78BFA), vorn::vornColor(0xFB923C), vorn::vornColor(0xA3E635), vorn::vornColor(0x60A5FA),
  };
  return palette;
}

size_t hashPaletteIndex(std::string_view hash) {
  // Unsigned arithmetic wraps by definition; with at most 8 bytes the value
  // stays far below 2^63, so it equals the signed sum the colours are
  // defined by.
  uint64_t h = 0;
  // substr stops at the end of a shorter hash, and an empty one leaves h at 0.
  for (const char byte : hash.substr(0, 8)) {
    // The cast keeps each byte in 0 to 255 even where char is signed, which the bound above relies
    // on. For "abc", h goes 97, 3105, 96354, and 96354 % 8 = 2.
    h = h * 31 + static_cast<unsigned char>(byte);
  }
  // The remainder follows the palette's size, so colorForHash can index without a bounds check.
  return static_cast<size_t>(h % hashPalette().size());
}

vorn::VornColor colorForHash(std::string_view hash) { return hashPalette()[hashPaletteIndex(hash)]; }

QString hashBadge(std::string_view hash, int64_t groupCopyCount) {
  // The count is written without digit grouping, so 1234 copies read "1234×".
  return QStringLiteral("#") + qs(hash.substr(0, 6)) + QStringLiteral(" • ") + QString::number(groupCopyCount) +
         QStringLiteral("×");
}

double leadingInset(int64_t depth, RowPart part) {
  // Clamping stops deep folders from pushing names off the row: depth 12 indents like depth 10,
  // 180, so its file row starts at 194.
  const double indent = static_cast<double>(std::clamp<int64_t>(depth, 0, 10)) * 18;
  switch (part) {
    case RowPart::folderRow:
      return indent + 6;
    case RowPart::fileRow:
      return indent + 14;
    case RowPart::copyList:
      return indent + 42;
  }
  // Reached only by a value outside the enumerators.
  return indent;
}

QString rowCountText(int64_t count, vorn::VornLanguage language) {
  return qs(vorn::vornGroupedCount(count, language) + " " +
            vorn::vornCountNoun(count, "row", "rows", "satır", language));
}

QString duplicateCountText(int64_t count, vorn::VornLanguage language) {
  return qs(vorn::vornGroupedCount(count, language) + " " +
            vorn::vornCountNoun(count, "dup", "dups", "kopya", language));
}

QString otherCopiesText(int64_t count, vorn::VornLanguage language) {
  const std::string n = vorn::vornGroupedCount(count, language);
  // Only the English noun varies with the count; the Turkish wording stays the same.
  return qs(vorn::vornText(n + " other " + vorn::englishNoun(count, "copy", "copies"), n + " diğer kopya", language));
}

QString overSelectionWarning(int64_t groupCount, vorn::VornLanguage language) {
  const std::string n = vorn::vornGroupedCount(groupCount, language);
  return qs(vorn::vornText(
      "Warning: All copies of " + n + " duplicate group(s) are selected. Keep at least 1 original to avoid data loss.",
      "Uyarı: " + n + " kopya grubunun TÜM kopyaları seçili. Veri kaybını önlemek için en az 1 orijinal koruyun.",
      language));
}

Texts texts(vorn::VornLanguage language) {
  // Filled by position: every field is a QString, so a swapped pair still compiles and mislabels
  // two controls. Keep this order equal to the struct's.
  return Texts{
      localized("Filter folders, filenames, or SHA-256…", "Klasör, dosya adı veya SHA-256 ara…", language),
      localized("Expand All", "Tümünü Aç", language),
      localized("Collapse", "Daralt", language),
      localized("Clear Selection", "Seçimi Temizle", language),
      localized("Keep 1 Original Each", "Her Gruptan 1 Orijinal Koru", language),
      localized("Select Copies", "Kopyaları Seç", language),
      localized("Keep Master", "Orijinal Koru", language),
      localized("Quick Look (Space)", "Hızlı Önizleme (Space)", language),
      localized("Show in File Manager", "Dosya Yöneticisinde Göster", language),
      localized("Show", "Göster", language),
      localized("No duplicate files match your filter.", "Filtrenizle eşleşen kopya dosya yok.", language),
      localized("Clear Filter", "Filtreyi Temizle", language),
      localized("Filter", "Filtre", language),
      localized("Select this copy", "Bu kopyayı seç", language),
      localized("Duplicate folder tree", "Kopya klasör ağacı", language),
  };
}

}  // namespace sorvik::DuplicateTreePresenter
