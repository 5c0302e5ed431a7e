#pragma once
// The home folders that the accounts of the password database name. Run as
// root, every one of them is within reach of the deletion road, so the
// protected-path guard refuses them and the folders that hold them.
// `current()` is the live database unless a test installs a fake with
// `Override`. Safe to use from any thread.

#include <string>
#include <vector>

namespace sorvik {

class AccountHomeTable {
 public:
  virtual ~AccountHomeTable() = default;

  // Every absolute home folder, as the database gives it, in its order
  // (relative and empty entries are left out). The live database is read
  // anew at every call.
  virtual std::vector<std::string> homes() const;

  static const AccountHomeTable& current();
  // True while no test table is installed: what the live database gives may
  // then be kept for the rest of the process.
  static bool isLive();

  // Installs a table for the lifetime of this object (tests only).
  class Override {
   public:
    explicit Override(const AccountHomeTable& table);
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;
    ~Override();

   private:
    const AccountHomeTable* previous_;
  };
};

}  // namespace sorvik
