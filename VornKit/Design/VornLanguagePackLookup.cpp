/*
 * Callers that ask before the answer is known queue up in one shared state; a single worker round
 * asks the store about the languages, and its end answers the whole queue. Whether the answer is
 * there is judged by asking the store through known(), not by a flag kept here. The worker touches
 * the store but not the queue, which therefore has no lock.
 */
#include "VornKit/Design/VornLanguagePackLookup.h"

#include "VornKit/Design/VornBackgroundWork.h"
#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>
#include <vector>

namespace vorn::languagePackLookup {
namespace {

struct Waiting {
  QPointer<QObject> context;
  std::function<void()> ready;
};

// GUI thread only.
struct State {
  bool reading = false;
  std::vector<Waiting> waiting;
};

State& state() {
  static State shared;
  return shared;
}

}  // namespace

bool known() {
  const VornLocalizationStore& store = VornLocalizationStore::shared();
  for (const VornLanguage language : VornLanguage::allCases()) {
    // Tests whether there is an answer: a language known to have no texts counts as known.
    if (!store.knownHasTexts(language)) {
      return false;
    }
  }
  return true;
}

namespace {

// One round of reading, unless one runs; at its end every waiting caller
// is answered.
void startRound() {
  State& shared = state();
  if (shared.reading) {
    return;
  }
  shared.reading = true;
  backgroundWork::run(
      QCoreApplication::instance(),
      [] {
        const VornLocalizationStore& store = VornLocalizationStore::shared();
        for (const VornLanguage language : VornLanguage::allCases()) {
          store.hasTexts(language);
        }
      },
      [] {
        State& done = state();
        // Cleared before the callbacks run, or one that asks again would start no round and wait
        // on.
        done.reading = false;
        // Each may ask again (the packs read anew meanwhile): a new round.
        std::vector<Waiting> waiting = std::exchange(done.waiting, {});
        for (Waiting& each : waiting) {
          // The context may have died during the reading, or in an earlier callback of this loop.
          if (each.context && each.ready) {
            each.ready();
          }
        }
      });
}

}  // namespace

void read() {
  if (!known()) {
    startRound();
  }
}

void whenKnown(QObject* context, std::function<void()> ready) {
  if (known()) {
    return;
  }
  state().waiting.push_back({context, std::move(ready)});
  startRound();
}

}  // namespace vorn::languagePackLookup
