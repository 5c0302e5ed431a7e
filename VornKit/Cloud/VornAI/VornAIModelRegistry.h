#pragma once
// The model catalogue as the kit keeps it: downloaded from its address at
// most once per freshness period (entity-tag revalidation), cached as
// "models.json" with its sync record "sync-meta.json" under
// $XDG_DATA_HOME/Velmora/AI, and replaced by the copy shipped in the kit's
// resources when neither a usable cache nor an answer exists. It also asks
// the local Ollama and LM Studio servers which models they hold and matches
// them to catalogue entries.
//
// Nothing here throws: every failure ends in the best state at hand, and a
// cache file that could not be written is reported in the sync result. The
// catalogue is fetched only over https (plain http only from this machine)
// and follows redirects only to https; no key or token is ever sent. The
// cache record names a new entity tag only after the document it belongs to
// was written, so the two files on disk always belong together.
//
// Thread-safe; requests run on the calling thread and may overlap (the last
// to finish sets the state held in memory).

#include "VornKit/Cloud/VornAI/VornAIEndpoints.h"
#include "VornKit/Cloud/VornAI/VornAIModelCatalog.h"
#include "VornKit/Cloud/VornHttpSession.h"
#include "VornKit/Platform/VornUserDefaults.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class VornAICatalogOrigin { remote, localCache, bundled };

namespace aiCatalogOrigin {
std::string_view rawValue(VornAICatalogOrigin origin);
std::optional<VornAICatalogOrigin> fromRawValue(std::string_view raw);
}  // namespace aiCatalogOrigin

struct VornAIModelSyncMeta {
  std::optional<std::string> etag;
  std::optional<std::string> lastSyncedAt;
  std::optional<std::string> lastCheckedAt;
  std::string sourceUrl;
  std::optional<std::string> catalogVersion;
  VornAICatalogOrigin origin = VornAICatalogOrigin::bundled;

  // Nothing without "sourceUrl" or a known "origin", or when a value has
  // another type; absent or null optional values are accepted.
  static std::optional<VornAIModelSyncMeta> decode(const nlohmann::json& value);
  // Absent values are left out.
  nlohmann::json encoded() const;
  friend bool operator==(const VornAIModelSyncMeta&, const VornAIModelSyncMeta&) = default;
};

struct VornAIDiscoveredLocalModel {
  std::string id;          // "ollama/<name>" or "lmstudio/<id>"
  std::string providerId;  // "ollama" or "lmstudio"
  std::string apiModelId;
  std::string displayName;
  std::optional<int64_t> sizeBytes;  // Ollama only
  std::optional<VornAIModelSpec> catalogMatch;
  friend bool operator==(const VornAIDiscoveredLocalModel&, const VornAIDiscoveredLocalModel&) = default;
};

struct VornAIModelCatalogSnapshot {
  VornAIModelCatalogDocument document;
  VornAIModelSyncMeta meta;
  std::vector<VornAIDiscoveredLocalModel> discoveredLocalModels;
  friend bool operator==(const VornAIModelCatalogSnapshot&, const VornAIModelCatalogSnapshot&) = default;
};

struct VornAIModelCatalogState {
  VornAIModelCatalogDocument document;
  VornAIModelSyncMeta meta;
};

struct VornAIModelSyncResult {
  VornAIModelCatalogDocument document;
  VornAIModelSyncMeta meta;
  // A new document was downloaded (whether or not it could be stored).
  bool updated = false;
  // What could not be written to the cache, when something could not.
  std::optional<std::string> storageFailure;
  // The catalogue was asked for and could not be had (no connection, an
  // error answer, a document that could not be read): the current one stays.
  bool catalogUnreachable = false;
};

// What tests replace: the clock, the shipped document and the time limits.
struct VornAIModelRegistryEnvironment {
  std::function<std::chrono::system_clock::time_point()> clock;  // none: the system clock
  std::optional<std::filesystem::path> bundledResource;          // none: the kit's resource
  std::chrono::milliseconds catalogTimeout{8000};
  std::chrono::milliseconds discoveryTimeout{1400};
};

class VornAIModelRegistry {
 public:
  static constexpr std::string_view defaultCatalogURL = aiEndpoints::modelCatalogURL;
  static constexpr std::string_view catalogURLDefaultsKey = "com.velmora.aiModelsURL";
  static constexpr std::string_view bundledResourceName = "ai-models-default.json";
  static constexpr int64_t minimumFreshSeconds = 300;
  // The largest catalogue read from the network or the cache.
  static constexpr size_t maximumDocumentBytes = 64 << 20;

  // No folder is created until something is written.
  VornAIModelRegistry(std::optional<std::filesystem::path> cacheDirectory, std::optional<std::string> remoteURLOverride,
                      std::shared_ptr<VornHttpSession> session, VornAIModelRegistryEnvironment environment = {});

  // The process's registry: default folder, no override, a libcurl session.
  static const std::shared_ptr<VornAIModelRegistry>& shared();
  // "<XDG data home>/Velmora/AI".
  static std::filesystem::path defaultCacheDirectory();
  // The first non-blank of the override, VELMORA_AI_MODELS_URL and the
  // stored "com.velmora.aiModelsURL", trimmed; else defaultCatalogURL.
  static std::string resolvedCatalogURL(std::optional<std::string_view> override,
                                        const VornUserDefaults& defaults = VornUserDefaults::standard());
  // The kit's shipped document, or the empty fallback document.
  static VornAIModelCatalogDocument loadBundledFallback();

  const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }
  std::filesystem::path modelsFileURL() const { return cacheDirectory_ / "models.json"; }
  std::filesystem::path metaFileURL() const { return cacheDirectory_ / "sync-meta.json"; }
  // This registry's shipped document (its environment may name another).
  VornAIModelCatalogDocument bundledFallback() const;

  VornAIModelCatalogState loadCurrent();
  VornAIModelSyncResult syncIfNeeded(bool force, std::stop_token stop = {});
  std::vector<VornAIDiscoveredLocalModel> discoverLocalModels(std::string_view ollamaBaseURL,
                                                              std::string_view lmStudioBaseURL,
                                                              std::stop_token stop = {});

 private:
  std::chrono::system_clock::time_point now() const;
  std::string catalogURL() const;
  // The error text of a failed write, or nothing.
  std::optional<std::string> persistAtomic(std::string_view bytes, const std::filesystem::path& target) const;
  std::optional<std::string> persistMeta(const VornAIModelSyncMeta& meta) const;
  std::optional<nlohmann::json> fetchJson(const std::string& address, std::stop_token stop) const;

  std::filesystem::path cacheDirectory_;
  std::optional<std::string> remoteURLOverride_;
  std::shared_ptr<VornHttpSession> session_;
  VornAIModelRegistryEnvironment environment_;

  mutable std::mutex stateLock_;
  std::optional<VornAIModelCatalogDocument> inMemoryDocument_;
  std::optional<VornAIModelSyncMeta> inMemoryMeta_;
  // Keeps a document and its record together on disk.
  mutable std::mutex writeLock_;
};

}  // namespace vorn
