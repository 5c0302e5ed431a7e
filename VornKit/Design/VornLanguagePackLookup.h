#pragma once
// Which languages the interface has texts in comes from the language-pack
// folders: each folder is asked for each language's pack, a few hundred
// checks for files that are mostly absent, slow on a slow home (a network
// file system). The answer is read once on a worker and kept by the shared
// localisation store; the language menus show what is known when they open
// (VornLanguagePickerModel::storeHasTexts, which reads nothing) and are
// filled again when the answer comes. GUI thread only.

#include <QObject>

#include <functional>

namespace vorn::languagePackLookup {

// Whether the answer for every language is known now (reads nothing).
bool known();
// Reads the answer on a worker, unless it is known or being read.
void read();
// Calls `ready` on the GUI thread once the answer is known, while `context`
// lives; when it is known already, nothing happens (and `ready` is not
// called).
void whenKnown(QObject* context, std::function<void()> ready);

}  // namespace vorn::languagePackLookup
