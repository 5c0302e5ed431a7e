/*
 * Reads binary and XML property lists through libplist, after checking that their structure stays
 * within fixed limits. Binary input is judged by walking its object graph, XML by scanning its
 * tags; only input that passes is handed to libplist. The resulting tree has a single owner, the
 * PropertyList, which frees it, and the accessors copy strings out of it.
 */
#include "SorvikCore/SystemJunk/PropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace sorvik {
namespace {

constexpr std::string_view binaryMagic = "bplist00";
constexpr int deepestNesting = 512;
// Objects may be shared, so a small file can expand hugely: twenty nested arrays over one leaf,
// each naming the next one twice, are 21 objects but 2,097,151 nodes, which is over this limit.
constexpr uint64_t mostExpandedNodes = 2'000'000;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A document that opens a <plist> element must close it: a file cut off
// right after its top-level value is still incomplete.
bool closesItsPlistElement(std::string_view bytes) {
  if (bytes.find("<plist") == std::string_view::npos) {
    return true;
  }
  // Trailing white space and zero bytes are ignored, so a padded document still counts as closed.
  while (!bytes.empty() && (isSpace(bytes.back()) || bytes.back() == '\0')) {
    bytes.remove_suffix(1);
  }
  return bytes.ends_with("</plist>");
}

// The deepest nesting of <array> and <dict> elements; text that only looks
// like a tag (inside a comment, say) counts too, which errs on the deep side.
int xmlNesting(std::string_view bytes) {
  // Counts open containers in one pass without recursion. For
  // "<array><dict/><array></array></array>" the result is 2: the self-closing dict adds no level.
  int depth = 0;
  int deepest = 0;
  for (size_t open = bytes.find('<'); open != std::string_view::npos; open = bytes.find('<', open + 1)) {
    const std::string_view tag = bytes.substr(open + 1);
    const bool closing = tag.starts_with('/');
    const std::string_view name = closing ? tag.substr(1) : tag;
    if (!name.starts_with("array") && !name.starts_with("dict")) {
      continue;
    }
    const size_t end = bytes.find('>', open);
    if (end == std::string_view::npos) {
      break;
    }
    if (closing) {
      --depth;
    } else if (bytes[end - 1] != '/') {
      deepest = std::max(deepest, ++depth);
    }
  }
  return deepest;
}

// Reads the binary layout straight from the bytes, which must outlive this object because only a
// view is kept. judge() fills the sizes and table position from the trailer, and childrenOf()
// relies on them having been checked.
class BinaryGraph {
 public:
  explicit BinaryGraph(std::string_view bytes) : bytes_(bytes) {}

