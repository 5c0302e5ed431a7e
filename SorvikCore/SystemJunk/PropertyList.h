#pragma once
// A parsed property list, binary ("bplist00") or XML, read with libplist.
// libplist is guarded against what it does not survive or misjudges: a
// document nested deeper than 512 levels (its parser recurses once per
// level), a binary list whose shared objects would expand into millions of
// nodes (it copies every shared object) or whose objects refer to
// themselves, and an XML document cut off after its top-level value (it
// stops reading there). Move-only; frees its tree when destroyed. Parsing
// is safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class PropertyList {
 public:
  enum class Verdict {
    wellFormed,
    malformed,     // empty, unparsable, cut off, or referring to itself
    beyondLimits,  // well or badly formed: too deep or too large to find out
  };

  static Verdict check(std::string_view bytes);
  // Nothing unless the bytes are a well-formed property list within limits.
  static std::optional<PropertyList> parse(std::string_view bytes);

  PropertyList(PropertyList&& other) noexcept;
  PropertyList& operator=(PropertyList&& other) noexcept;
  PropertyList(const PropertyList&) = delete;
  PropertyList& operator=(const PropertyList&) = delete;
  ~PropertyList();

  bool isDictionary() const;
  // The text under `key` of a top-level dictionary; nothing when the top
  // level is not a dictionary or the value is missing or not a text.
  std::optional<std::string> text(const std::string& key) const;
  // The texts of the array under `key` of a top-level dictionary; nothing
  // when the value is missing, not an array, or holds anything but texts.
  std::optional<std::vector<std::string>> texts(const std::string& key) const;

 private:
  explicit PropertyList(void* root) : root_(root) {}
  static std::optional<PropertyList> parseChecked(std::string_view bytes, Verdict& verdict);

  void* root_ = nullptr;  // plist_t
};

}  // namespace sorvik
