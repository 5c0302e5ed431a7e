#pragma once
// The process-wide publish-subscribe hub for in-process notifications such as
// "com.velmora.languageDidChange". A post calls every observer of the name
// synchronously on the posting thread, in the order they were added; observers
// added or removed during a post take effect from the next post. Safe to use
// from any thread; no lock is held while an observer runs.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct VornNotification {
  std::string name;
  std::any object;  // the notification's subject, e.g. the new VornLanguage
};

class VornNotificationCenter {
 public:
  using Observer = std::function<void(const VornNotification&)>;

  // Removes its observer when destroyed (or on `reset()`).
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();
    void reset();

   private:
    friend class VornNotificationCenter;
    Registration(VornNotificationCenter* center, uint64_t id) : center_(center), id_(id) {}
    VornNotificationCenter* center_ = nullptr;
    uint64_t id_ = 0;
  };

  static VornNotificationCenter& shared();

  [[nodiscard]] Registration addObserver(std::string name, Observer observer);
  void post(std::string_view name, std::any object = {});

 private:
  struct Entry {
    uint64_t id;
    std::string name;
    std::shared_ptr<Observer> observer;
  };
  void remove(uint64_t id);

  std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace vorn
