#pragma once
// One published field of an observable object. Every write goes the same
// way, whatever the new value: the owner's objectWillChange() is sent, the
// value is stored, then the field's did-set hook runs (when it has one). No
// write is compared with the old value, so writing the value a field already
// holds signals again and runs the hook again.
//
//   set(v)     an assignment (also what a view's two-way binding does)
//   mutate(f)  an in-place change: one signal, then f(value), then the hook
//
// Each write also counts itself (writes()), before it stores: a cache of
// something worked out from the value can tell whether the value has been
// written since, whoever wrote it.
//
// Reads and writes belong to the owner's thread (asserted in debug builds).
// A directly connected observer runs before the store and therefore still
// sees the old value: observers only mark themselves dirty.

#include "SorvikApp/ViewModels/ObservableObject.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace sorvik {

template <typename T>
class Published {
 public:
  using Value = T;
  using DidSet = std::function<void()>;

  // The value is made in place from `initial`.
  template <typename... Initial>
  Published(ObservableObject& owner, std::in_place_t, Initial&&... initial)
      : owner_(owner), value_(std::forward<Initial>(initial)...) {}
  template <typename... Initial>
  Published(ObservableObject& owner, DidSet didSet, std::in_place_t, Initial&&... initial)
      : owner_(owner), value_(std::forward<Initial>(initial)...), didSet_(std::move(didSet)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const {
    owner_.assertOnOwnThread();
    return value_;
  }

  void set(T value) {
    owner_.announceChange();
    ++writes_;
    value_ = std::move(value);
    runDidSet();
  }

  template <typename Change>
  void mutate(Change&& change) {
    owner_.announceChange();
    ++writes_;
    std::forward<Change>(change)(value_);
    runDidSet();
  }

  bool hasDidSet() const { return static_cast<bool>(didSet_); }
  // How many writes the field has had (a write that throws counts too).
  uint64_t writes() const { return writes_; }

 private:
  void runDidSet() {
    if (didSet_) {
      didSet_();
    }
  }

  ObservableObject& owner_;
  T value_;
  DidSet didSet_;
  uint64_t writes_ = 0;
};

}  // namespace sorvik
