/*
 * Builds each text by joining counts, sizes and paths into an English and a Turkish sentence and
 * letting vornText choose by language. Every function depends on its arguments alone, so the
 * caller has to pass the same counts and byte totals to texts that appear together. The notes on
 * unreadable places and shared files begin with a space and are empty when there is nothing to
 * say, so they can be appended to a message without any test.
 */
#include "SorvikApp/Views/Frame/TrashPresenter.h"

#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/UnicodeText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>

namespace sorvik::trashPresenter {
namespace {

using vorn::VornLanguage;
using vorn::vornText;

// The one way a byte count becomes text here, so the same number reads alike in every button and
// message.
std::string size(int64_t bytes, vorn::VornLanguage language) { return vorn::VornByteFormatter::format(bytes, language); }

}  // namespace

std::string moveTitle(VornLanguage language) {
  return vornText("Move to the Trash?", "Çöp Sepetine Taşınsın mı?", language);
}

// The count and the size are independent inputs: 3 items give "Move 3 Item(s) to Trash (...)",
// with the formatted estimate in the brackets.
std::string moveButton(int64_t itemCount, int64_t estimatedBytes, VornLanguage language) {
  const std::string count = std::to_string(itemCount);
  return vornText("Move " + count + " Item(s) to Trash (" + size(estimatedBytes, language) + ")",
                  count + " Öğeyi Çöpe Taşı (" + size(estimatedBytes, language) + ")", language);
}

// Three outcomes, by how many items are deleted for good. Of 5 items, 0 gives the reversible text
// alone, 2 gives that text plus a warning about the two, and 5 gives only the permanent text. The
// first test also needs a count above zero, so 0 of 0 is not announced as a permanent deletion.
std::string moveMessage(const std::string& requestTitle, size_t itemCount, size_t removedForGood,
                        VornLanguage language) {
  // There is no Trash for a Trash: its items go for good.
  if (removedForGood > 0 && removedForGood >= itemCount) {
    return vornText(requestTitle +
                        " in the Trash of another volume will be deleted permanently: there is no Trash for a Trash, "
                        "and this cannot be undone. Protected system paths are always blocked.",
                    requestTitle +
                        " başka bir birimin Çöp Sepetinde ve kalıcı olarak silinecek: Çöp Sepeti için bir Çöp Sepeti "
                        "yok, bu geri alınamaz. Korumalı sistem yolları her zaman engellenir.",
                    language);
  }
  std::string message = vornText(requestTitle +
                                     " will be moved safely to the Trash (reversible via Restore). Protected system "
                                     "paths are always blocked.",
                                 requestTitle +
                                     " güvenle Çöp Sepetine taşınacak (Geri Yükle ile geri alınabilir). Korumalı "
                                     "sistem yolları her zaman engellenir.",
                                 language);
  // Only a mixed request gets here with a count above zero. The English verb follows the count, "1
  // of them is" but "2 of them are"; the Turkish sentence needs no such change.
  if (removedForGood > 0) {
    const std::string count = std::to_string(removedForGood);
    message += vornText(" " + count + " of them " + (removedForGood == 1 ? "is" : "are") +
                            " in the Trash of another volume and will be deleted permanently: this cannot be undone.",
                        " Bunlardan " + count +
                            " tanesi başka bir birimin Çöp Sepetinde ve kalıcı olarak silinecek: bu geri alınamaz.",
                        language);
  }
  return message;
}

std::string unreadableNote(const std::vector<UnreadablePlace>& unreadable, VornLanguage language) {
  if (unreadable.empty()) {
    return {};
  }
  // At most three paths are spelled out, which bounds the sentence however many places failed.
  // With 5 places, three are named and the text ends "and 2 more"; the count in the sentence is
  // still 5.
  constexpr size_t named = 3;
  std::string places;
  for (size_t index = 0; index < std::min(unreadable.size(), named); ++index) {
    places += (index == 0 ? "" : ", ") + vorn::unicode::displayText(unreadable[index].path);
  }
  const std::string count = std::to_string(unreadable.size());
  // Subtracting the smaller of the two keeps the unsigned result from wrapping: 2 places give 2 -
  // 2 = 0, where 2 - 3 would be a huge number.
  const std::string more = std::to_string(unreadable.size() - std::min(unreadable.size(), named));
  // Exactly three places take the plain ending below, so "and 0 more" is not written.
  if (unreadable.size() > named) {
    return vornText(" The figure leaves out what " + count + " place(s) inside hold, which could not be read: " +
                        places + " and " + more + " more.",
                    " Bu rakam, içerideki okunamayan " + count + " yerin tuttuklarını içermez: " + places + " ve " +
                        more + " yer daha.",
                    language);
  }
  return vornText(" The figure leaves out what " + count + " place(s) inside hold, which could not be read: " +
                      places + ".",
                  " Bu rakam, içerideki okunamayan " + count + " yerin tuttuklarını içermez: " + places + ".",
                  language);
}

// The two parts are independent and may both appear, the files kept elsewhere first. A count of
// zero or less adds nothing.
std::string sharedFilesNote(int64_t filesKeptElsewhere, int64_t filesSharingDataCountedOnce, VornLanguage language) {
  std::string note;
  if (filesKeptElsewhere > 0) {
    const std::string count = std::to_string(filesKeptElsewhere);
    note += vornText(" The figure is less than the items take: " + count +
                         " file(s) inside keep their data under another name or in a copy elsewhere, which stays.",
                     " Bu rakam öğelerin kapladığından az: içerideki " + count +
                         " dosyanın verisi başka bir adda ya da başka yerdeki bir kopyada kalır.",
                     language);
  }
  if (filesSharingDataCountedOnce > 0) {
    const std::string count = std::to_string(filesSharingDataCountedOnce);
    note += vornText(" " + count + " file(s) inside share their data by reference; it is counted once.",
                     " İçerideki " + count + " dosya verisini başvuruyla paylaşıyor; bir kez sayılır.", language);
  }
  return note;
}

std::string deleteForGoodTitle(VornLanguage language) {
  return vornText("Delete Permanently?", "Kalıcı Olarak Silinsin mi?", language);
}

// Worded like moveButton() with the same inputs, so a dialog can swap one for the other without
// other figures.
std::string deleteForGoodButton(int64_t itemCount, int64_t estimatedBytes, VornLanguage language) {
  const std::string count = std::to_string(itemCount);
  return vornText("Delete " + count + " Item(s) Permanently (" + size(estimatedBytes, language) + ")",
                  count + " Öğeyi Kalıcı Olarak Sil (" + size(estimatedBytes, language) + ")", language);
}

std::string cancelButton(VornLanguage language) { return vornText("Cancel", "İptal", language); }

// Zero is tested first, so an empty list reads as a move, not as a permanent deletion. After the
// two whole-list cases only a mixture is left: 10 items with 4 for good give "10 item(s) to
// remove, 4 of them permanently:".
std::string itemListCaption(size_t itemCount, size_t removedForGood, VornLanguage language) {
  const std::string count = std::to_string(itemCount);
  if (removedForGood == 0) {
    return vornText(count + " item(s) to move to the Trash:", "Çöp Sepetine taşınacak " + count + " öğe:", language);
  }
  if (removedForGood >= itemCount) {
    return vornText(count + " item(s) to delete permanently:", "Kalıcı olarak silinecek " + count + " öğe:",
                    language);
  }
  const std::string forGood = std::to_string(removedForGood);
  return vornText(count + " item(s) to remove, " + forGood + " of them permanently:",
                  "Kaldırılacak " + count + " öğe, " + forGood + " tanesi kalıcı olarak:", language);
}

// The path goes in as its raw bytes; TrashConfirmationItems::data() converts the finished row for
// display. The mark is appended after the path, so an unmarked row is the path alone.
std::string itemListRow(std::string_view path, bool removedForGood, VornLanguage language) {
  std::string row(path);
  if (removedForGood) {
    row += vornText(" — deleted permanently", " — kalıcı olarak silinir", language);
  }
  return row;
}

std::string itemListName(VornLanguage language) {
  return vornText("Items to remove", "Kaldırılacak öğeler", language);
}

std::string emptyTitle(VornLanguage language) {
  return vornText("Permanently Empty the Trash?", "Çöp Sepeti Kalıcı Olarak Boşaltılsın mı?", language);
}

std::string emptyButton(int64_t trashBinBytes, VornLanguage language) {
  // Zero or a negative total drops the brackets, so the button does not claim a size of nothing.
  if (trashBinBytes < 1) {
    return vornText("Empty Trash Permanently", "Çöpü Kalıcı Olarak Boşalt", language);
  }
  return vornText("Empty Trash Permanently (" + size(trashBinBytes, language) + ")",
                  "Çöpü Kalıcı Olarak Boşalt (" + size(trashBinBytes, language) + ")", language);
}

// Only the first unreadable place is named, together with its reason, unlike unreadableNote(),
// which names up to three and gives no reasons. Three places therefore read as the first one "and
// 2 more place(s)".
std::string emptyMessage(VornLanguage language, const std::vector<UnreadablePlace>& unreadableTrash) {
  std::string message = vornText(
      "All items currently inside ~/.local/share/Trash will be permanently deleted and cannot be restored with "
      "Undo (Ctrl+Z).",
      "~/.local/share/Trash içindeki tüm öğeler kalıcı olarak silinecek ve Geri Al (Ctrl+Z) ile kurtarılamayacak.",
      language);
  if (!unreadableTrash.empty()) {
    const UnreadablePlace& first = unreadableTrash.front();
    const std::string place =
        vorn::unicode::displayText(first.path) + " (" + vorn::unicode::displayText(first.reason) + ")";
    // Inside the non-empty branch, so the unsigned subtraction cannot wrap. For a single place it
    // yields "0", which is left out because `several` is false.
    const std::string more = std::to_string(unreadableTrash.size() - 1);
    const bool several = unreadableTrash.size() > 1;
    message += vornText(" The Trash could not be read: " + place + (several ? " and " + more + " more place(s)" : "") +
                            ". What it holds is not deleted until it can be read, and the size leaves it out.",
                        " Çöp Sepeti okunamadı: " + place + (several ? " ve " + more + " yer daha" : "") +
                            ". İçindekiler okunabilene dek silinmez ve boyuta dahil değildir.",
                        language);
  }
  return message;
}

std::string bannerTitle(const std::string& appName, VornLanguage language) {
  return vornText("App Trash Guard: '" + appName + "' was moved to Trash",
                  "Uygulama Çöp Koruması: '" + appName + "' Çöp Sepetine taşındı", language);
}

// The leftovers lie in the user's own folders (~/.config, ~/.local/share,
// ~/.cache), not in a ~/Library.
std::string bannerDetail(int64_t leftoverCount, int64_t totalBytes, VornLanguage language) {
  // Turkish puts the size before the count, so each language has its own whole sentence and not a
  // shared pattern with words swapped in.
  const std::string count = std::to_string(leftoverCount);
  return vornText("Found " + count + " leftover item(s) in your home folder occupying " + size(totalBytes, language) + ".",
                  "Ana klasörünüzde " + size(totalBytes, language) + " yer kaplayan " + count + " artık öğe tespit edildi.",
                  language);
}

// Has no form without a size, unlike emptyButton(): a total of zero is formatted and shown too.
std::string bannerCleanButton(int64_t totalBytes, VornLanguage language) {
  return vornText("Clean Leftovers (" + size(totalBytes, language) + ")", "Artıkları Temizle (" + size(totalBytes, language) + ")",
                  language);
}

std::string bannerDismissName(VornLanguage language) { return vornText("Dismiss", "Kapat", language); }

}  // namespace sorvik::trashPresenter
