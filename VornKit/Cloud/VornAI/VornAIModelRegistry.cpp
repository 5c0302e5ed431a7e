/*
 * Keeps one catalogue document and its sync record in memory, fills them from disk or the shipped
 * copy on first use, and replaces them when a download succeeds. loadCurrent is the entry point
 * for the rest: syncIfNeeded and discoverLocalModels both begin with its copy, so neither needs an
 * earlier call to have loaded anything. A sync goes from the freshness check through the address
 * check and the request to decoding, then writes the disk, and only then changes the memory. Two
 * locks split the work: stateLock_ guards the pair in memory and writeLock_ the files, and neither
 * is held during a request. Discovery changes no state; it turns the replies of the local servers
 * into entries matched against the current document.
 */
#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"

#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/System/ApplicationContext.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKit/Utilities/JsonText.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifndef VORNKIT_SOURCE_ROOT
#error "VORNKIT_SOURCE_ROOT must name the kit's source folder"
#endif

namespace vorn {
namespace {

using nlohmann::json;

// Treats a blank value as an absent one, so resolvedCatalogURL moves on to its next source. The
// result is a copy and outlives the text it came from.
std::optional<std::string> nonBlank(std::optional<std::string_view> candidate) {
  if (!candidate) return std::nullopt;
  const auto trimmed = unicode::trimmingWhitespace(*candidate);
  return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

std::string_view withoutSlashesAtEnds(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

// The last resort when no shipped copy can be read. It gets no models here and a lifetime of 21600
// seconds, which is six hours.
VornAIModelCatalogDocument emptyDocument(std::chrono::system_clock::time_point now) {
  VornAIModelCatalogDocument document;
  document.schemaVersion = 1;
  document.catalogVersion = "fallback";
  document.updatedAt = iso8601::formatSeconds(now);
  document.ttlSeconds = 21600;
  document.source = std::string(VornAIModelRegistry::defaultCatalogURL);
  return document;
}

// A file that cannot be read and one that cannot be decoded both end in nothing; callers need no
// reason, since they fall back in either case.
std::optional<VornAIModelCatalogDocument> readDocument(const std::filesystem::path& file) {
  std::error_code error;
  const auto text = readWholeFile(file, error, VornAIModelRegistry::maximumDocumentBytes);
  if (!text) return std::nullopt;
  try {
    return VornAIModelCatalogDocument::decode(std::string_view(*text));
  } catch (const VornAICatalogDecodingError&) {
    return std::nullopt;
  }
}

// A resource named by the environment is the only candidate, so a missing one leads to the empty
// document and not to the installed copy. Without it, the application's resources come before the
// source folder.
VornAIModelCatalogDocument shippedDocument(const std::optional<std::filesystem::path>& resource,
                                           std::chrono::system_clock::time_point now) {
  std::vector<std::filesystem::path> candidates;
  if (resource) {
    candidates.push_back(*resource);
  } else {
    if (const auto resources = applicationResourcesDirectory()) {
      candidates.push_back(*resources / VornAIModelRegistry::bundledResourceName);
    }
    candidates.push_back(std::filesystem::path(VORNKIT_SOURCE_ROOT) / "Resources" /
                         VornAIModelRegistry::bundledResourceName);
  }
  for (const auto& candidate : candidates) {
    std::error_code error;
    // The error_code overload keeps a failing check from throwing; such a candidate counts as
    // missing and the next is tried.
    if (!std::filesystem::exists(candidate, error)) continue;
    // The first copy found is the shipped one, readable or not.
    return readDocument(candidate).value_or(emptyDocument(now));
  }
  return emptyDocument(now);
}

std::optional<int64_t> wholeNumber(const json& value) {
  // Unsigned values must be tested first, because the JSON library also reports them as integers,
  // and one above INT64_MAX would then come out negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    return number <= static_cast<uint64_t>(INT64_MAX) ? std::optional(static_cast<int64_t>(number)) : std::nullopt;
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The lower bound, -2^63, is a valid int64_t and is included. The upper bound, 2^63, is one
    // too many and is excluded; INT64_MAX itself has no exact double. Outside this range the cast
    // would be undefined. Inside it the fraction is dropped, so 1.9 becomes 1.
    if (std::isfinite(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
      return static_cast<int64_t>(number);
    }
  }
  return std::nullopt;
}

// The pointer leads into `object` itself, so it holds only while that value lives unchanged.
const std::string* nonEmptyString(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) return nullptr;
  return found->get_ptr<const std::string*>();
}

// The list under `key` of a reply object; nothing when the reply is none.
const json* replyList(const std::optional<json>& reply, const char* key) {
  if (!reply || !reply->is_object()) return nullptr;
  const auto found = reply->find(key);
  return found != reply->end() && found->is_array() ? &*found : nullptr;
}

// The prefixed name wins: for "ollama/llama3" an entry of exactly that name is taken before one
// named "llama3". The entry is copied, so the result does not depend on the document's lifetime.
std::optional<VornAIModelSpec> matchFor(const VornAIModelCatalogDocument& document, const std::string& prefixed,
                                        const std::string& bare) {
  if (const auto* match = document.model(prefixed)) return *match;
  if (const auto* match = document.model(bare)) return *match;
  return std::nullopt;
}

}  // namespace

namespace aiCatalogOrigin {

// These words are stored in the sync record. Changing one makes records already on disk
// undecodable, and loadCurrent then builds a new record without a tag or check time.
std::string_view rawValue(VornAICatalogOrigin origin) {
  switch (origin) {
    case VornAICatalogOrigin::remote:
      return "remote";
    case VornAICatalogOrigin::localCache:
      return "localCache";
    case VornAICatalogOrigin::bundled:
      return "bundled";
  }
  return "bundled";
}

std::optional<VornAICatalogOrigin> fromRawValue(std::string_view raw) {
  // Searching through rawValue keeps both directions in agreement, but a new origin must also be
  // added to this list or its records will not decode.
  for (const auto origin :
       {VornAICatalogOrigin::remote, VornAICatalogOrigin::localCache, VornAICatalogOrigin::bundled}) {
    if (rawValue(origin) == raw) return origin;
  }
  return std::nullopt;
}

}  // namespace aiCatalogOrigin

std::optional<VornAIModelSyncMeta> VornAIModelSyncMeta::decode(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  bool wellTyped = true;
  const auto optionalText = [&](const char* key) -> std::optional<std::string> {
    const auto found = value.find(key);
    if (found == value.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) {
      // The lambda cannot leave decode by itself, so it sets a flag. The flag is tested after all
      // the keys were read, which lets a wrong type in an optional value reject the whole record.
      wellTyped = false;
      return std::nullopt;
    }
    return found->get<std::string>();
  };
  VornAIModelSyncMeta meta;
  meta.etag = optionalText("etag");
  meta.lastSyncedAt = optionalText("lastSyncedAt");
  meta.lastCheckedAt = optionalText("lastCheckedAt");
  meta.catalogVersion = optionalText("catalogVersion");
  const auto source = optionalText("sourceUrl");
  const auto origin = optionalText("origin");
  const auto knownOrigin = origin ? aiCatalogOrigin::fromRawValue(*origin) : std::nullopt;
  if (!wellTyped || !source || !knownOrigin) return std::nullopt;
  meta.sourceUrl = *source;
  meta.origin = *knownOrigin;
  return meta;
}

nlohmann::json VornAIModelSyncMeta::encoded() const {
  nlohmann::json object{{"sourceUrl", sourceUrl}, {"origin", std::string(aiCatalogOrigin::rawValue(origin))}};
  if (etag) object["etag"] = *etag;
  if (lastSyncedAt) object["lastSyncedAt"] = *lastSyncedAt;
  if (lastCheckedAt) object["lastCheckedAt"] = *lastCheckedAt;
  if (catalogVersion) object["catalogVersion"] = *catalogVersion;
  return object;
}

VornAIModelRegistry::VornAIModelRegistry(std::optional<std::filesystem::path> cacheDirectory,
                                         std::optional<std::string> remoteURLOverride,
                                         std::shared_ptr<VornHttpSession> session,
                                         VornAIModelRegistryEnvironment environment)
    : cacheDirectory_(cacheDirectory ? std::move(*cacheDirectory) : defaultCacheDirectory()),
      remoteURLOverride_(std::move(remoteURLOverride)),
      session_(std::move(session)),
      environment_(std::move(environment)) {}

const std::shared_ptr<VornAIModelRegistry>& VornAIModelRegistry::shared() {
  // A local static is built once, on first use, even when several threads arrive together.
  static const auto registry = std::make_shared<VornAIModelRegistry>(std::nullopt, std::nullopt,
                                                                     VornHttpSession::makeCurl(maximumDocumentBytes));
  return registry;
}

std::filesystem::path VornAIModelRegistry::defaultCacheDirectory() {
  return ownFolderPath(OwnFolder::aiModels);
}

std::string VornAIModelRegistry::resolvedCatalogURL(std::optional<std::string_view> override,
                                                    const VornUserDefaults& defaults) {
  auto chosen = nonBlank(override);
  if (!chosen) {
    const char* environment = std::getenv("VELMORA_AI_MODELS_URL");
    // A variable that is not set gives a null pointer, from which no string_view may be built.
    chosen = nonBlank(environment == nullptr ? std::nullopt : std::optional<std::string_view>(environment));
  }
  if (!chosen) {
    const auto stored = defaults.string(catalogURLDefaultsKey);
    chosen = nonBlank(stored ? std::optional<std::string_view>(*stored) : std::nullopt);
  }
  return chosen ? *chosen : std::string(defaultCatalogURL);
}

// Unlike bundledFallback, this has no registry at hand, so it uses the system clock and the usual
// places for the resource.
VornAIModelCatalogDocument VornAIModelRegistry::loadBundledFallback() {
  return shippedDocument(std::nullopt, std::chrono::system_clock::now());
}

VornAIModelCatalogDocument VornAIModelRegistry::bundledFallback() const {
  return shippedDocument(environment_.bundledResource, now());
}

std::chrono::system_clock::time_point VornAIModelRegistry::now() const {
  return environment_.clock ? environment_.clock() : std::chrono::system_clock::now();
}

// Resolved anew at each call, so a changed default or environment variable takes effect at the
// next sync without a new registry.
std::string VornAIModelRegistry::catalogURL() const {
  return resolvedCatalogURL(remoteURLOverride_ ? std::optional<std::string_view>(*remoteURLOverride_) : std::nullopt);
}

VornAIModelCatalogState VornAIModelRegistry::loadCurrent() {
  // Held through the disk reads, so threads that arrive together load once and the later ones copy
  // the result. The lock is not recursive: a clock supplied by the environment can run under it
  // and must not call loadCurrent.
  const std::lock_guard guard(stateLock_);
  if (inMemoryDocument_ && inMemoryMeta_) {
    return {*inMemoryDocument_, *inMemoryMeta_};
  }
  std::optional<VornAIModelSyncMeta> meta;
  {
    std::error_code error;
    if (const auto text = readWholeFile(metaFileURL(), error, 1 << 20)) {
      // Text that is not JSON becomes a null value here, which the record's decode refuses because
      // it is not an object.
      meta = VornAIModelSyncMeta::decode(vorn::json::decode(*text).value_or(nullptr));
    }
  }
  auto document = readDocument(modelsFileURL());
  // A cached document without models counts as no cache. One with models is kept even when its
  // record is lost; the new record has no check time, so the next sync asks the server, and no
  // tag, so it asks for the full document.
  if (document && !document->models.empty()) {
    if (!meta) {
      meta = VornAIModelSyncMeta{std::nullopt,
                                 std::nullopt,
                                 std::nullopt,
                                 catalogURL(),
                                 document->catalogVersion,
                                 VornAICatalogOrigin::localCache};
    }
  } else {
    document = bundledFallback();
    // Replaces any record read above. Its tag would describe a document that is not held, and a
    // 304 answer to it would leave the shipped copy in place as if it were current.
    meta = VornAIModelSyncMeta{
        std::nullopt, std::nullopt, std::nullopt, catalogURL(), document->catalogVersion, VornAICatalogOrigin::bundled};
  }
  inMemoryDocument_ = std::move(document);
  inMemoryMeta_ = std::move(meta);
  return {*inMemoryDocument_, *inMemoryMeta_};
}

VornAIModelSyncResult VornAIModelRegistry::syncIfNeeded(bool force, std::stop_token stop) {
  const auto current = loadCurrent();
  // The two results prepared here differ only in the flag: `unchanged` means there was no need to
  // ask, `unreachable` that the catalogue was wanted and not obtained.
  VornAIModelSyncResult unchanged{current.document, current.meta, false, std::nullopt};
  VornAIModelSyncResult unreachable = unchanged;
  unreachable.catalogUnreachable = true;
  const std::string address = catalogURL();

  if (!force && current.meta.lastCheckedAt) {
    if (const auto checked = iso8601::parse(*current.meta.lastCheckedAt)) {
      // A check time in the future proves nothing about freshness.
      const int64_t elapsed = std::chrono::duration_cast<std::chrono::seconds>(now() - *checked).count();
      // The minimum keeps a short lifetime from causing constant requests: with ttlSeconds 60 the
      // period is 300 seconds. With 21600, a check 21599 seconds old is still fresh and one 21600
      // seconds old is not. A check time that cannot be parsed skips this test and leads to a
      // request.
      const int64_t freshFor = std::max(current.document.ttlSeconds, minimumFreshSeconds);
      if (elapsed >= 0 && elapsed < freshFor) {
        return unchanged;
      }
    }
  }
  // The catalogue decides which addresses the settings offer: it comes only
  // over https, or plain http from this machine.
  if (!webAddress::isSecureOrLoopback(address)) {
    return unreachable;
  }

  VornHttpRequest request;
  request.method = "GET";
  request.url = address;
  request.timeout = environment_.catalogTimeout;
  request.followsHttpsRedirects = true;
  request.headers = {{"Accept", "application/json"}, {"User-Agent", "VornKit-AICatalog/1.0"}};
  // A forced sync leaves the tag out, so the server has no condition to answer with 304 and sends
  // the document itself.
  if (!force && current.meta.etag && !current.meta.etag->empty()) {
    request.headers.emplace_back("If-None-Match", *current.meta.etag);
  }
  // Taken before the request, so the freshness period counts from the asking and not from the end
  // of a slow transfer.
  const std::string noted = iso8601::formatSeconds(now());

  VornHttpResponse response;
  try {
    response = session_->send(request, std::move(stop));
  } catch (const VornHttpTransferError&) {
    // Failures leave lastCheckedAt as it was, so the next call tries again without waiting out a
    // freshness period.
    return unreachable;
  }
  if (response.status == 304) {
    VornAIModelSyncMeta meta = current.meta;
    meta.lastCheckedAt = noted;
    meta.sourceUrl = address;
    std::optional<std::string> failure;
    {
      const std::lock_guard writing(writeLock_);
      failure = persistMeta(meta);
    }
    {
      const std::lock_guard guard(stateLock_);
      inMemoryMeta_ = meta;
    }
    return {current.document, meta, false, failure};
  }
  // 304 lies outside this range and must have been handled before.
  if (response.status < 200 || response.status > 299) {
    return unreachable;
  }
  VornAIModelCatalogDocument document;
  try {
    document = VornAIModelCatalogDocument::decode(std::string_view(response.body));
  } catch (const VornAICatalogDecodingError&) {
    return unreachable;
  }
  // An empty catalogue would wipe the choices on show, and loadCurrent would reject it as a cache
  // anyway.
  if (document.models.empty()) {
    return unreachable;
  }
  const auto etag = response.header("ETag");
  const VornAIModelSyncMeta meta{etag ? etag : current.meta.etag, noted, noted, address, document.catalogVersion,
                                 VornAICatalogOrigin::remote};
  std::optional<std::string> failure;
  {
    // One lock spans both writes, so overlapping syncs cannot mix their files. It is not
    // stateLock_, so loadCurrent need not wait for the disk.
    const std::lock_guard writing(writeLock_);
    // The body is stored as received, not encoded again, so the cache does not depend on what the
    // decoder keeps.
    failure = persistAtomic(response.body, modelsFileURL());
    // A record naming the new tag beside the old document would make the
    // server confirm a document this cache does not hold.
    if (!failure) {
      failure = persistMeta(meta);
    }
  }
  {
    // Done even when a write failed: the new document serves this process, and the failure travels
    // in the result. Both members change under one lock, so a parallel loadCurrent cannot copy
    // this document with the earlier record.
    const std::lock_guard guard(stateLock_);
    inMemoryDocument_ = document;
    inMemoryMeta_ = meta;
  }
  return {std::move(document), meta, true, failure};
}

std::optional<std::string> VornAIModelRegistry::persistAtomic(std::string_view bytes,
                                                              const std::filesystem::path& target) const {
  // The cache's files are its own: a link at a file's name is replaced by
  // the file, never written through into whatever it leads to.
  AtomicWriteOptions options{true, 0644};
  options.followLinks = false;
  const std::error_code error = writeFileAtomically(target, bytes, options);
  if (error) {
    // Only the file's name is given, not its folder, as in "models.json: " followed by the
    // system's message.
    return target.filename().string() + ": " + error.message();
  }
  return std::nullopt;
}

// Callers hold writeLock_; nothing is locked here.
std::optional<std::string> VornAIModelRegistry::persistMeta(const VornAIModelSyncMeta& meta) const {
  return persistAtomic(meta.encoded().dump(2) + "\n", metaFileURL());
}

// A bad address, a failed transfer, an error status and a reply that is no object all give
// nothing, so a server that is not running looks like one without models.
std::optional<nlohmann::json> VornAIModelRegistry::fetchJson(const std::string& address, std::stop_token stop) const {
  const auto parts = webAddress::parse(address);
  if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return std::nullopt;
  VornHttpRequest request;
  request.method = "GET";
  request.url = address;
  request.timeout = environment_.discoveryTimeout;
  try {
    const auto response = session_->send(request, std::move(stop));
    if (response.status < 200 || response.status > 299) return std::nullopt;
    std::optional<nlohmann::json> value = vorn::json::decode(response.body);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
  } catch (const VornHttpTransferError&) {
    return std::nullopt;
  }
}

std::vector<VornAIDiscoveredLocalModel> VornAIModelRegistry::discoverLocalModels(std::string_view ollamaBaseURL,
                                                                                 std::string_view lmStudioBaseURL,
                                                                                 std::stop_token stop) {
  // Matches are made against the document held now. To match models from a new catalogue, the sync
  // must finish before this call.
  const auto document = loadCurrent().document;
  std::vector<VornAIDiscoveredLocalModel> found;

  // The servers are asked one after the other, so with the default limits of 1.4 seconds each the
  // two waits can add up to about 2.8 seconds. `stop` is copied here because the second request
  // needs it too.
  const auto tags = fetchJson(std::string(withoutSlashesAtEnds(ollamaBaseURL)) + "/api/tags", stop);
  if (const nlohmann::json* models = replyList(tags, "models")) {
    for (const auto& element : *models) {
      if (!element.is_object()) continue;
      const std::string* name = nonEmptyString(element, "name");
      if (name == nullptr) continue;
      VornAIDiscoveredLocalModel model;
      model.id = "ollama/" + *name;
      model.providerId = "ollama";
      model.apiModelId = *name;
      const auto size = element.find("size");
      // A missing size, or one that is not a number, leaves sizeBytes empty; the model is still
      // listed.
      if (size != element.end() && size->is_number()) model.sizeBytes = wholeNumber(*size);
      model.catalogMatch = matchFor(document, model.id, *name);
      // Without a match, "llama3" is shown as "llama3 (Ollama)".
      model.displayName = model.catalogMatch ? model.catalogMatch->displayName : *name + " (Ollama)";
      found.push_back(std::move(model));
    }
  }

  const auto listed = fetchJson(std::string(withoutSlashesAtEnds(lmStudioBaseURL)) + "/models", stop);
  if (const nlohmann::json* models = replyList(listed, "data")) {
    for (const auto& element : *models) {
      if (!element.is_object()) continue;
      const std::string* id = nonEmptyString(element, "id");
      if (id == nullptr) continue;
      VornAIDiscoveredLocalModel model;
      model.id = "lmstudio/" + *id;
      model.providerId = "lmstudio";
      model.apiModelId = *id;
      model.catalogMatch = matchFor(document, model.id, *id);
      model.displayName = model.catalogMatch ? model.catalogMatch->displayName : *id + " (LM Studio)";
      found.push_back(std::move(model));
    }
  }
  // Ollama's models come first, each group in its server's order. A model held by both servers
  // appears twice, told apart by the prefix of its id.
  return found;
}

}  // namespace vorn
