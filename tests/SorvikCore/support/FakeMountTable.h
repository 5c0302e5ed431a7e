#pragma once
// A mount table with a fixed list of mount points, for guard, Trash and
// shredder tests.

#include "SorvikCore/Platform/MountTable.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvik::testing {

class FakeMountTable : public MountTable {
 public:
  explicit FakeMountTable(std::vector<std::string> points)
      : points_(std::make_shared<const std::vector<std::string>>(std::move(points))) {}
  std::shared_ptr<const std::vector<std::string>> mountPoints() const override { return points_; }

 private:
  std::shared_ptr<const std::vector<std::string>> points_;
};

}  // namespace sorvik::testing
