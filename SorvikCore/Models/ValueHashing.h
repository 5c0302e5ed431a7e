#pragma once
// Combines the hashes of a value's fields in declaration order; an optional
// field contributes a presence flag and then its value, a list its count and
// then its elements, and a map its count and an order-independent hash of its
// pairs.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class ValueHasher {
 public:
  template <typename... Fields>
  void combine(const Fields&... fields) {
    (combineOne(fields), ...);
  }
  size_t value() const { return seed_; }

 private:
  void mix(size_t hash) { seed_ ^= hash + 0x9e3779b97f4a7c15ULL + (seed_ << 6) + (seed_ >> 2); }

  template <typename Field>
  void combineOne(const Field& field) {
    mix(std::hash<Field>{}(field));
  }
  template <typename Clock, typename Duration>
  void combineOne(const std::chrono::time_point<Clock, Duration>& time) {
    mix(std::hash<typename Duration::rep>{}(time.time_since_epoch().count()));
  }
  template <typename Field>
  void combineOne(const std::optional<Field>& field) {
    mix(field.has_value() ? 1 : 0);
    if (field) {
      combineOne(*field);
    }
  }
  template <typename Element>
  void combineOne(const std::vector<Element>& elements) {
    mix(elements.size());
    for (const Element& element : elements) {
      combineOne(element);
    }
  }
  template <typename Key, typename Value>
  void combineOne(const std::map<Key, Value>& pairs) {
    mix(pairs.size());
    size_t sum = 0;
    for (const auto& [key, value] : pairs) {
      ValueHasher pair;
      pair.combine(key, value);
      sum += pair.value();
    }
    mix(sum);
  }

  size_t seed_ = 0;
};

}  // namespace sorvik
