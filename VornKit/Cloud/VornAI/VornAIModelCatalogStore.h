#pragma once
// The model catalogue as the AI settings see it: the current document, its
// sync record, the models found on local servers, whether a refresh runs,
// and the last cache write that failed, published to observers. It starts
// with the shipped document before any disk or network access, so a view
// always has something to show.
//
// The store lives on the host's main thread: every call is made there and
// every change happens there; the registry's blocking work runs in the
// background. One refresh runs at a time; a refresh asked for meanwhile
// returns at once. The host may drop the store while a refresh runs: the
// background work never owns it, so the store (and its runtime, when it is
// their last owner) always goes on the host's thread.

#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsStoreRuntime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorn {

// The local servers a refresh asks for their models.
struct VornAIModelDiscoveryAddresses {
  std::string ollamaBaseURL{aiEndpoints::ollamaBaseURL};
  std::string lmStudioBaseURL{aiEndpoints::lmStudioBaseURL};
};

class VornAIModelCatalogStore : public std::enable_shared_from_this<VornAIModelCatalogStore> {
 public:
  static std::shared_ptr<VornAIModelCatalogStore> make(std::shared_ptr<VornAIModelRegistry> registry,
                                                       std::shared_ptr<VornCreditsStoreRuntime> runtime,
                                                       VornAIModelDiscoveryAddresses discovery = {});

  // The process's store, once the host has installed it; nothing before.
  static void installShared(std::shared_ptr<VornAIModelCatalogStore> store);
  static std::shared_ptr<VornAIModelCatalogStore> shared();

  VornAIModelCatalogStore(const VornAIModelCatalogStore&) = delete;
  VornAIModelCatalogStore& operator=(const VornAIModelCatalogStore&) = delete;
  // Stops the registry work still running for it.
  ~VornAIModelCatalogStore();

  const VornAIModelCatalogDocument& document() const { return document_; }
  const VornAIModelSyncMeta& meta() const { return meta_; }
  const std::vector<VornAIDiscoveredLocalModel>& discoveredLocalModels() const { return discovered_; }
  bool isSyncing() const { return isSyncing_; }
  const std::optional<std::string>& lastStorageFailure() const { return lastStorageFailure_; }
  // The last refresh asked for the catalogue and could not have it; the
  // document shown is the one held before. Cleared by the next that can.
  bool catalogUnreachable() const { return catalogUnreachable_; }
  const std::shared_ptr<VornAIModelRegistry>& registry() const { return registry_; }

  // Called on the store's thread after every change.
  int addObserver(std::function<void()> observer);
  void removeObserver(int observer);

  // Loads, synchronises and, with `discoverLocal`, asks the local servers
  // (by default Ollama on 127.0.0.1:11434, LM Studio on 127.0.0.1:1234/v1),
  // publishing each result; `done` runs on the store's thread at the end, or
  // at once when a refresh is already running.
  void refresh(bool force, bool discoverLocal, std::function<void()> done = {});

 private:
  VornAIModelCatalogStore(std::shared_ptr<VornAIModelRegistry> registry,
                          std::shared_ptr<VornCreditsStoreRuntime> runtime, VornAIModelDiscoveryAddresses discovery);
  void publish();
  // Any thread: runs `change`, publishes, then runs `after`, all on the
  // store's thread, unless the store is gone by then.
  static void postChange(VornCreditsStoreRuntime& runtime, std::weak_ptr<VornAIModelCatalogStore> store,
                         std::function<void(VornAIModelCatalogStore&)> change, std::function<void()> after);

  std::shared_ptr<VornAIModelRegistry> registry_;
  std::shared_ptr<VornCreditsStoreRuntime> runtime_;
  VornAIModelDiscoveryAddresses discovery_;
  std::stop_source lifetime_;

  VornAIModelCatalogDocument document_;
  VornAIModelSyncMeta meta_;
  std::vector<VornAIDiscoveredLocalModel> discovered_;
  bool isSyncing_ = false;
  std::optional<std::string> lastStorageFailure_;
  bool catalogUnreachable_ = false;

  std::map<int, std::function<void()>> observers_;
  int nextObserver_ = 1;
};

}  // namespace vorn
