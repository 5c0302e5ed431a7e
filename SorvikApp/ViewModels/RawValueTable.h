#pragma once
// The raw values of a string-backed enumeration, in declaration order: a
// case's raw value (its name, which is also its identity), the case of a raw
// value (exact and case-sensitive), and every case in order.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sorvik {

template <typename Enumeration, std::size_t Count>
struct RawValueTable {
  struct Row {
    Enumeration value;
    std::string_view rawValue;
  };
  std::array<Row, Count> rows;

  constexpr std::string_view rawValue(Enumeration value) const {
    for (const Row& row : rows) {
      if (row.value == value) {
        return row.rawValue;
      }
    }
    return {};
  }

  constexpr std::optional<Enumeration> fromRawValue(std::string_view raw) const {
    for (const Row& row : rows) {
      if (row.rawValue == raw) {
        return row.value;
      }
    }
    return std::nullopt;
  }

  constexpr std::array<Enumeration, Count> allCases() const {
    std::array<Enumeration, Count> cases{};
    for (std::size_t index = 0; index < Count; ++index) {
      cases[index] = rows[index].value;
    }
    return cases;
  }
};

}  // namespace sorvik
