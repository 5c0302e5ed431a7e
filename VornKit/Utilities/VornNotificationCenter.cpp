/*
 * Keeps a list of named observers and hands each posted object to those whose name matches
 * exactly. addObserver returns a Registration holding a raw pointer to the center, so the center
 * has to outlive it. Destroying, resetting or overwriting that Registration calls remove, which
 * erases the entry under the same mutex that guards adding.
 */
#include "VornKit/Utilities/VornNotificationCenter.h"

#include <algorithm>
#include <utility>

namespace vorn {

VornNotificationCenter::Registration::Registration(Registration&& other) noexcept
    : center_(std::exchange(other.center_, nullptr)), id_(std::exchange(other.id_, 0)) {}

VornNotificationCenter::Registration& VornNotificationCenter::Registration::operator=(
    Registration&& other) noexcept {
  // Without this check a self-assignment would reset first and so remove the observer it is meant
  // to keep.
  if (this != &other) {
    reset();
    center_ = std::exchange(other.center_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

VornNotificationCenter::Registration::~Registration() { reset(); }

void VornNotificationCenter::Registration::reset() {
  if (center_ != nullptr) {
    center_->remove(id_);
    center_ = nullptr;
  }
}

VornNotificationCenter& VornNotificationCenter::shared() {
  static VornNotificationCenter center;
  return center;
}

VornNotificationCenter::Registration VornNotificationCenter::addObserver(std::string name,
                                                                         Observer observer) {
  std::lock_guard lock(mutex_);
  const uint64_t id = nextId_++;
  entries_.push_back({id, std::move(name), std::make_shared<Observer>(std::move(observer))});
  return Registration(this, id);
}

void VornNotificationCenter::post(std::string_view name, std::any object) {
  // Shared pointers keep a callable alive if its entry is removed mid-post, and copying them out
  // lets an observer call addObserver or reset without deadlocking on mutex_.
  std::vector<std::shared_ptr<Observer>> observers;
  {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.name == name) {
        observers.push_back(entry.observer);
      }
    }
  }
  const VornNotification notification{std::string(name), std::move(object)};
  for (const auto& observer : observers) {
    (*observer)(notification);
  }
}

void VornNotificationCenter::remove(uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

}  // namespace vorn
