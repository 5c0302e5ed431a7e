/*
 * Keeps the account state on one thread and hands the blocking service calls to a runtime's
 * background workers. A user action copies what it needs, calls the service through inBackground,
 * and has its result applied back on the store's thread, where publish tells the observers. Late
 * results are filtered by two counters: accountEpoch_ moves on at sign-out, and a flow id marks
 * the current sign-in. Sign-ins, pasted tokens and cap changes, once the service accepts them, go
 * through refresh, so the profile shown is the one read back from the gateway. Long calls take a
 * stop token, from the flow for sign-ins and from lifetime_ for the rest.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"

#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/WebAddress.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/System/CurrentAppName.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorn {
namespace {

// The share of a daily or monthly cap at which healthStatus turns to a warning: with 0.8, a ratio
// of 0.79 raises none by itself and 0.8 does.
constexpr double warningRatio = 0.8;
// Gateway-given durations are kept within a day, so no deadline overflows.
constexpr int64_t longestGatewaySeconds = 86'400;

// A value or the failure that came instead.
template <typename Value>
struct Outcome {
  // attempt fills exactly one of the two. A default-made Outcome holds neither, which is how
  // beginRefresh leaves the profile when no token is saved.
  std::optional<Value> value;
  std::exception_ptr failure;
};

// Runs work on the worker and turns anything it throws into a stored exception, so that a failure
// travels to the store's thread as plain data and is interpreted there.
template <typename Value, typename Work>
Outcome<Value> attempt(Work&& work) {
  try {
    return {work(), nullptr};
  } catch (...) {
    return {std::nullopt, std::current_exception()};
  }
}

// Stands in for void, which std::optional cannot hold, so that calls without a result can still go
// through attempt.
struct Nothing {};

// The kind is only reachable through the typed exception, so the stored one is thrown again and
// caught here. The pointer must not be null; callers test the failure first. Other exception types
// answer false.
bool isCreditsError(const std::exception_ptr& failure, VornCreditsError::Kind kind) {
  try {
    std::rethrow_exception(failure);
  } catch (const VornCreditsError& error) {
    return error.kind() == kind;
  } catch (...) {
    return false;
  }
}

std::string deviceDeniedText() {
  return vornText("Device connection was denied.", "Cihaz bağlantısı reddedildi.");
}

// Used both when the local deadline passes and when the gateway reports the code as expired, so
// the user reads the same message either way.
std::string deviceExpiredText() { return vornText("Device approval code expired.", "Onay kodunun süresi doldu."); }

std::string tokenLeftBehindText() {
  return vornText("Signed out, but the Velmora account file could not be changed: the next start may sign you in "
                  "again.",
                  "Oturum kapatıldı, ancak Velmora hesap dosyası değiştirilemedi: bir sonraki açılışta oturumunuz "
                  "yeniden açılabilir.");
}

std::string invalidTokenText() {
  return vornText("Please paste a valid Velmora token.", "Lütfen geçerli bir Velmora jetonu yapıştırın.");
}

// The one test an address must pass before it reaches the URL opener, for gateway addresses and
// portal pages alike.
bool isOpenable(const std::string& address) { return webAddress::isSecureOrLoopback(address); }

// A function-local static is built on first use, and the language makes that step thread-safe, so
// shared() can be called from any thread without depending on the start-up order of globals.
std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<VornCreditsAccountStore>& sharedStore() {
  static std::shared_ptr<VornCreditsAccountStore> store;
  return store;
}

}  // namespace

// The constructor is private, so std::make_shared cannot reach it and plain new is used. The store
// must be owned by a shared_ptr: background jobs find their way back through weak_from_this, which
// would otherwise give an empty pointer and drop their results.
std::shared_ptr<VornCreditsAccountStore> VornCreditsAccountStore::make(
    std::shared_ptr<VornCreditsAccountService> manager, std::shared_ptr<VornCreditsStoreRuntime> runtime,
    std::shared_ptr<UrlOpener> urlOpener, Options options) {
  return std::shared_ptr<VornCreditsAccountStore>(
      new VornCreditsAccountStore(std::move(manager), std::move(runtime), std::move(urlOpener), options));
}

void VornCreditsAccountStore::installShared(std::shared_ptr<VornCreditsAccountStore> store) {
  const std::lock_guard guard(sharedLock());
  sharedStore() = std::move(store);
}

// Returns a shared owner, so a caller's store stays alive even if another one is installed in the
// meantime.
std::shared_ptr<VornCreditsAccountStore> VornCreditsAccountStore::shared() {
  const std::lock_guard guard(sharedLock());
  return sharedStore();
}

VornCreditsAccountStore::VornCreditsAccountStore(std::shared_ptr<VornCreditsAccountService> manager,
                                                 std::shared_ptr<VornCreditsStoreRuntime> runtime,
                                                 std::shared_ptr<UrlOpener> urlOpener, Options options)
    : manager_(std::move(manager)), runtime_(std::move(runtime)), urlOpener_(std::move(urlOpener)), options_(options) {}

// Two stop sources are signalled because sign-in calls listen to the flow's own and refreshes and
// cap changes to lifetime_. Jobs still running finish on the worker, but their weak pointer has
// expired, so their results go nowhere and their done callbacks are not called.
VornCreditsAccountStore::~VornCreditsAccountStore() {
  if (activeFlow_) {
    activeFlow_->stop.request_stop();
    if (activeFlow_->pollTimer) {
      runtime_->cancelScheduled(*activeFlow_->pollTimer);
    }
  }
  lifetime_.request_stop();
}

// work runs on a worker thread and must capture copies, not the store. then receives the store by
// reference, kept alive by a shared_ptr for the length of that call.
template <typename Result>
void VornCreditsAccountStore::inBackground(std::function<Result()> work,
                                           std::function<void(VornCreditsAccountStore&, Result)> then) {
  std::weak_ptr<VornCreditsAccountStore> weak = weak_from_this();
  // The job owns neither the store nor the runtime: were it their last owner,
  // they would be destroyed on the runtime's own worker thread. The runtime
  // outlives the jobs it runs.
  VornCreditsStoreRuntime* runtime = runtime_.get();
  runtime_->runInBackground([weak, runtime, work = std::move(work), then = std::move(then)]() mutable {
    Result result = work();
    // Only spares a useless post. The store can still go away before the posted job runs, so the
    // lock taken there is the check that counts.
    if (weak.expired()) {
      return;
    }
    runtime->postToMain([weak, then = std::move(then), result = std::move(result)]() mutable {
      if (const auto store = weak.lock()) {
        then(*store, std::move(result));
      }
    });
  });
}

int VornCreditsAccountStore::addObserver(std::function<void()> observer) {
  const int id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void VornCreditsAccountStore::removeObserver(int observer) { observers_.erase(observer); }

// Observers run in the order they were added. The loop walks a copy, so one that is removed during
// a round is still called in that round, and one added during it waits for the next.
void VornCreditsAccountStore::publish() {
  const auto observers = observers_;  // an observer may remove itself
  for (const auto& [id, observer] : observers) {
    observer();
  }
}

// Derived values.

std::string VornCreditsAccountStore::currentAppName() const {
  // The name the gateway reported for this application wins over the local one, so a cap saved
  // without a name goes to the entry the gateway already uses.
  if (profile_ && profile_->currentAppBudget && !profile_->currentAppBudget->app.empty()) {
    return profile_->currentAppBudget->app;
  }
  return resolvedCurrentAppName(VornBundle::main(), "Velmora");
}

// Prefers the budget the gateway marked as the current application's, and otherwise searches the
// full list by local name, ignoring case. An empty result means that no cap is known, not that it
// is unlimited by rule.
std::optional<VornAppBudgetStatus> VornCreditsAccountStore::currentAppBudget() const {
  if (!profile_) {
    return std::nullopt;
  }
  if (profile_->currentAppBudget) {
    return profile_->currentAppBudget;
  }
  if (!profile_->appBudgets) {
    return std::nullopt;
  }
  const std::string name = unicode::lowercased(resolvedCurrentAppName(VornBundle::main(), "Velmora"));
  for (const auto& budget : *profile_->appBudgets) {
    if (unicode::lowercased(budget.app) == name) {
      return budget;
    }
  }
  return std::nullopt;
}

std::vector<VornBudgetWarning> VornCreditsAccountStore::budgetWarnings() const {
  if (!profile_ || !profile_->budgetWarnings) {
    return {};
  }
  return *profile_->budgetWarnings;
}

// The checks run from worst to mildest and the first hit decides: an empty balance is critical
// even when no cap is near. Without a signed-in profile there is nothing to judge, so the state is
// disconnected.
VornCreditsHealthStatus VornCreditsAccountStore::healthStatus() const {
  if (!isSignedIn_ || !profile_) {
    return VornCreditsHealthStatus::disconnected;
  }
  if (profile_->availableMicros < 1) {
    return VornCreditsHealthStatus::critical;
  }
  const auto budget = currentAppBudget();
  if (budget && budget->exceeded) {
    return VornCreditsHealthStatus::critical;
  }
  const auto warnings = budgetWarnings();
  if (std::any_of(warnings.begin(), warnings.end(), [](const auto& warning) { return warning.isCritical(); })) {
    return VornCreditsHealthStatus::critical;
  }
  // Ratios are optional and an absent one is skipped. A daily ratio of 0.5 with a monthly one of
  // 0.85 gives a warning, through the monthly cap alone.
  if (budget) {
    const auto daily = budget->effectiveDailyRatio();
    const auto monthly = budget->effectiveMonthlyRatio();
    if ((daily && *daily >= warningRatio) || budget->nearLimit || profile_->lowBalance ||
        (monthly && *monthly >= warningRatio)) {
      return VornCreditsHealthStatus::warning;
    }
  } else if (profile_->lowBalance) {
    return VornCreditsHealthStatus::warning;
  }
  // Warnings that reach this point are all below critical, yet a single one is enough to keep the
  // state from being healthy.
  return warnings.empty() ? VornCreditsHealthStatus::healthy : VornCreditsHealthStatus::warning;
}

// A disconnected account counts as neither, so being signed out raises no alert.
bool VornCreditsAccountStore::hasWarningOrAlert() const {
  const auto status = healthStatus();
  return status == VornCreditsHealthStatus::warning || status == VornCreditsHealthStatus::critical;
}

// Refresh.

void VornCreditsAccountStore::refresh(std::function<void()> done) {
  // The running refresh may have read the account before the caller's change, so its result cannot
  // answer this call. However many callers arrive meanwhile, one follow-up serves them all: three
  // calls during a refresh cause one more, not three.
  if (isRefreshing_) {
    followUpRefreshWanted_ = true;
    if (done) {
      followUpWaiters_.push_back(std::move(done));
    }
    return;
  }
  std::vector<std::function<void()>> waiters;
  if (done) {
    waiters.push_back(std::move(done));
  }
  beginRefresh(std::move(waiters));
}

// Loads in two background steps, first the token check and profile, then the provider list. Every
// path must finish in endRefresh, or isRefreshing_ would stay set, the waiters would go unanswered
// and later refreshes would only queue.
void VornCreditsAccountStore::beginRefresh(std::vector<std::function<void()>> waiters) {
  isRefreshing_ = true;
  refreshWaiters_ = std::move(waiters);
  publish();
  // Captured before the work starts and compared when results land: a sign-out in between has
  // raised the counter, and the old account's profile must not reappear.
  const uint64_t epoch = accountEpoch_;
  auto manager = manager_;
  const auto stop = lifetime_.get_token();
  struct Loaded {
    bool hasToken = false;
    Outcome<VornCreditAccountProfile> profile;
  };
  inBackground<Loaded>(
      [manager, stop] {
        Loaded loaded;
        loaded.hasToken = manager->savedToken().has_value();
        if (loaded.hasToken) {
          loaded.profile = attempt<VornCreditAccountProfile>([&] { return manager->fetchProfile(std::nullopt, stop); });
        }
        return loaded;
      },
      [epoch](VornCreditsAccountStore& store, Loaded loaded) {
        // The result is dropped, but the refresh is still closed so that its waiters are answered
        // and a queued follow-up can start.
        if (epoch != store.accountEpoch_) {
          store.endRefresh();
          return;
        }
        // No saved token is a valid outcome rather than an error: the store becomes signed out,
        // and the sync time is set because this state is up to date.
        if (!loaded.hasToken) {
          store.isSignedIn_ = false;
          store.profile_.reset();
          store.activeAIProviders_.clear();
          store.lastSyncedAt_ = store.runtime_->now();
          store.lastError_.reset();
          store.endRefresh();
          return;
        }
        if (loaded.profile.failure) {
          // Only a refused token signs the user out. Other failures, such as a lost connection,
          // keep the last profile on show beside the error. lastSyncedAt_ is left as it was, so a
          // failed attempt does not make the data count as fresh.
          if (isCreditsError(loaded.profile.failure, VornCreditsError::Kind::unauthorized)) {
            store.isSignedIn_ = false;
            store.profile_.reset();
          }
          store.lastError_ = creditsFailureDescription(loaded.profile.failure);
          store.endRefresh();
          return;
        }
        store.profile_ = std::move(loaded.profile.value);
        store.isSignedIn_ = true;
        store.lastSyncedAt_ = store.runtime_->now();
        store.lastError_.reset();
        // The profile is shown at once, without waiting for the provider list; isRefreshing_ stays
        // true until that list has been answered too.
        store.publish();
        auto manager = store.manager_;
        const auto stop = store.lifetime_.get_token();
        store.inBackground<Outcome<VornGatewayAIModelsResponse>>(
            [manager, stop] {
              return attempt<VornGatewayAIModelsResponse>(
                  [&] { return manager->fetchAvailableAIProviders(std::nullopt, stop); });
            },
            [epoch](VornCreditsAccountStore& store, Outcome<VornGatewayAIModelsResponse> providers) {
              // A failed list is silent and keeps the one shown.
              if (epoch == store.accountEpoch_ && providers.value) {
                store.activeAIProviders_ = std::move(providers.value->providers);
              }
              store.endRefresh();
            });
      });
}

// Closes one refresh and starts the queued one, if any. In that case isRefreshing_ never drops to
// false in between, so observers see one continuous refresh.
void VornCreditsAccountStore::endRefresh() {
  // Taken out first because beginRefresh below overwrites refreshWaiters_ with the follow-up's
  // callers.
  auto waiters = std::move(refreshWaiters_);
  refreshWaiters_.clear();
  if (followUpRefreshWanted_) {
    // Callers who asked while this refresh ran are answered by the next one.
    followUpRefreshWanted_ = false;
    auto followUp = std::move(followUpWaiters_);
    followUpWaiters_.clear();
    beginRefresh(std::move(followUp));
  } else {
    isRefreshing_ = false;
    publish();
  }
  // Runs last, when the state is settled, so a waiter may itself call refresh: it either starts a
  // new one or joins the queue of the follow-up.
  for (auto& waiter : waiters) {
    waiter();
  }
}

void VornCreditsAccountStore::refreshIfStale(double maxAgeSeconds, std::function<void()> done) {
  // Unlike refresh, this does not queue a follow-up: done is called right away, before the running
  // refresh has brought its result.
  if (isRefreshing_) {
    if (done) done();
    return;
  }
  if (!lastSyncedAt_) {
    refresh(std::move(done));
    return;
  }
  const double age = std::chrono::duration<double>(runtime_->now() - *lastSyncedAt_).count();
  // Written as a negation so that an age equal to the limit, or a limit that is not a number,
  // leads to a refresh. With a limit of 60, an age of 59 passes on to the token check and 60
  // refreshes.
  if (!(age < maxAgeSeconds)) {
    refresh(std::move(done));
    return;
  }
  // Another application may have signed in or out through the shared file.
  auto manager = manager_;
  // The file is read in the background even for fresh data, and a full refresh follows only if the
  // presence of a token disagrees with isSignedIn_. Replacing one token by another is not noticed
  // here.
  inBackground<bool>([manager] { return manager->savedToken().has_value(); },
                     [done = std::move(done)](VornCreditsAccountStore& store, bool hasToken) mutable {
                       if (hasToken != store.isSignedIn_) {
                         store.refresh(std::move(done));
                       } else if (done) {
                         done();
                       }
                     });
}

// Spending caps.

void VornCreditsAccountStore::saveAppBudget(std::optional<std::string> app, std::optional<double> dailyLimitCredits,
                                            std::optional<double> monthlyLimitCredits,
                                            std::optional<double> lowBalanceThresholdCredits,
                                            std::function<void(bool)> done) {
  changeAppBudget(
      std::move(app),
      [=](VornCreditsAccountService& manager, const std::string& name, std::stop_token stop) {
        manager.saveAppBudget(name, dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits, std::nullopt,
                              stop);
      },
      std::move(done));
}

void VornCreditsAccountStore::deleteAppBudget(std::optional<std::string> app, std::function<void(bool)> done) {
  changeAppBudget(
      std::move(app),
      [](VornCreditsAccountService& manager, const std::string& name, std::stop_token stop) {
        manager.deleteAppBudget(name, std::nullopt, stop);
      },
      std::move(done));
}

void VornCreditsAccountStore::changeAppBudget(
    std::optional<std::string> app,
    std::function<void(VornCreditsAccountService&, const std::string&, std::stop_token)> change,
    std::function<void(bool)> done) {
  // A second change is turned away rather than queued: done gets false at once, and lastError_ is
  // not touched.
  if (isSavingBudget_) {
    if (done) done(false);
    return;
  }
  isSavingBudget_ = true;
  publish();
  const auto trimmed = app ? unicode::trimmingWhitespace(*app) : std::string_view();
  // A missing or blank name means this application. It is resolved here because currentAppName
  // reads the profile, which belongs to the store's thread.
  const std::string name = trimmed.empty() ? currentAppName() : std::string(trimmed);
  auto manager = manager_;
  const auto stop = lifetime_.get_token();
  const uint64_t epoch = accountEpoch_;
  inBackground<Outcome<Nothing>>(
      [=, change = std::move(change)] {
        return attempt<Nothing>([&] {
          change(*manager, name, stop);
          return Nothing{};
        });
      },
      [epoch, done = std::move(done)](VornCreditsAccountStore& store, Outcome<Nothing> outcome) mutable {
        if (outcome.failure) {
          // After a sign-out the error would concern an account no longer shown, so it is
          // withheld. The busy flag is cleared and done is called regardless.
          if (epoch == store.accountEpoch_) {
            store.lastError_ = creditsFailureDescription(outcome.failure);
          }
          store.isSavingBudget_ = false;
          store.publish();
          if (done) done(false);
          return;
        }
        if (epoch == store.accountEpoch_) {
          store.lastError_.reset();
        }
        // The cap is read back with the account before the save counts as done.
        store.refresh([&store, done = std::move(done)]() mutable {
          store.isSavingBudget_ = false;
          store.publish();
          if (done) done(true);
        });
      });
}

// Sign-in flows.

VornCreditsAccountStore::SignInFlow& VornCreditsAccountStore::beginFlow() {
  cancelPendingSignIn();
  activeFlow_.emplace();
  // Ids are never reused, so a late callback of an old flow cannot match a newer one.
  activeFlow_->id = nextFlowId_++;
  isSigningIn_ = true;
  lastError_.reset();
  publish();
  return *activeFlow_;
}

void VornCreditsAccountStore::endFlow(uint64_t id) {
  // A flow that was replaced or cancelled leaves its successor's state alone.
  if (!isCurrentFlow(id)) {
    return;
  }
  activeFlow_.reset();
  isSigningIn_ = false;
  pendingDeviceSignIn_.reset();
  pendingConnectURL_.reset();
  publish();
}

// Ends the flow and decides whether the user sees why. Nothing is reported once a stop was
// requested, and a signInCancelled failure shows only if reportCancellation is set, as the device
// flow does and the browser flow does not.
void VornCreditsAccountStore::failFlow(uint64_t id, const std::exception_ptr& failure, bool reportCancellation) {
  if (!isCurrentFlow(id)) {
    return;
  }
  const bool stopped = activeFlow_->stop.stop_requested();
  const bool cancelled = isCreditsError(failure, VornCreditsError::Kind::signInCancelled);
  if (!stopped && (reportCancellation || !cancelled)) {
    lastError_ = creditsFailureDescription(failure);
  }
  endFlow(id);
}

// Can be called with no flow running. Resetting activeFlow_ makes isCurrentFlow false for the old
// id, so results already on their way are ignored even if the service call did not stop in time.
void VornCreditsAccountStore::cancelPendingSignIn() {
  if (activeFlow_) {
    activeFlow_->stop.request_stop();
    if (activeFlow_->pollTimer) {
      runtime_->cancelScheduled(*activeFlow_->pollTimer);
    }
    activeFlow_.reset();
  }
  isSigningIn_ = false;
  pendingDeviceSignIn_.reset();
  pendingConnectURL_.reset();
  publish();
}

// Uses the portal the gateway named in the profile, and the built-in default until a profile has
// been loaded.
std::string VornCreditsAccountStore::portalBase() const {
  return profile_ ? profile_->portalUrl : std::string(VornCreditsAccountManager::defaultPortalURL);
}

// The service call blocks a worker until the browser sign-in is answered, fails or is stopped.
// Meanwhile the connect address arrives separately through onConnectURLReady.
void VornCreditsAccountStore::startOneClickSignIn() {
  const std::string portal = portalBase();
  auto& flow = beginFlow();
  const uint64_t id = flow.id;
  const auto stop = flow.stop.get_token();
  auto manager = manager_;
  VornBrowserSignInOptions signIn;
  signIn.portalBase = portal;
  signIn.timeoutSeconds = options_.browserSignInTimeoutSeconds;
  signIn.openBrowser = true;
  // A desktop may have no browser, or one that fails to start: the address
  // is shown with the wait so that it can be opened elsewhere. It comes from
  // the worker; only the flow that asked for it shows it.
  signIn.onConnectURLReady = [weak = weak_from_this(), runtime = runtime_.get(), id](const std::string& address) {
    runtime->postToMain([weak, id, address] {
      if (const auto store = weak.lock(); store && store->isCurrentFlow(id)) {
        store->pendingConnectURL_ = address;
        store->publish();
      }
    });
  };
  inBackground<Outcome<std::string>>(
      [manager, signIn, stop] {
        return attempt<std::string>([&] { return manager->startOneClickSignIn(signIn, stop); });
      },
      [id](VornCreditsAccountStore& store, Outcome<std::string> outcome) {
        if (!store.isCurrentFlow(id)) {
          return;
        }
        if (outcome.failure) {
          store.failFlow(id, outcome.failure, false);
          return;
        }
        // The manager keeps the token; the store loads the account with it.
        store.refresh([&store, id] { store.endFlow(id); });
      });
}

int64_t VornCreditsAccountStore::slowedDownInterval(int64_t seconds) {
  // The inner minimum caps the increase and the outer maximum keeps longer intervals as they are:
  // 3 becomes 6, 18 becomes 20, and 25 stays 25 although the inner part gives 20.
  return std::max(seconds, std::min<int64_t>(seconds, 17) + 3);
}

// Asks for a device code, shows it, opens the approval page if possible, and then polls. Each poll
// is a timer followed by a background call, so no worker is held during the wait.
void VornCreditsAccountStore::startDeviceSignIn() {
  auto& flow = beginFlow();
  const uint64_t id = flow.id;
  const auto stop = flow.stop.get_token();
  auto manager = manager_;
  const std::string clientName = resolvedCurrentAppName(VornBundle::main(), "Velmora");
  inBackground<Outcome<VornDeviceSignInStart>>(
      [manager, clientName, stop] {
        return attempt<VornDeviceSignInStart>([&] { return manager->startDeviceSignIn(clientName, stop); });
      },
      [id](VornCreditsAccountStore& store, Outcome<VornDeviceSignInStart> outcome) {
        if (!store.isCurrentFlow(id)) {
          return;
        }
        if (outcome.failure) {
          store.failFlow(id, outcome.failure, true);
          return;
        }
        const auto& start = *outcome.value;
        store.pendingDeviceSignIn_ = start;
        store.publish();
        // Addresses from the gateway open only over https (or on this
        // machine); otherwise the user types the code shown.
        for (const auto* address : {&start.verificationURIComplete, &start.verificationURI}) {
          // The complete address is tried first, and the first one that parses settles the matter,
          // opened or not. The plain address is used only when the complete one cannot be parsed.
          if (webAddress::parse(*address)) {
            if (isOpenable(*address) && store.urlOpener_) {
              store.urlOpener_->open(*address);
            }
            break;
          }
        }
        auto& flow = *store.activeFlow_;
        // The bounds hold the gateway's numbers in a workable range: a lifetime of 0 becomes 60
        // seconds, and an interval of 1 becomes 3, so a missing or tiny value cannot cause rapid
        // polling.
        const int64_t lifetime = std::clamp<int64_t>(start.expiresIn, 60, longestGatewaySeconds);
        // The deadline is on the steady clock, so changing the system time neither shortens nor
        // extends it.
        flow.deadline = store.runtime_->steadyNow() + std::chrono::seconds(lifetime);
        flow.intervalSeconds = std::clamp<int64_t>(start.interval, 3, longestGatewaySeconds);
        flow.deviceCode = start.deviceCode;
        store.scheduleDevicePoll(id);
      });
}

// Arms one timer for the next poll, or ends the flow once the deadline has passed. The flow must
// be current, since activeFlow_ is read without a check; callers test the id first.
void VornCreditsAccountStore::scheduleDevicePoll(uint64_t id) {
  auto& flow = *activeFlow_;
  if (runtime_->steadyNow() >= flow.deadline) {
    lastError_ = deviceExpiredText();
    endFlow(id);
    return;
  }
  std::weak_ptr<VornCreditsAccountStore> weak = weak_from_this();
  flow.pollTimer = runtime_->schedule(std::chrono::seconds(flow.intervalSeconds), [weak, id] {
    const auto store = weak.lock();
    if (!store || !store->isCurrentFlow(id)) {
      return;
    }
    // The timer has fired, so its id is forgotten; otherwise a later cancel would try to cancel a
    // timer that no longer exists.
    store->activeFlow_->pollTimer.reset();
    auto manager = store->manager_;
    const auto stop = store->activeFlow_->stop.get_token();
    const std::string deviceCode = store->activeFlow_->deviceCode;
    store->inBackground<Outcome<VornDevicePollResult>>(
        [manager, deviceCode, stop] {
          return attempt<VornDevicePollResult>([&] { return manager->pollDeviceSignIn(deviceCode, stop); });
        },
        [id](VornCreditsAccountStore& store, Outcome<VornDevicePollResult> outcome) {
          if (!store.isCurrentFlow(id)) {
            return;
          }
          if (outcome.failure) {
            store.failFlow(id, outcome.failure, true);
            return;
          }
          store.handleDevicePoll(id, *outcome.value);
        });
  });
}

// Each answer either arms the next poll or leads to the end of the flow. Both waiting answers go
// through scheduleDevicePoll, which also enforces the deadline, so a gateway that keeps answering
// pending cannot hold the flow open forever.
void VornCreditsAccountStore::handleDevicePoll(uint64_t id, const VornDevicePollResult& result) {
  using Kind = VornDevicePollResult::Kind;
  auto& flow = *activeFlow_;
  switch (result.kind) {
    case Kind::pending:
      scheduleDevicePoll(id);
      return;
    case Kind::slowDown:
      // The longer interval is stored in the flow, so it applies to all later polls and grows
      // again with each further request to slow down.
      flow.intervalSeconds = slowedDownInterval(flow.intervalSeconds);
      scheduleDevicePoll(id);
      return;
    case Kind::denied:
      lastError_ = deviceDeniedText();
      endFlow(id);
      return;
    case Kind::expired:
      lastError_ = deviceExpiredText();
      endFlow(id);
      return;
    case Kind::approved:
      // The code has served its purpose and is taken off the screen, while isSigningIn_ stays set
      // until the refresh has loaded the account.
      pendingDeviceSignIn_.reset();
      publish();
      refresh([this, id] { endFlow(id); });
      return;
  }
}

// Tokens, pages, sign-out, live balance.

void VornCreditsAccountStore::saveManualToken(std::string_view text, std::function<void(bool)> done) {
  const std::string token(unicode::trimmingWhitespace(text));
  // Checked before anything is cancelled, so a mistyped token leaves a running browser or device
  // sign-in undisturbed.
  if (token.empty() || !VornCreditsAccountManager::isUsableToken(token)) {
    lastError_ = invalidTokenText();
    publish();
    if (done) done(false);
    return;
  }
  cancelPendingSignIn();
  auto manager = manager_;
  inBackground<Outcome<Nothing>>(
      [manager, token] {
        return attempt<Nothing>([&] {
          manager->saveToken(token);
          return Nothing{};
        });
      },
      [done = std::move(done)](VornCreditsAccountStore& store, Outcome<Nothing> outcome) mutable {
        if (outcome.failure) {
          store.lastError_ = creditsFailureDescription(outcome.failure);
          store.publish();
          if (done) done(false);
          return;
        }
        store.refresh([&store, done = std::move(done)]() mutable {
          // The answer is the state after the refresh, not the success of saving: a well-formed
          // token that the gateway refuses is stored first, then clears isSignedIn_, and done gets
          // false.
          if (done) done(store.isSignedIn_);
        });
      });
}

// Does nothing, and reports nothing, when the address is missing, fails isOpenable or no opener
// was supplied.
void VornCreditsAccountStore::openPortalPage(const std::optional<std::string>& address) {
  if (address && isOpenable(*address) && urlOpener_) {
    urlOpener_->open(*address);
  }
}

void VornCreditsAccountStore::openBudgetsPage(VornLanguage language) {
  openPortalPage(VornCreditsAccountManager::budgetsURL(portalBase(), language));
}

void VornCreditsAccountStore::openTopUpPage(VornLanguage language) {
  openPortalPage(VornCreditsAccountManager::topUpURL(portalBase(), language));
}

void VornCreditsAccountStore::signOut(std::function<void()> done) {
  cancelPendingSignIn();
  // Raised here and again on completion. If the epoch was 4, a refresh already running holds 4 and
  // is outdated at once; one started during the sign-out holds 5 and is outdated when completion
  // sets 6.
  ++accountEpoch_;
  auto manager = manager_;
  // Whether a token is still saved once the sign-out is over.
  inBackground<Outcome<bool>>(
      [manager] {
        return attempt<bool>([&] {
          manager->signOut();
          return manager->savedToken().has_value();
        });
      },
      [done = std::move(done)](VornCreditsAccountStore& store, Outcome<bool> outcome) mutable {
        // Whatever began before this point lands in an older epoch.
        ++store.accountEpoch_;
        // The local state is cleared whether or not the service call succeeded; a failure shows
        // only as the error text set below.
        store.isSignedIn_ = false;
        store.profile_.reset();
        store.activeAIProviders_.clear();
        store.lastSyncedAt_ = store.runtime_->now();
        // A token that could not be removed would sign the user in again.
        if (outcome.failure) {
          store.lastError_ = creditsFailureDescription(outcome.failure);
        } else if (outcome.value.value_or(false)) {
          store.lastError_ = tokenLeftBehindText();
        } else {
          store.lastError_.reset();
        }
        store.publish();
        if (done) done();
      });
}

void VornCreditsAccountStore::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                      std::optional<double> creditsAvailable) {
  // A value that is infinite or not a number is treated as absent, so the other one can still be
  // used; if neither is left, the state stays untouched.
  if (availableUSD && !std::isfinite(*availableUSD)) availableUSD.reset();
  if (creditsAvailable && !std::isfinite(*creditsAvailable)) creditsAvailable.reset();
  if (!availableUSD && !creditsAvailable) {
    return;
  }
  if (profile_) {
    profile_ = profile_->updatingBalance(availableUSD, creditsAvailable);
  } else {
    // Without a profile, a minimal one is built from the balance, with dollars preferred over
    // credits. A dollar is 1,000,000 micros and a credit 1,000, so 2.5 dollars give 2,500,000 and
    // 500 credits give 500,000.
    const double micros = availableUSD ? *availableUSD * 1'000'000.0 : *creditsAvailable * 1'000.0;
    // A negative balance is stored as 0, which healthStatus reports as critical because it is
    // below 1.
    const int64_t available = std::max<int64_t>(creditsJson::roundedClamped(micros), 0);
    VornCreditAccountProfile minimal;
    minimal.balanceMicros = available;
    minimal.availableMicros = available;
    minimal.heldMicros = 0;
    minimal.creditUnitMicros = 1000;
    // The limit is two dollars in micros: 1.5 dollars, or 1,500,000, counts as low, while exactly
    // 2 dollars does not.
    minimal.lowBalance = available < 2'000'000;
    minimal.portalUrl = std::string(VornCreditsAccountManager::defaultPortalURL);
    profile_ = std::move(minimal);
  }
  isSignedIn_ = true;
  // A live balance counts as a sync, so refreshIfStale holds back a full refresh for a while even
  // though only the balance was updated.
  lastSyncedAt_ = runtime_->now();
  publish();
}

void VornCreditsAccountStore::postLiveBillingBalance(std::optional<double> availableUSD,
                                                     std::optional<double> creditsAvailable) {
  // Both amounts are copied into the posted job, so the calling thread reads and writes none of
  // the published state.
  runtime_->postToMain([weak = weak_from_this(), availableUSD, creditsAvailable] {
    if (const auto store = weak.lock()) {
      store->applyLiveBillingBalance(availableUSD, creditsAvailable);
    }
  });
}

}  // namespace vorn
