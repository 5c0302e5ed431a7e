/*
 * Turns a model catalogue into typed records and back, and answers lookups on those records. JSON
 * text goes through DocumentText, which decodes each provider and model as the parser reaches it;
 * an already parsed value goes through Reader in one pass. Both roads end in the same decode
 * functions of aiCatalogJson, so a fault is named by the same path on either. Decoding is all or
 * nothing: one faulty value refuses the whole catalogue with a VornAICatalogDecodingError, while
 * members with unknown names are ignored. Lookups compare names without regard to case and scan
 * the lists from the front.
 */
#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"

#include "VornKit/Utilities/AsciiText.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <cmath>
#include <limits>

namespace vorn {
namespace {

using nlohmann::json;

bool isAscii(std::string_view text) {
  for (const char character : text) {
    // The cast matters where char is signed: the byte 0xC3 would there be -61 and pass as less
    // than 0x80.
    if (static_cast<unsigned char>(character) >= 0x80) return false;
  }
  return true;
}

// Whether `field` lower-cased equals `loweredKey`; ASCII fields are compared
// without building a lower-cased copy.
bool equalsFolded(std::string_view field, std::string_view loweredKey) {
  // `loweredKey` must already be lower-cased, since only the field is folded here: "GPT-4o" equals
  // the key "gpt-4o", but nothing equals the key "GPT-4o".
  if (isAscii(field)) {
    // Beyond saving time, equal sizes keep the index below inside `loweredKey`.
    if (field.size() != loweredKey.size()) return false;
    for (size_t index = 0; index < field.size(); ++index) {
      if (ascii::lowercased(field[index]) != loweredKey[index]) return false;
    }
    return true;
  }
  // No size check comes first here, because lower-casing can change the number of UTF-8 bytes: the
  // Kelvin sign U+212A takes three, its lower case "k" one.
  return unicode::lowercased(field) == loweredKey;
}

// Reads the members of one JSON object strictly, naming the path of any
// faulty value in its error.
class Reader {
 public:
  // Refusing anything but an object here lets the readers below call find() without checking
  // again. An empty path stands for the root, which the error calls "document". The value is held
  // by reference and must outlive the reader.
  Reader(const json& value, std::string path) : value_(value), path_(std::move(path)) {
    if (!value_.is_object()) {
      throw VornAICatalogDecodingError((path_.empty() ? std::string("document") : path_) + " is not an object");
    }
  }

  // The readers come in pairs. The plain one throws when the member is missing or null; the
  // optional one returns nothing then, but still throws for a value of the wrong kind:
  // "qualityScore": null is absent, "qualityScore": "90" is a fault.
  std::string text(const char* key) const { return asText(required(key), key); }
  std::optional<std::string> optionalText(const char* key) const {
    const json* value = present(key);
    return value ? std::optional(asText(*value, key)) : std::nullopt;
  }
  int64_t integer(const char* key) const { return asInteger(required(key), key); }
  std::optional<int64_t> optionalInteger(const char* key) const {
    const json* value = present(key);
    return value ? std::optional(asInteger(*value, key)) : std::nullopt;
  }
  double real(const char* key) const { return asReal(required(key), key); }
  std::optional<double> optionalReal(const char* key) const {
    const json* value = present(key);
    return value ? std::optional(asReal(*value, key)) : std::nullopt;
  }
  bool flag(const char* key) const { return asFlag(required(key), key); }
  std::optional<bool> optionalFlag(const char* key) const {
    const json* value = present(key);
    return value ? std::optional(asFlag(*value, key)) : std::nullopt;
  }
  std::vector<std::string> texts(const char* key) const { return asTexts(required(key), key); }
  std::optional<std::vector<std::string>> optionalTexts(const char* key) const {
    const json* value = present(key);
    return value ? std::optional(asTexts(*value, key)) : std::nullopt;
  }

  // Hands the nested value to `decode` together with its full path, from which the callee makes a
  // Reader of its own. So a fault deep inside still names its place, as in
  // "models[2].pricing.currency is missing".
  template <typename Decode>
  auto record(const char* key, Decode decode) const {
    return decode(required(key), child(key));
  }
  template <typename Decode>
  auto optionalRecord(const char* key, Decode decode) const {
    // The decltype below is never evaluated, so naming the record type dereferences nothing even
    // when `value` is null. The type is spelled out because both branches of the conditional need
    // a common one.
    const json* value = present(key);
    using Record = decltype(decode(*value, std::string()));
    return value ? std::optional<Record>(decode(*value, child(key))) : std::nullopt;
  }
  // Decodes a required list in its order, duplicates included, and stops at the first faulty
  // element. An empty list is accepted and gives an empty vector.
  template <typename Decode>
  auto records(const char* key, Decode decode) const {
    const json& list = required(key);
    if (!list.is_array()) fail(key, "is not a list");
    std::vector<decltype(decode(list, std::string()))> decoded;
    decoded.reserve(list.size());
    for (size_t index = 0; index < list.size(); ++index) {
      decoded.push_back(decode(list[index], child(key) + "[" + std::to_string(index) + "]"));
    }
    return decoded;
  }

