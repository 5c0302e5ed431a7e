#pragma once
// The folders cleanups change while disk scans may be reading them, so that
// a scan's tree can be told exactly what each cleanup did to what it read
// (ScanSettling). A scan reads each folder once, at some moment of its
// walk; a cleanup that moves an item from one folder into another one the
// scan reads too (the Trash of the scanned home) may leave the item in the
// tree at both places, at one, or at none, depending on which folder the
// walk read first: the tree alone cannot tell which, least of all where a
// crowded folder lists no node for the item.
//
// So a cleanup marks the folders it will change before it touches the disk,
// and hands in what it did when it is done. A scan walks under a Walk: it
// lists every marked folder whole (a node for each file, where a crowded
// folder keeps only its largest) and the Walk notes which. A cleanup's marks
// stay while a walk that ran during it has not taken it, so that a folder a
// walk lists without a note was listed before the cleanup began, as it was
// before. Once its walk is done, the scan takes every cleanup that began
// before then and did not end before the walk began (waiting for those
// still running), and publishes its result at a moment no cleanup begins:
// a cleanup whose end reached the workspace before the result is one the
// result has taken.
//
// Thread-safe: cleanups and scans run on any threads. A walk pays one atomic
// load per folder while nothing is marked.

#include "SorvikCore/Models/DiskTreeFollow.h"
#include "VornKit/Utilities/CancellationToken.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvik {

class FolderChangeWatch {
 public:
  // What a cleanup did: each item from where it lay to where it lies now
  // (none when it left for good), a file with its figures measured before it
  // moved (MovedItem::unlistedFile), and the files and folders it made (a
  // Trash's info files and folders).
  struct Changes {
    std::vector<MovedItem> moves;
    std::vector<AppearedFile> appeared;
  };

  // One cleanup, from before it touches the disk until it is done.
  class Cleanup {
   public:
    ~Cleanup();  // ends it with no changes told, if `end` was not called
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;

    // Whether a scan was walking when the cleanup began: it may have read
    // the cleanup's folders before, so what it counted of each moved file
    // must be told (each file's figures before it moves).
    bool scanWalking() const { return scanWalking_; }
    // What the cleanup did, once it is done with the disk: asked for (and
    // kept) only while a scan walks; a walk that begins later finds the
    // disk as the cleanup left it.
    void tell(const std::function<Changes()>& changes);
    // Done: call it once the cleanup's result is on its way to the
    // workspace, so that a scan's result published after it has taken it.
    void end();

   private:
    friend class FolderChangeWatch;
    struct State;
    Cleanup(std::shared_ptr<State> state, uint64_t number, bool scanWalking)
        : state_(std::move(state)), number_(number), scanWalking_(scanWalking) {}
    std::shared_ptr<State> state_;
    uint64_t number_;
    bool scanWalking_;
    bool ended_ = false;
  };

  // A cleanup the scans took, with what it did.
  struct TakenCleanup {
    uint64_t number = 0;  // in the order cleanups began
    Changes changes;
  };

  // One scan's walk, from before it reads the disk until its result is
  // published.
  class Walk {
   public:
    ~Walk();  // a walk never ended (failed, cancelled) lets go of what it held
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Whether the folder just listed (standardised path) is to be kept whole,
    // because a cleanup changes it; noted when so. Ask once the listing is
    // complete.
    bool listsWhole(std::string_view folder);
    // The folders listed whole.
    std::unordered_set<std::string> listedWhole() const;
    // Once the walk is done: the cleanups that began before now and did not
    // end before the walk began, in the order they began, each once it has
    // ended (this waits for those still running), and none handed out
    // before. Nothing once `cancellation` is cancelled.
    std::vector<TakenCleanup> takeCleanups(const vorn::CancellationToken& cancellation);
    // Runs `publish` and ends the walk, at a moment no cleanup begins, when
    // no cleanup began since the last takeCleanups; false otherwise (take
    // those first).
    bool end(const std::function<void()>& publish);

   private:
    friend class FolderChangeWatch;
    Walk(std::shared_ptr<Cleanup::State> state, uint64_t number) : state_(std::move(state)), number_(number) {}
    std::shared_ptr<Cleanup::State> state_;
    uint64_t number_;
  };

  FolderChangeWatch();
  ~FolderChangeWatch();
  FolderChangeWatch(const FolderChangeWatch&) = delete;
  FolderChangeWatch& operator=(const FolderChangeWatch&) = delete;

  // A cleanup that will change `folders` (standardised paths: the folders
  // that hold its items and those it moves them into).
  std::unique_ptr<Cleanup> beginCleanup(std::vector<std::string> folders);
  std::unique_ptr<Walk> beginWalk();

 private:
  std::shared_ptr<Cleanup::State> state_;
};

}  // namespace sorvik
