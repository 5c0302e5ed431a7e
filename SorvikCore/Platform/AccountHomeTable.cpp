/*
 * Lists home folders from the password database and lets a substitute table stand in for it.
 * Callers go through current(), which picks the installed table if there is one, else a shared
 * live one. The installed pointer is atomic, while a mutex guards the database walk.
 */
#include "SorvikCore/Platform/AccountHomeTable.h"

#include <pwd.h>

#include <atomic>
#include <mutex>

namespace sorvik {
namespace {

const AccountHomeTable& liveTable() {
  static const AccountHomeTable table;
  return table;
}

std::atomic<const AccountHomeTable*> installedTable{nullptr};

// setpwent/getpwent_r share one position in the database per process.
std::mutex databaseMutex;

}  // namespace

std::vector<std::string> AccountHomeTable::homes() const {
  std::vector<std::string> found;
  std::lock_guard lock(databaseMutex);
  ::setpwent();
  std::string buffer(16384, '\0');
  struct passwd entry {};
  struct passwd* next = nullptr;
  while (::getpwent_r(&entry, buffer.data(), buffer.size(), &next) == 0 && next != nullptr) {
    if (next->pw_dir != nullptr && next->pw_dir[0] == '/') {
      // Copies the text, since the next getpwent_r call overwrites the buffer pw_dir points into.
      found.emplace_back(next->pw_dir);
    }
  }
  ::endpwent();
  return found;
}

const AccountHomeTable& AccountHomeTable::current() {
  const AccountHomeTable* installed = installedTable.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : liveTable();
}

bool AccountHomeTable::isLive() { return installedTable.load(std::memory_order_acquire) == nullptr; }

// Only the address is kept, so the table must outlive this object. Nested overrides must end in
// reverse order, as each puts back the pointer it replaced.
AccountHomeTable::Override::Override(const AccountHomeTable& table)
    : previous_(installedTable.exchange(&table, std::memory_order_acq_rel)) {}

AccountHomeTable::Override::~Override() { installedTable.store(previous_, std::memory_order_release); }

}  // namespace sorvik
