#pragma once
// The texts of the window's two Trash confirmations and of the App Trash
// Guard banner, in English and Turkish, sizes through the byte formatter and
// counts as plain integers. Where the original wording names a facility of
// another system, the texts say what happens here: the freedesktop Trash of
// the desktop, the application's own guard of protected system paths, the
// Ctrl+Z of the Edit menu. Stateless; safe from any thread.

#include "SorvikCore/Models/UnreadablePlace.h"
#include "VornKit/Localization/VornLanguage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::trashPresenter {

// Move to Trash, for a pending request.
std::string moveTitle(vorn::VornLanguage language);
std::string moveButton(int64_t itemCount, int64_t estimatedBytes, vorn::VornLanguage language);
// With `removedForGood` of the `itemCount` items in another volume's Trash,
// it says that those are deleted for good and cannot be restored.
std::string moveMessage(const std::string& requestTitle, size_t itemCount, size_t removedForGood,
                        vorn::VornLanguage language);
// What the message adds when places inside the items could not be read:
// the figure leaves out what they hold (it goes with the items all the
// same), and the first three of them are named; empty when there are none.
std::string unreadableNote(const std::vector<UnreadablePlace>& unreadable, vorn::VornLanguage language);
// What the message adds where the figure departs from what the items take
// (the size a map's row shows of them): files whose data stays with a name
// or copy elsewhere, and files sharing data by reference with another of
// the items, counted once; empty when neither.
std::string sharedFilesNote(int64_t filesKeptElsewhere, int64_t filesSharingDataCountedOnce,
                            vorn::VornLanguage language);
// A request whose every item lies in another volume's Trash deletes them
// all for good: its dialog's title and button say so.
std::string deleteForGoodTitle(vorn::VornLanguage language);
std::string deleteForGoodButton(int64_t itemCount, int64_t estimatedBytes, vorn::VornLanguage language);
std::string cancelButton(vorn::VornLanguage language);
// The list under the message names every item the request moves or
// deletes, whatever the panel ticked (a file's other names, a whole
// category, the application with its leftovers): its caption counts them
// as the button does. "<n> item(s) to move to the Trash:", "<n> item(s) to
// delete permanently:", or, with some in another volume's Trash, "<n>
// item(s) to remove, <k> of them permanently:".
std::string itemListCaption(size_t itemCount, size_t removedForGood, vorn::VornLanguage language);
// A row of that list: the path, marked when the item is deleted for good.
std::string itemListRow(std::string_view path, bool removedForGood, vorn::VornLanguage language);
std::string itemListName(vorn::VornLanguage language);

// Empty the Trash: the size only from one byte on. The message says where
// the Trash could not be read (`unreadableTrash`, the first place named):
// what it holds is not deleted, and the size leaves it out.
std::string emptyTitle(vorn::VornLanguage language);
std::string emptyButton(int64_t trashBinBytes, vorn::VornLanguage language);
std::string emptyMessage(vorn::VornLanguage language, const std::vector<UnreadablePlace>& unreadableTrash = {});

// The App Trash Guard banner.
std::string bannerTitle(const std::string& appName, vorn::VornLanguage language);
std::string bannerDetail(int64_t leftoverCount, int64_t totalBytes, vorn::VornLanguage language);
std::string bannerCleanButton(int64_t totalBytes, vorn::VornLanguage language);
std::string bannerDismissName(vorn::VornLanguage language);

}  // namespace sorvik::trashPresenter
