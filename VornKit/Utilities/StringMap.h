#pragma once
// A hash map from text keys that can be searched with a std::string_view
// without building a std::string first.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn {

struct TransparentStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

template <typename Value>
using StringMap = std::unordered_map<std::string, Value, TransparentStringHash, std::equal_to<>>;

}  // namespace vorn
