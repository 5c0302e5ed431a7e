/*
 * Turns the bytes of a launchd property list into a plain definition. The bytes pass the
 * PropertyList check before libplist sees them, then become a tree that is owned for the length of
 * the parse. Small typed readers pull single values out of it and give nothing for a missing or
 * wrongly typed node, so one odd key costs only its own field and not the whole definition.
 */
#include "SorvikCore/Performance/LaunchItemDefinition.h"

#include "SorvikCore/SystemJunk/PropertyList.h"

#include <plist/plist.h>

#include <memory>

namespace sorvik {
namespace {

// Frees the whole tree through its root. Nodes fetched from it are borrowed and must not be freed
// on their own.
struct PlistDeleter {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using OwnedPlist = std::unique_ptr<void, PlistDeleter>;

// The document's tree; only called on bytes PropertyList judged well formed
// and within limits, so libplist parses them safely.
OwnedPlist parsedTree(std::string_view bytes) {
  plist_t root = nullptr;
  const auto length = static_cast<uint32_t>(bytes.size());
  if (bytes.starts_with("bplist00")) {
    plist_from_bin(bytes.data(), length, &root);
  } else {
    plist_from_xml(bytes.data(), length, &root);
  }
  // `root` stays null when libplist fails, and `parse` tests for that.
  return OwnedPlist(root);
}

std::optional<std::string> textOf(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
    return std::nullopt;
  }
  uint64_t length = 0;
  const char* pointer = plist_get_string_ptr(node, &length);
  if (pointer == nullptr) {
    return std::nullopt;
  }
  // Copied because the pointer belongs to the node, which goes when the tree is freed.
  return std::string(pointer, static_cast<size_t>(length));
}

std::optional<bool> booleanOf(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_BOOLEAN) {
    return std::nullopt;
  }
  uint8_t value = 0;
  plist_get_bool_val(node, &value);
  return value != 0;
}

// The first element of a non-empty array made of texts only.
std::optional<std::string> firstArgument(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_ARRAY) {
    return std::nullopt;
  }
  const uint32_t count = plist_array_get_size(node);
  if (count == 0) {
    return std::nullopt;
  }
  // One element of another type rejects the array, even behind a good first one: ["/bin/sh", 5]
  // gives nothing.
  for (uint32_t index = 0; index < count; ++index) {
    if (plist_get_node_type(plist_array_get_item(node, index)) != PLIST_STRING) {
      return std::nullopt;
    }
  }
  return textOf(plist_array_get_item(node, 0));
}

}  // namespace

std::optional<LaunchItemDefinition> LaunchItemDefinition::parse(std::string_view bytes) {
  if (PropertyList::check(bytes) != PropertyList::Verdict::wellFormed) {
    return std::nullopt;
  }
  const OwnedPlist tree = parsedTree(bytes);
  const auto root = static_cast<plist_t>(tree.get());
  if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
    return std::nullopt;
  }
  const auto item = [root](const char* key) { return plist_dict_get_item(root, key); };
  LaunchItemDefinition definition;
  definition.label = textOf(item("Label"));
  // A "Program" that is a text wins even when empty; "ProgramArguments" is consulted only when
  // "Program" is missing or of another type.
  if (auto program = textOf(item("Program"))) {
    definition.executablePath = std::move(*program);
  } else if (auto argument = firstArgument(item("ProgramArguments"))) {
    definition.executablePath = std::move(*argument);
  }
  definition.runAtLoad = booleanOf(item("RunAtLoad")).value_or(false);
  const plist_t keepAlive = item("KeepAlive");
  // A dictionary counts as true whatever it holds, since its conditions are not evaluated here.
  definition.keepAlive = keepAlive != nullptr && plist_get_node_type(keepAlive) == PLIST_DICT
                             ? true
                             : booleanOf(keepAlive).value_or(false);
  definition.disabled = booleanOf(item("Disabled")).value_or(false);
  return definition;
}

}  // namespace sorvik