 private:
  // Joins with a dot except at the root: "tr" under "models[0].summary" becomes
  // "models[0].summary.tr", while "source" at the root stays "source".
  std::string child(const char* key) const { return path_.empty() ? std::string(key) : path_ + "." + key; }

  // Being noreturn, it lets asInteger() end in a call to fail() without a return value, and lets
  // the checks go on as if past a throw.
  [[noreturn]] void fail(const char* key, const char* what) const {
    throw VornAICatalogDecodingError(child(key) + " " + what);
  }

  const json& required(const char* key) const {
    const auto found = value_.find(key);
    // Null counts as missing, so a null "id" is reported as "is missing" and not as "is not text".
    if (found == value_.end() || found->is_null()) fail(key, "is missing");
    return *found;
  }

  // The pointer leads into the value being read and is null both for a missing member and for a
  // null one.
  const json* present(const char* key) const {
    const auto found = value_.find(key);
    return found == value_.end() || found->is_null() ? nullptr : &*found;
  }

  std::string asText(const json& value, const char* key) const {
    if (!value.is_string()) fail(key, "is not text");
    return value.get<std::string>();
  }

  int64_t asInteger(const json& value, const char* key) const {
    // Unsigned is asked first because the JSON library's is_number_integer() is true for unsigned
    // values too, and reading those as int64_t would turn 9223372036854775808 negative instead of
    // refusing it.
    if (value.is_number_unsigned()) {
      const auto number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) fail(key, "is out of range");
      return static_cast<int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
      // A number written with a fraction of zero is still whole.
      const double number = value.get<double>();
      // Accepts 128000.0 as 128000 and refuses 0.5. The lower bound, -2^63, is included because it
      // fits; the upper one, 2^63, is excluded because it is one more than the largest int64_t.
      // The comparison cannot use that maximum itself, which a double rounds up to 2^63. Casting a
      // value outside this range would be undefined behaviour.
      if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0 ||
          number >= 9223372036854775808.0) {
        fail(key, "is not a whole number");
      }
      return static_cast<int64_t>(number);
    }
    fail(key, "is not a number");
  }

  // Whole numbers pass as well: a price written as 5 is read as 5.0.
  double asReal(const json& value, const char* key) const {
    if (!value.is_number()) fail(key, "is not a number");
    return value.get<double>();
  }

  // Strict: neither 1 nor the text "true" counts as a flag.
  bool asFlag(const json& value, const char* key) const {
    if (!value.is_boolean()) fail(key, "is not true or false");
    return value.get<bool>();
  }

  std::vector<std::string> asTexts(const json& value, const char* key) const {
    if (!value.is_array()) fail(key, "is not a list");
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const auto& element : value) {
      // The error names the list, not the position of the faulty element, unlike the path given
      // for a list of records.
      if (!element.is_string()) fail(key, "holds a value that is not text");
      texts.push_back(element.get<std::string>());
    }
    return texts;
  }

  const json& value_;
  std::string path_;
};

VornAIModelModalities decodeModalities(const json& value, const std::string& path) {
  const Reader reader(value, path);
  // A braced list is evaluated from left to right, so a fault in "input" is reported before one in
  // "output". The order also has to match the order of the struct's fields.
  return {reader.texts("input"), reader.texts("output")};
}

// Each flag is required: a model that leaves one out is a fault, not a model without that ability.
// Adding a flag here therefore refuses every catalogue that does not carry it yet.
VornAIModelCapabilities decodeCapabilities(const json& value, const std::string& path) {
  const Reader reader(value, path);
  VornAIModelCapabilities capabilities;
  capabilities.toolCalling = reader.flag("toolCalling");
  capabilities.parallelToolCalling = reader.flag("parallelToolCalling");
  capabilities.vision = reader.flag("vision");
  capabilities.reasoning = reader.flag("reasoning");
  capabilities.structuredOutputs = reader.flag("structuredOutputs");
  capabilities.jsonMode = reader.flag("jsonMode");
  capabilities.streaming = reader.flag("streaming");
  capabilities.systemPrompt = reader.flag("systemPrompt");
  capabilities.promptCaching = reader.flag("promptCaching");
  capabilities.webSearch = reader.flag("webSearch");
  capabilities.computerUse = reader.flag("computerUse");
  capabilities.codeExecution = reader.flag("codeExecution");
  capabilities.pdfInput = reader.flag("pdfInput");
  capabilities.audioInput = reader.flag("audioInput");
  capabilities.audioOutput = reader.flag("audioOutput");
  return capabilities;
}