  // Walks the object graph from the top object without recursion: its
  // depth, how many nodes it expands into, and whether it has a cycle.
  // A structure that cannot even be read is left for libplist to refuse.
  PropertyList::Verdict judge() {
    if (bytes_.size() < binaryMagic.size() + 32) {
      return PropertyList::Verdict::malformed;
    }
    // The last 32 bytes are the trailer: the width of table offsets and of references, then the
    // object count, the top object and the position of the offset table.
    const size_t trailer = bytes_.size() - 32;
    offsetSize_ = byte(trailer + 6);
    referenceSize_ = byte(trailer + 7);
    const uint64_t objects = number(trailer + 8, 8);
    const uint64_t top = number(trailer + 16, 8);
    offsetTable_ = number(trailer + 24, 8);
    // The order matters: the width is known not to be zero before the division, and the table to
    // start before the trailer before the unsigned subtraction. The last test also bounds the
    // object count by the file's size, so the vectors below cannot be made huge by a false count.
    if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8 || objects == 0 ||
        top >= objects || offsetTable_ >= trailer || objects > (trailer - offsetTable_) / offsetSize_) {
      return PropertyList::Verdict::malformed;
    }
    objectCount_ = objects;
    // Per object: 0 not seen, 1 on the current path, 2 done.
    std::vector<uint8_t> state(objects, 0);
    std::vector<uint32_t> height(objects, 1);
    std::vector<uint64_t> expanded(objects, 1);
    struct Frame {
      uint64_t object;
      std::vector<uint64_t> children;
      size_t next = 0;
    };
    std::vector<Frame> path;
    // Opens an object: reads its children, marks it as on the current path and pushes its frame.
    // The push may move the frames in memory, so a reference to one must not be used afterwards.
    const auto enter = [&](uint64_t object) -> bool {
      std::vector<uint64_t> children;
      if (!childrenOf(object, children)) {
        return false;
      }
      state[object] = 1;
      path.push_back({object, std::move(children), 0});
      return true;
    };
    if (!enter(top)) {
      return PropertyList::Verdict::malformed;
    }
    while (!path.empty()) {
      if (path.size() > static_cast<size_t>(deepestNesting)) {
        return PropertyList::Verdict::beyondLimits;
      }
      Frame& frame = path.back();
      if (frame.next == frame.children.size()) {
        // All children are done, so the object's own figures can be settled. A leaf has height 1
        // and expands to 1 node; an array of two strings has height 2 and 3 nodes.
        const uint64_t object = frame.object;
        uint32_t tallest = 0;
        uint64_t total = 1;
        for (const uint64_t child : frame.children) {
          tallest = std::max(tallest, height[child]);
          // Capping the sum just above the limit keeps it from overflowing however many children
          // follow.
          total = std::min(total + expanded[child], mostExpandedNodes + 1);
        }
        height[object] = tallest + 1;
        expanded[object] = total;
        state[object] = 2;
        path.pop_back();
        if (total > mostExpandedNodes) {
          return PropertyList::Verdict::beyondLimits;
        }
        continue;
      }
      // The index is advanced and the child copied before enter() runs, since that call can
      // invalidate `frame`.
      const uint64_t child = frame.children[frame.next++];
      if (state[child] == 1) {
        return PropertyList::Verdict::malformed;  // refers to itself
      }
      if (state[child] == 0 && !enter(child)) {
        return PropertyList::Verdict::malformed;
      }
      // A finished child is not walked again, but its height still counts wherever it is referred
      // to: a path of 300 with a child of height 300 is refused.
      if (path.size() + height[child] > static_cast<size_t>(deepestNesting) + 1) {
        return PropertyList::Verdict::beyondLimits;
      }
    }
    return PropertyList::Verdict::wellFormed;
  }

 private:
  uint8_t byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }

  // Reads a big-endian number: the bytes 0x01 0x2C give 300. The caller must keep the range inside
  // the bytes and the width at 8 or less.
  uint64_t number(size_t at, size_t width) const {
    uint64_t value = 0;
    for (size_t index = 0; index < width; ++index) {
      value = (value << 8) | byte(at + index);
    }
    return value;
  }

  // The objects a container refers to (nothing for any other object);
  // false when the object cannot be read.
  bool childrenOf(uint64_t object, std::vector<uint64_t>& children) const {
    // `object` must be below objectCount_, which keeps this read inside the offset table. The
    // object itself must lie between the magic and the table.
    const uint64_t offset = number(offsetTable_ + object * offsetSize_, offsetSize_);
    if (offset < binaryMagic.size() || offset >= offsetTable_) {
      return false;
    }
    const uint8_t marker = byte(offset);
    const uint8_t type = marker >> 4;
    if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) {
      return true;
    }
    // The low half of the marker holds the count up to 14; 15 means that an integer object with
    // the real count follows. The bytes 0x11 0x01 0x2C there announce a width of 2 bytes and a
    // count of 300.
    uint64_t count = marker & 0x0F;
    uint64_t position = offset + 1;
    if (count == 0x0F) {
      if (position >= offsetTable_ || (byte(position) >> 4) != 0x1) {
        return false;
      }
      const size_t width = size_t{1} << (byte(position) & 0x0F);
      if (width > 8 || position + 1 + width > offsetTable_) {
        return false;
      }
      count = number(position + 1, width);
      position += 1 + width;
    }
    // A dictionary stores one reference per key and one per value, so 3 entries mean 6 references.
    // The test keeps the doubling from overflowing.
    if (type == 0xD) {
      if (count > std::numeric_limits<uint64_t>::max() / 2) {
        return false;
      }
      count *= 2;
    }
    // Dividing the room left, rather than multiplying the count, avoids overflow; it also limits
    // what reserve() can ask for.
    if (count > (offsetTable_ - position) / referenceSize_) {
      return false;
    }
    children.reserve(static_cast<size_t>(count));
    for (uint64_t index = 0; index < count; ++index) {
      const uint64_t reference = number(position + index * referenceSize_, referenceSize_);
      // judge() uses these references as indexes into its vectors, so each must name an existing
      // object.
      if (reference >= objectCount_) {
        return false;
      }
      children.push_back(reference);
    }
    return true;
  }

  std::string_view bytes_;
  size_t offsetSize_ = 0;
  size_t referenceSize_ = 0;
  uint64_t offsetTable_ = 0;
  uint64_t objectCount_ = 0;
};

}  // namespace

