#pragma once
// The one-line summaries the cleanup history keeps ("3 duplicate file(s)",
// "Undo: 3 items restored from the Trash"), English and Turkish side by side
// in one table: every summary of these forms is built here, and a summary
// read back from the history is shown again in the language of the moment,
// whichever of the two it was recorded in. A summary of no form here (a
// file's name, a finding's title) is shown as it was recorded. The history
// file keeps the recorded text unchanged. Pure functions, safe from any
// thread.

#include "SorvikApp/ViewModels/WorkspaceText.h"
#include "VornKit/Localization/VornLanguage.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvik::cleanupSummary {

enum class Form {
  duplicateFiles,         // count
  similarPhotos,          // count
  largeFiles,             // count
  systemJunkItems,        // count
  ghostLeftovers,         // count
  privacyTraces,          // count
  developerCacheFolders,  // count
  threatFindings,         // count
  smartCareSafeCleanup,   // count
  appLeftovers,           // application name, count
  appItems,               // application name, count
  undoRestored,           // count
  shredded,               // files, passes
  emptiedTrash,           // nothing
};

// What may follow a form's text, told apart by its own words.
enum class Tail {
  unlinkedOnly,      // count of files only unlinked by the shredder
  countedWhenMoved,  // count of emptied items a move to the Trash counted
  names,             // count of the names files of several names go with
};

// The form's text with `values` in its places, in order, in English and
// Turkish; as a string, in `language`. English takes the singular noun when
// the first count is 1 where the form has one.
WorkspaceText text(Form form, const std::vector<std::string>& values, vorn::VornLanguage language);
WorkspaceText text(Tail tail, const std::vector<std::string>& values, vorn::VornLanguage language);

// A recorded summary in `language` when it is one of the forms (with at most
// one tail) in English or Turkish; otherwise as recorded.
std::string inLanguage(std::string_view recorded, vorn::VornLanguage language);

// A summary of items taken (a form whose count is of items, no tail) with
// that count made `count`, in the language it was written in: a move cut
// short tells how many items it took. Any other text as it is.
std::string withCount(std::string_view recorded, int64_t count);

}  // namespace sorvik::cleanupSummary