// Only the speed tier is required; an estimate or score that is missing or null stays empty, so
// that it can be told from a score of 0.
VornAIModelPerformance decodePerformance(const json& value, const std::string& path) {
  const Reader reader(value, path);
  VornAIModelPerformance performance;
  performance.speedTier = reader.text("speedTier");
  performance.tokensPerSecEstimate = reader.optionalInteger("tokensPerSecEstimate");
  performance.ttftMsEstimate = reader.optionalInteger("ttftMsEstimate");
  performance.qualityScore = reader.optionalInteger("qualityScore");
  performance.codingScore = reader.optionalInteger("codingScore");
  performance.agenticScore = reader.optionalInteger("agenticScore");
  performance.visionScore = reader.optionalInteger("visionScore");
  performance.reasoningScore = reader.optionalInteger("reasoningScore");
  return performance;
}

// An empty value leaves its key out altogether instead of writing null. The optional readers treat
// the two alike, so decoding the result gives the empty value back.
template <typename Value>
void putOptional(json& object, const char* key, const std::optional<Value>& value) {
  if (value) object[key] = *value;
}

// Reads a catalogue's text straight into its records, without the tree of
// the whole document: the top-level values are kept, and each element of
// "providers" and "models" is built as a tree of its own, decoded into its
// record and dropped, so only the text, the records and one element are in
// memory at once. The outcome is the tree road's: "not JSON" before any
// fault of a value, the top-level values' faults before those of the
// providers and then the models, and the last of two members of one name.
class DocumentText {
 public:
  // Works once per object, since neither the place nor the collected lists are set back. The
  // syntax verdict must come first: by then faults of single elements have only been noted, and
  // they surface in take(), after the top-level members were checked.
  VornAIModelCatalogDocument decode(std::string_view text) {
    // Within the nesting bound, so that no record is built deeper.
    if (!vorn::json::saxParse(text, *this)) {
      throw VornAICatalogDecodingError("document is not JSON");
    }
    if (notAnObject_) {
      throw VornAICatalogDecodingError("document is not an object");
    }
    const Reader reader(members_, "");
    VornAIModelCatalogDocument document;
    document.schemaVersion = reader.integer("schemaVersion");
    document.catalogVersion = reader.text("catalogVersion");
    document.updatedAt = reader.text("updatedAt");
    document.ttlSeconds = reader.integer("ttlSeconds");
    document.source = reader.text("source");
    document.providers = providers_.take(reader, aiCatalogJson::decodeProvider);
    document.models = models_.take(reader, aiCatalogJson::decodeModel);
    return document;
  }