// Does the work of both check() and parse(). The verdict starts as malformed, so the early returns
// that do not set it report that.
std::optional<PropertyList> PropertyList::parseChecked(std::string_view bytes, Verdict& verdict) {
  verdict = Verdict::malformed;
  // libplist is given the length as 32 bits, so longer input is refused instead of being cut
  // short.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
    return std::nullopt;
  }
  const bool binary = bytes.starts_with(binaryMagic);
  if (binary) {
    verdict = BinaryGraph(bytes).judge();
    if (verdict != Verdict::wellFormed) {
      return std::nullopt;
    }
  } else {
    if (!closesItsPlistElement(bytes)) {
      return std::nullopt;
    }
    if (xmlNesting(bytes) > deepestNesting) {
      verdict = Verdict::beyondLimits;
      return std::nullopt;
    }
  }
  plist_t root = nullptr;
  const auto length = static_cast<uint32_t>(bytes.size());
  if (binary) {
    plist_from_bin(bytes.data(), length, &root);
  } else {
    plist_from_xml(bytes.data(), length, &root);
  }
  // The verdict may already be wellFormed from the graph walk, so it has to be set back when
  // libplist still refuses the input.
  if (root == nullptr) {
    verdict = Verdict::malformed;
    return std::nullopt;
  }
  verdict = Verdict::wellFormed;
  return PropertyList(root);
}

// The parsed tree is a temporary, freed as soon as the verdict is known.
PropertyList::Verdict PropertyList::check(std::string_view bytes) {
  Verdict verdict = Verdict::malformed;
  parseChecked(bytes, verdict);
  return verdict;
}

std::optional<PropertyList> PropertyList::parse(std::string_view bytes) {
  Verdict verdict = Verdict::malformed;
  return parseChecked(bytes, verdict);
}

// The source is left with a null root, so only one object frees the tree.
PropertyList::PropertyList(PropertyList&& other) noexcept : root_(std::exchange(other.root_, nullptr)) {}

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept {
  // Without this test, assigning an object to itself would free the tree and keep a pointer to it.
  if (this != &other) {
    if (root_ != nullptr) {
      plist_free(static_cast<plist_t>(root_));
    }
    root_ = std::exchange(other.root_, nullptr);
  }
  return *this;
}

PropertyList::~PropertyList() {
  if (root_ != nullptr) {
    plist_free(static_cast<plist_t>(root_));
  }
}

// False for a moved-from object as well, so text() and texts() then return nothing.
bool PropertyList::isDictionary() const {
  return root_ != nullptr && plist_get_node_type(static_cast<plist_t>(root_)) == PLIST_DICT;
}

std::optional<std::string> PropertyList::text(const std::string& key) const {
  if (!isDictionary()) {
    return std::nullopt;
  }
  const plist_t value = plist_dict_get_item(static_cast<plist_t>(root_), key.c_str());
  if (value == nullptr || plist_get_node_type(value) != PLIST_STRING) {
    return std::nullopt;
  }
  uint64_t length = 0;
  const char* pointer = plist_get_string_ptr(value, &length);
  if (pointer == nullptr) {
    return std::nullopt;
  }
  // The characters belong to the tree, so they are copied; the text stays valid after the
  // PropertyList is gone.
  return std::string(pointer, static_cast<size_t>(length));
}

std::optional<std::vector<std::string>> PropertyList::texts(const std::string& key) const {
  if (!isDictionary()) {
    return std::nullopt;
  }
  const plist_t value = plist_dict_get_item(static_cast<plist_t>(root_), key.c_str());
  if (value == nullptr || plist_get_node_type(value) != PLIST_ARRAY) {
    return std::nullopt;
  }
  std::vector<std::string> result;
  const uint32_t count = plist_array_get_size(value);
  result.reserve(count);
  for (uint32_t index = 0; index < count; ++index) {
    const plist_t element = plist_array_get_item(value, index);
    // One element that is not a string voids the whole list, whereas an empty array gives an empty
    // list.
    if (element == nullptr || plist_get_node_type(element) != PLIST_STRING) {
      return std::nullopt;
    }
    uint64_t length = 0;
    const char* pointer = plist_get_string_ptr(element, &length);
    result.emplace_back(pointer != nullptr ? std::string(pointer, static_cast<size_t>(length)) : std::string());
  }
  return result;
}

}  // namespace sorvik