  // The parser's events.
  bool null() { return scalar(json(nullptr)); }
  // Apart from parse_error(), the events all return true, because false would stop the parser and
  // make a wrong value look like text that is not JSON. A number, a text or a flag differs only in
  // the JSON value it is wrapped in.
  bool boolean(bool value) { return scalar(json(value)); }
  bool number_integer(json::number_integer_t value) { return scalar(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return scalar(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return scalar(json(value)); }
  bool string(json::string_t& value) { return scalar(json(std::move(value))); }
  bool binary(json::binary_t& value) { return scalar(json(std::move(value))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(json::string_t& name) {
    // Names inside a skipped value must not touch key_ or member_, as that value is not stored
    // anywhere.
    if (skipped_ > 0) return true;
    // With a container open, the name belongs to the element being built; otherwise it names a
    // member of the document itself.
    if (!open_.empty()) {
      key_ = std::move(name);
      return true;
    }
    member_ = std::move(name);
    // A later member of the name replaces an earlier one.
    if (member_ == providers_.key) {
      providers_.restart();
    } else if (member_ == models_.key) {
      models_.restart();
    }
    // Needed when the two values differ in kind. In {"providers": 1, "providers": []} the second
    // is streamed and stores nothing here, so the 1 would linger. The other way round, a list
    // followed by null, restart() drops the records and take() then reports the member as missing.
    members_.erase(member_);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

 private:
  // One of the record lists, read element by element.
  template <typename Record>
  struct Records {
    explicit Records(const char* name) : key(name) {}

    const char* key;
    // Set once the member turned out to be a list, even an empty one; it tells "no records" from
    // "no list".
    bool streamed = false;
    size_t count = 0;
    std::vector<Record> records;
    // Kept instead of thrown at once: a throw in the middle of the parse would come ahead of a
    // syntax error further on and of faults in the top-level members.
    std::optional<VornAICatalogDecodingError> failure;

    void restart() {
      streamed = false;
      count = 0;
      records.clear();
      failure.reset();
    }
    template <typename Decode>
    void add(const json& element, Decode decode) {
      // The index counts from zero over the elements met since the last restart(), so a fault in
      // the third provider is reported under "providers[2]".
      const std::string path = std::string(key) + "[" + std::to_string(count++) + "]";
      if (failure) return;  // the first fault is the one reported
      try {
        records.push_back(decode(element, path));
      } catch (const VornAICatalogDecodingError& error) {
        failure = error;
        // The records read so far will not be handed out any more, since take() throws as soon as
        // a fault is noted.
        records.clear();
      }
    }
    // The records, or the fault: of an element, or of the member itself
    // when it was no list (missing, null or another kind of value).
    template <typename Decode>
    std::vector<Record> take(const Reader& reader, Decode decode) {
      // A list is always streamed, so nothing but a missing member or another kind of value gets
      // here, and records() throws the fitting error for it.
      if (!streamed) return reader.records(key, decode);
      if (failure) throw *failure;
      // Gives the records away, leaving the list empty; a second call would not return them again.
      return std::move(records);
    }
  };
  // Where the next value belongs: the document itself, a member's value, or an element of
  // "providers" or "models". The path runs from document to members, into list and back for each
  // of the two lists, and to end when the root closes.
  enum class Place { document, members, list, end };

  // Values of other members are dropped without being built. A new top-level field has to be added
  // here as well, or the text road would report it as missing although it is there.
  bool isKnownMember() const {
    for (const char* known : {"schemaVersion", "catalogVersion", "updatedAt", "ttlSeconds", "source",
                              "providers", "models"}) {
      if (member_ == known) return true;
    }
    return false;
  }

  // The slot for a value inside the element being built.
  json* insert(json value) {
    json& parent = *open_.back();
    if (parent.is_array()) {
      // Growing the array may move its elements, which is harmless: the parent is the innermost
      // open container, so no pointer in open_ leads to one of its elements yet.
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // Assigning over an existing slot makes the last of two equal keys win: {"id": "a", "id": "b"}
    // yields "b".
    json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  // A plain value is dropped inside a skipped one, stored inside an open element, and otherwise is
  // already whole, so it goes straight to complete().
  bool scalar(json value) {
    if (skipped_ > 0) return true;
    if (!open_.empty()) {
      insert(std::move(value));
      return true;
    }
    complete(std::move(value));
    return true;
  }

  bool open(json container) {
    if (skipped_ > 0) {
      // Counts nested containers so that close() finds the right end. For an unknown member {"a":
      // [1]} the depth goes 1, 2, 1, 0, and reading resumes after the outer brace.
      ++skipped_;
      return true;
    }
    if (!open_.empty()) {
      open_.push_back(insert(std::move(container)));
      return true;
    }
    switch (place_) {
      case Place::document:
        if (container.is_object()) {
          // The root object is only noted as a place and never put in open_; otherwise the tree of
          // the whole document would build up.
          place_ = Place::members;
        } else {
          // A root array is skipped to its end rather than refused at once, so that a syntax error
          // inside it is still the one reported.
          notAnObject_ = true;
          skipped_ = 1;
        }
        return true;
      case Place::members:
        // Only an array is streamed. An object under "providers" is built like any known member
        // and later refused as no list.
        if (container.is_array() && (member_ == providers_.key || member_ == models_.key)) {
          (member_ == providers_.key ? providers_.streamed : models_.streamed) = true;
          place_ = Place::list;
          return true;
        }
        if (!isKnownMember()) {
          skipped_ = 1;
          return true;
        }
        break;
      case Place::list:
        break;
      case Place::end:
        return true;
    }
    // Starts a new value: a member's value, or one element of a list. An element of the wrong
    // kind, such as an array, is built too, and its decoder then reports that it is not an object.
    element_ = std::move(container);
    open_.push_back(&element_);
    return true;
  }

  bool close() {
    if (skipped_ > 0) {
      // Depth 0 at the document place means a root array has just closed. After a skipped member
      // the place stays at members, ready for the next name.
      if (--skipped_ == 0 && place_ == Place::document) place_ = Place::end;
      return true;
    }
    if (!open_.empty()) {
      open_.pop_back();
      // Closing the outermost container completes the element. It is moved out, so its tree is
      // gone once complete() has used it.
      if (open_.empty()) complete(std::move(element_));
      return true;
    }
    // With nothing open, the bracket closes either a record list, whose surroundings are the
    // document's members, or the root object.
    place_ = place_ == Place::list ? Place::members : Place::end;
    return true;
  }

  // A whole value at the current place: the document itself, a member's
  // value, or an element of a list.
  void complete(json value) {
    switch (place_) {
      case Place::document:
        // Only a plain value, such as 42 as the whole text, gets here; containers at the root are
        // dealt with in open().
        notAnObject_ = true;
        place_ = Place::end;
        return;
      case Place::members:
        // A plain value under an unknown name ends here; an unknown container was already skipped
        // in open().
        if (isKnownMember()) members_[member_] = std::move(value);
        return;
      case Place::list:
        if (member_ == providers_.key) {
          providers_.add(value, aiCatalogJson::decodeProvider);
        } else {
          models_.add(value, aiCatalogJson::decodeModel);
        }
        return;
      case Place::end:
        return;
    }
  }

  Place place_ = Place::document;
  bool notAnObject_ = false;
  size_t skipped_ = 0;   // depth inside a value nobody reads
  // Holds the known top-level values other than streamed lists, for the Reader that checks them
  // after the parse.
  json members_ = json::object();
  std::string member_;   // the top-level member being read
  json element_;         // the value being built, and its open containers
  std::vector<json*> open_;
  std::string key_;      // the key of the next value inside element_
  Records<VornAIProviderSpec> providers_{"providers"};
  Records<VornAIModelSpec> models_{"models"};
};

}  // namespace

namespace aiCatalogJson {

using nlohmann::json;

// Both languages must be present, though either may be empty; resolved() then falls back on the
// other one.
VornAILocalizedText decodeLocalizedText(const json& value, const std::string& path) {
  const Reader reader(value, path);
  return {reader.text("tr"), reader.text("en")};
}

VornAILocalizedList decodeLocalizedList(const json& value, const std::string& path) {
  const Reader reader(value, path);
  return {reader.texts("tr"), reader.texts("en")};
}

// Prices may be missing or null, but the currency and the free-tier flag are required once a
// pricing object is given.
VornAIModelPricing decodePricing(const json& value, const std::string& path) {
  const Reader reader(value, path);
  VornAIModelPricing pricing;
  pricing.currency = reader.text("currency");
  pricing.inputPer1M = reader.optionalReal("inputPer1M");
  pricing.outputPer1M = reader.optionalReal("outputPer1M");
  pricing.cachedInputPer1M = reader.optionalReal("cachedInputPer1M");
  pricing.cacheWritePer1M = reader.optionalReal("cacheWritePer1M");
  pricing.batchInputPer1M = reader.optionalReal("batchInputPer1M");
  pricing.batchOutputPer1M = reader.optionalReal("batchOutputPer1M");
  pricing.freeTierAvailable = reader.flag("freeTierAvailable");
  return pricing;
}

// No member is required, so even {} is accepted; a member of the wrong kind is still a fault.
VornAILocalModelSpecs decodeLocalSpecs(const json& value, const std::string& path) {
  const Reader reader(value, path);
  VornAILocalModelSpecs specs;
  specs.parameterSizeB = reader.optionalReal("parameterSizeB");
  specs.activeParametersB = reader.optionalReal("activeParametersB");
  specs.architecture = reader.optionalText("architecture");
  specs.quantizationDefault = reader.optionalText("quantizationDefault");
  specs.quantizations = reader.optionalTexts("quantizations");
  specs.minRamGb = reader.optionalReal("minRamGb");
  specs.recommendedRamGb = reader.optionalReal("recommendedRamGb");
  specs.diskSizeGb = reader.optionalReal("diskSizeGb");
  specs.kvCacheMbPer4k = reader.optionalInteger("kvCacheMbPer4k");
  specs.appleSiliconOptimized = reader.optionalFlag("appleSiliconOptimized");
  specs.ollamaTag = reader.optionalText("ollamaTag");
  specs.lmStudioId = reader.optionalText("lmStudioId");
  specs.mlxRepo = reader.optionalText("mlxRepo");
  specs.huggingFaceRepo = reader.optionalText("huggingFaceRepo");
  return specs;
}

// All members are required, so a provider without, say, a key prefix has to carry an empty text.
// The reads run from top to bottom, and the first fault met is the one reported.
VornAIProviderSpec decodeProvider(const json& value, const std::string& path) {
  const Reader reader(value, path);
  VornAIProviderSpec provider;
  provider.id = reader.text("id");
  provider.name = reader.text("name");
  provider.shortName = reader.text("shortName");
  provider.deployment = reader.text("deployment");
  provider.apiFormat = reader.text("apiFormat");
  provider.defaultBaseUrl = reader.text("defaultBaseUrl");
  provider.chatPath = reader.text("chatPath");
  provider.modelsPath = reader.text("modelsPath");
  provider.authType = reader.text("authType");
  provider.authHeader = reader.text("authHeader");
  provider.requiresApiKey = reader.flag("requiresApiKey");
  provider.apiKeyPrefix = reader.text("apiKeyPrefix");
  provider.website = reader.text("website");
  provider.apiKeyUrl = reader.text("apiKeyUrl");
  provider.docsUrl = reader.text("docsUrl");
  provider.status = reader.text("status");
  provider.accentColor = reader.text("accentColor");
  provider.sortOrder = reader.integer("sortOrder");
  provider.description = reader.record("description", decodeLocalizedText);
  return provider;
}

// The order of these reads decides which of several faults is reported. Both decoding roads call
// this function, so they agree on it.
VornAIModelSpec decodeModel(const json& value, const std::string& path) {
  const Reader reader(value, path);
  VornAIModelSpec model;
  model.id = reader.text("id");
  model.providerId = reader.text("providerId");
  model.apiModelId = reader.text("apiModelId");
  model.aliases = reader.texts("aliases");
  model.displayName = reader.text("displayName");
  model.family = reader.text("family");
  model.vendor = reader.text("vendor");
  model.tier = reader.text("tier");
  model.deployment = reader.text("deployment");
  model.status = reader.text("status");
  model.releaseDate = reader.optionalText("releaseDate");
  model.knowledgeCutoff = reader.optionalText("knowledgeCutoff");
  model.license = reader.optionalText("license");
  model.contextWindow = reader.integer("contextWindow");
  model.maxOutputTokens = reader.integer("maxOutputTokens");
  model.defaultMaxOutputTokens = reader.integer("defaultMaxOutputTokens");
  model.defaultTemperature = reader.real("defaultTemperature");
  model.supportsTemperature = reader.flag("supportsTemperature");
  model.usesMaxCompletionTokens = reader.flag("usesMaxCompletionTokens");
  model.modalities = reader.record("modalities", decodeModalities);
  model.capabilities = reader.record("capabilities", decodeCapabilities);
  model.reasoningEffortLevels = reader.texts("reasoningEffortLevels");
  // These three may be missing or null as a whole. When one is given, its own required members
  // apply, so a pricing object without "currency" refuses the model.
  model.pricing = reader.optionalRecord("pricing", decodePricing);
  model.performance = reader.optionalRecord("performance", decodePerformance);
  model.localSpecs = reader.optionalRecord("localSpecs", decodeLocalSpecs);
  model.recommendedFor = reader.texts("recommendedFor");
  model.tags = reader.texts("tags");
  model.sortOrder = reader.integer("sortOrder");
  model.summary = reader.record("summary", decodeLocalizedText);
  model.strengths = reader.record("strengths", decodeLocalizedList);
  model.limitations = reader.record("limitations", decodeLocalizedList);
  return model;
}

// The JSON library makes an object of a braced list whose entries are all pairs that start with a
// text; the encoders below rely on that.
json encode(const VornAILocalizedText& text) { return {{"tr", text.tr}, {"en", text.en}}; }

json encode(const VornAILocalizedList& list) { return {{"tr", list.tr}, {"en", list.en}}; }

json encode(const VornAIModelPricing& pricing) {
  json object{{"currency", pricing.currency}, {"freeTierAvailable", pricing.freeTierAvailable}};
  putOptional(object, "inputPer1M", pricing.inputPer1M);
  putOptional(object, "outputPer1M", pricing.outputPer1M);
  putOptional(object, "cachedInputPer1M", pricing.cachedInputPer1M);
  putOptional(object, "cacheWritePer1M", pricing.cacheWritePer1M);
  putOptional(object, "batchInputPer1M", pricing.batchInputPer1M);
  putOptional(object, "batchOutputPer1M", pricing.batchOutputPer1M);
  return object;
}

json encode(const VornAIModelPerformance& performance) {
  json object{{"speedTier", performance.speedTier}};
  putOptional(object, "tokensPerSecEstimate", performance.tokensPerSecEstimate);
  putOptional(object, "ttftMsEstimate", performance.ttftMsEstimate);
  putOptional(object, "qualityScore", performance.qualityScore);
  putOptional(object, "codingScore", performance.codingScore);
  putOptional(object, "agenticScore", performance.agenticScore);
  putOptional(object, "visionScore", performance.visionScore);
  putOptional(object, "reasoningScore", performance.reasoningScore);
  return object;
}

json encode(const VornAILocalModelSpecs& specs) {
  // Made an object explicitly, as a default JSON value is null. Specs without any value must come
  // out as {}, since null would be decoded as no specs at all.
  json object = json::object();
  putOptional(object, "parameterSizeB", specs.parameterSizeB);
  putOptional(object, "activeParametersB", specs.activeParametersB);
  putOptional(object, "architecture", specs.architecture);
  putOptional(object, "quantizationDefault", specs.quantizationDefault);
  putOptional(object, "quantizations", specs.quantizations);
  putOptional(object, "minRamGb", specs.minRamGb);
  putOptional(object, "recommendedRamGb", specs.recommendedRamGb);
  putOptional(object, "diskSizeGb", specs.diskSizeGb);
  putOptional(object, "kvCacheMbPer4k", specs.kvCacheMbPer4k);
  putOptional(object, "appleSiliconOptimized", specs.appleSiliconOptimized);
  putOptional(object, "ollamaTag", specs.ollamaTag);
  putOptional(object, "lmStudioId", specs.lmStudioId);
  putOptional(object, "mlxRepo", specs.mlxRepo);
  putOptional(object, "huggingFaceRepo", specs.huggingFaceRepo);
  return object;
}

// Must write each key decodeProvider() requires, or an encoded catalogue could not be read back.
json encode(const VornAIProviderSpec& provider) {
  return {{"id", provider.id},
          {"name", provider.name},
          {"shortName", provider.shortName},
          {"deployment", provider.deployment},
          {"apiFormat", provider.apiFormat},
          {"defaultBaseUrl", provider.defaultBaseUrl},
          {"chatPath", provider.chatPath},
          {"modelsPath", provider.modelsPath},
          {"authType", provider.authType},
          {"authHeader", provider.authHeader},
          {"requiresApiKey", provider.requiresApiKey},
          {"apiKeyPrefix", provider.apiKeyPrefix},
          {"website", provider.website},
          {"apiKeyUrl", provider.apiKeyUrl},
          {"docsUrl", provider.docsUrl},
          {"status", provider.status},
          {"accentColor", provider.accentColor},
          {"sortOrder", provider.sortOrder},
          {"description", encode(provider.description)}};
}

json encode(const VornAIModelSpec& model) {
  // Mirrors decodeModel(): a key that is required there is written here in any case, and the
  // optional ones follow below only when they hold a value.
  const auto& flags = model.capabilities;
  json object{{"id", model.id},
              {"providerId", model.providerId},
              {"apiModelId", model.apiModelId},
              {"aliases", model.aliases},
              {"displayName", model.displayName},
              {"family", model.family},
              {"vendor", model.vendor},
              {"tier", model.tier},
              {"deployment", model.deployment},
              {"status", model.status},
              {"contextWindow", model.contextWindow},
              {"maxOutputTokens", model.maxOutputTokens},
              {"defaultMaxOutputTokens", model.defaultMaxOutputTokens},
              {"defaultTemperature", model.defaultTemperature},
              {"supportsTemperature", model.supportsTemperature},
              {"usesMaxCompletionTokens", model.usesMaxCompletionTokens},
              {"modalities", {{"input", model.modalities.input}, {"output", model.modalities.output}}},
              {"capabilities",
               {{"toolCalling", flags.toolCalling},
                {"parallelToolCalling", flags.parallelToolCalling},
                {"vision", flags.vision},
                {"reasoning", flags.reasoning},
                {"structuredOutputs", flags.structuredOutputs},
                {"jsonMode", flags.jsonMode},
                {"streaming", flags.streaming},
                {"systemPrompt", flags.systemPrompt},
                {"promptCaching", flags.promptCaching},
                {"webSearch", flags.webSearch},
                {"computerUse", flags.computerUse},
                {"codeExecution", flags.codeExecution},
                {"pdfInput", flags.pdfInput},
                {"audioInput", flags.audioInput},
                {"audioOutput", flags.audioOutput}}},
              {"reasoningEffortLevels", model.reasoningEffortLevels},
              {"recommendedFor", model.recommendedFor},
              {"tags", model.tags},
              {"sortOrder", model.sortOrder},
              {"summary", encode(model.summary)},
              {"strengths", encode(model.strengths)},
              {"limitations", encode(model.limitations)}};
  putOptional(object, "releaseDate", model.releaseDate);
  putOptional(object, "knowledgeCutoff", model.knowledgeCutoff);
  putOptional(object, "license", model.license);
  // The optional records need encode() first, as putOptional() assigns values the JSON library can
  // convert by itself.
  if (model.pricing) object["pricing"] = encode(*model.pricing);
  if (model.performance) object["performance"] = encode(*model.performance);
  if (model.localSpecs) object["localSpecs"] = encode(*model.localSpecs);
  return object;
}

}  // namespace aiCatalogJson

// Prefers the asked language and falls back on the other when that text is empty; only when both
// are empty is the result empty. Any language but Turkish reads the English text first. The
// reference leads into this object and lasts no longer than it does.
const std::string& VornAILocalizedText::resolved(VornLanguage language) const {
  if (language == VornLanguage::tr) return tr.empty() ? en : tr;
  return en.empty() ? tr : en;
}

// Falls back on the whole list, not entry by entry: one Turkish entry is enough to hide a longer
// English list.
const std::vector<std::string>& VornAILocalizedList::resolved(VornLanguage language) const {
  if (language == VornLanguage::tr) return tr.empty() ? en : tr;
  return en.empty() ? tr : en;
}

// An absent price counts as 0, so a pricing without input and output prices is free too. Cached
// and batch prices and the free-tier flag play no part.
bool VornAIModelPricing::isFree() const { return inputPer1M.value_or(0) == 0 && outputPer1M.value_or(0) == 0; }

// Case does not matter but blanks do: "Local" is local, " local" is not.
bool VornAIProviderSpec::isLocal() const { return unicode::lowercased(deployment) == "local"; }

bool VornAIModelSpec::isLocal() const { return unicode::lowercased(deployment) == "local"; }

namespace aiRamFit {

std::string_view rawValue(VornAIRamFit fit) {
  switch (fit) {
    case VornAIRamFit::comfortable:
      return "comfortable";
    case VornAIRamFit::tight:
      return "tight";
    case VornAIRamFit::exceeds:
      return "exceeds";
    case VornAIRamFit::cloud:
      return "cloud";
  }
  // Reached only with a value that is no enumerator.
  return "cloud";
}

// Searches by way of rawValue(), so the names are written down in one place; a new enumerator must
// join this list to be found. The match is exact: "Tight" gives nothing.
std::optional<VornAIRamFit> fromRawValue(std::string_view raw) {
  for (const auto fit : {VornAIRamFit::comfortable, VornAIRamFit::tight, VornAIRamFit::exceeds, VornAIRamFit::cloud}) {
    if (rawValue(fit) == raw) return fit;
  }
  return std::nullopt;
}

}  // namespace aiRamFit

VornAIRamFit VornAIModelSpec::ramFit(double hostRamGB) const {
  // A local model without specs also counts as cloud, for there is nothing to compare the memory
  // with.
  if (!isLocal() || !localSpecs) return VornAIRamFit::cloud;
  // Without figures, a model needs 8 and is comfortable from 8 * 1.5 = 12, so a host with 16 is
  // comfortable, one with 8 tight, and one with 7.5 exceeded. A stated minimum of 16 alone puts
  // the comfortable mark at 24.
  const double minimum = localSpecs->minRamGb.value_or(8);
  const double recommended = localSpecs->recommendedRamGb.value_or(minimum * 1.5);
  // The recommended amount is asked first and both limits are inclusive: exactly 12 is already
  // comfortable in the example above.
  if (hostRamGB >= recommended) return VornAIRamFit::comfortable;
  if (hostRamGB >= minimum) return VornAIRamFit::tight;
  return VornAIRamFit::exceeds;
}

// Reads the members in the same order as DocumentText::decode(), so that both report the same
// first fault. A new field has to go into both, and into encoded().
VornAIModelCatalogDocument VornAIModelCatalogDocument::decode(const nlohmann::json& value) {
  const Reader reader(value, "");
  VornAIModelCatalogDocument document;
  document.schemaVersion = reader.integer("schemaVersion");
  document.catalogVersion = reader.text("catalogVersion");
  document.updatedAt = reader.text("updatedAt");
  document.ttlSeconds = reader.integer("ttlSeconds");
  document.source = reader.text("source");
  document.providers = reader.records("providers", aiCatalogJson::decodeProvider);
  document.models = reader.records("models", aiCatalogJson::decodeModel);
  return document;
}

VornAIModelCatalogDocument VornAIModelCatalogDocument::decode(std::string_view text) {
  // A fresh object for each text, since its parse state serves only one.
  return DocumentText().decode(text);
}

nlohmann::json VornAIModelCatalogDocument::encoded() const {
  // Starts as an array so that an empty catalogue writes [] and not null, which decode() would
  // report as missing.
  nlohmann::json providerList = nlohmann::json::array();
  for (const auto& provider : providers) providerList.push_back(aiCatalogJson::encode(provider));
  nlohmann::json modelList = nlohmann::json::array();
  for (const auto& model : models) modelList.push_back(aiCatalogJson::encode(model));
  return {{"schemaVersion", schemaVersion},
          {"catalogVersion", catalogVersion},
          {"updatedAt", updatedAt},
          {"ttlSeconds", ttlSeconds},
          {"source", source},
          {"providers", std::move(providerList)},
          {"models", std::move(modelList)}};
}

// Returns the first provider whose id matches, or null. The id is folded but not trimmed, unlike
// in model(). The pointer leads into `providers` and is void once that list changes or the
// document goes.
const VornAIProviderSpec* VornAIModelCatalogDocument::provider(std::string_view id) const {
  const std::string key = unicode::lowercased(id);
  for (const auto& candidate : providers) {
    if (equalsFolded(candidate.id, key)) return &candidate;
  }
  return nullptr;
}

const VornAIModelSpec* VornAIModelCatalogDocument::model(std::string_view idOrAlias) const {
  const std::string key = unicode::lowercased(unicode::trimmingWhitespace(idOrAlias));
  // Without this, a blank name would match a model whose own API name or alias is empty.
  if (key.empty()) return nullptr;
  for (const auto& candidate : models) {
    // All names of one model are tried before the next model, so an alias of an earlier model wins
    // over the id of a later one. The pointer leads into `models`, with the same limits as in
    // provider().
    if (equalsFolded(candidate.id, key) || equalsFolded(candidate.apiModelId, key)) return &candidate;
    for (const auto& alias : candidate.aliases) {
      if (equalsFolded(alias, key)) return &candidate;
    }
  }
  return nullptr;
}

std::vector<VornAIModelSpec> VornAIModelCatalogDocument::filteredModels(
    const std::optional<std::string>& providerId, const std::optional<std::string>& deployment,
    const std::optional<std::string>& recommendedFor, bool requiringToolCalling, bool requiringVision) const {
  // Folds a filter once instead of once per model. An empty text counts as no filter, just like an
  // absent one.
  const auto folded = [](const std::optional<std::string>& text) -> std::optional<std::string> {
    return text && !text->empty() ? std::optional(unicode::lowercased(*text)) : std::nullopt;
  };
  const auto provider = folded(providerId);
  const auto place = folded(deployment);
  const bool byUse = recommendedFor && !recommendedFor->empty();
  std::vector<VornAIModelSpec> kept;
  for (const auto& model : models) {
    if (provider && !equalsFolded(model.providerId, *provider)) continue;
    if (place && !equalsFolded(model.deployment, *place)) continue;
    // Compared exactly, case included, unlike the provider and the deployment: "Coding" does not
    // find "coding".
    if (byUse && std::find(model.recommendedFor.begin(), model.recommendedFor.end(), *recommendedFor) ==
                     model.recommendedFor.end()) {
      continue;
    }
    if (requiringToolCalling && !model.capabilities.toolCalling) continue;
    if (requiringVision && !model.capabilities.vision) continue;
    // A model gets here only after passing each filter that was set. The result holds copies in
    // catalogue order, so it stays valid apart from the document.
    kept.push_back(model);
  }
  return kept;
}

}  // namespace vorn
