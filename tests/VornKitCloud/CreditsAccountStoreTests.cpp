/*
 * Tests the credits account store against a scripted account service and a clock the test moves by
 * hand. A test sets answers, failures and holds on the service, calls the store, then drains the
 * runtime so that background work ends and its results arrive, or advances the clock so that
 * timers fall due. A held call stays inside the service, so a sign-out, a cancellation or a second
 * request can be placed in the middle of it. The last tests use real threads, and then the real
 * account manager with a loopback gateway.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountFile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountManager.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKitCloud/CreditsTestDoubles.h"
#include "VornKitCloud/LoopbackTestServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <future>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <set>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using sorvik::testing::FakeGateway;
using sorvik::testing::HttpAnswer;
using sorvik::testing::ManualCreditsRuntime;
using sorvik::testing::RecordingUrlOpener;
using sorvik::testing::ScopedEnvironment;
using sorvik::testing::TemporaryFolder;

// The account service as the store sees it, answering from the test's script.
// Any operation can be held: its calls then wait until the test releases it.
class FakeAccountService final : public VornCreditsAccountService {
 public:
  // The clock is kept by reference and read at polls, so the runtime must outlive this service.
  explicit FakeAccountService(const ManualCreditsRuntime& clock) : clock_(clock) {}

  // Test side.
  void setToken(std::optional<std::string> token) {
    // Also stands for another application changing the shared account file: the store is not told
    // and finds out when it next asks the service.
    const std::lock_guard guard(lock_);
    token_ = std::move(token);
  }
  // The answer is given the number of the call, counted from 1. It runs under lock_ in
  // fetchProfile(), so it must not call back into this service: the mutex is not recursive.
  void setProfile(std::function<VornCreditAccountProfile(int call)> answer) {
    const std::lock_guard guard(lock_);
    profile_ = std::move(answer);
  }
  // Stays in force until switched off, unlike failNext(), whose failure is used up by one call.
  void failProviders(bool fail) {
    const std::lock_guard guard(lock_);
    failProviders_ = fail;
  }
  // Sign-out and clearing leave the token in place, as with an account
  // file that cannot be rewritten (neither fails).
  void keepTokenOnSignOut(bool keep) {
    const std::lock_guard guard(lock_);
    keepToken_ = keep;
  }
  // The failure is looked up after the hold in enter(), so it also strikes a call that is already
  // waiting there.
  void failNext(const std::string& operation, std::exception_ptr failure) {
    const std::lock_guard guard(lock_);
    failures_[operation] = std::move(failure);
  }
  void setDeviceStart(VornDeviceSignInStart start) {
    const std::lock_guard guard(lock_);
    deviceStart_ = std::move(start);
  }
  // Results are appended and used up one per poll. With none left, polls answer pending, so a flow
  // without queued results runs until its deadline or a cancellation.
  void queuePolls(std::vector<VornDevicePollResult> results) {
    const std::lock_guard guard(lock_);
    polls_.insert(polls_.end(), results.begin(), results.end());
  }
  void hold(const std::string& operation) {
    const std::lock_guard guard(lock_);
    held_.insert(operation);
  }
  void release(const std::string& operation) {
    {
      const std::lock_guard guard(lock_);
      held_.erase(operation);
    }
    changed_.notify_all();
  }
  // Ends the waiting browser sign-in with a token, or with a failure.
  void finishBrowserSignIn(std::string token, std::exception_ptr failure = nullptr) {
    {
      const std::lock_guard guard(lock_);
      // Kept until a browser call takes it, so it may be set before that call waits.
      browserOutcome_ = std::make_pair(std::move(token), std::move(failure));
    }
    changed_.notify_all();
  }
  // Counts go up before a held call waits, so this returns while the call is still inside the
  // service. There is no timeout: a call that is never made blocks the test.
  void waitForCalls(const std::string& operation, int count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return calls_[operation] >= count; });
  }
  int calls(const std::string& operation) {
    const std::lock_guard guard(lock_);
    return calls_[operation];
  }
  std::vector<double> pollTimes() {
    const std::lock_guard guard(lock_);
    return pollTimes_;
  }
  std::vector<std::string> budgetApps() {
    const std::lock_guard guard(lock_);
    return budgetApps_;
  }
  std::vector<VornBrowserSignInOptions> browserSignIns() {
    const std::lock_guard guard(lock_);
    return browserSignIns_;
  }
  std::vector<bool> stoppedWhenDone() {
    const std::lock_guard guard(lock_);
    return stoppedWhenDone_;
  }

  // Service side.
  std::optional<std::string> savedToken() override {
    // enter() takes and releases lock_ itself, so the methods lock again afterwards. If the test
    // changes the script in between, the answer follows the newer script.
    enter("savedToken");
    const std::lock_guard guard(lock_);
    return token_;
  }
  void saveToken(std::string_view token) override {
    enter("saveToken");
    const std::lock_guard guard(lock_);
    token_ = std::string(token);
  }
  void clearLocalToken() override {
    enter("clearLocalToken");
    const std::lock_guard guard(lock_);
    if (!keepToken_) token_.reset();
  }
  VornCreditAccountProfile fetchProfile(const std::optional<std::string>&, std::stop_token) override {
    // The number is taken on entry, but the token is checked after the hold. A fetch held across a
    // sign-out that removes the token therefore ends with notSignedIn, whatever profile was
    // scripted.
    const int call = enter("profile");
    const std::lock_guard guard(lock_);
    if (!token_) throw VornCreditsError::notSignedIn();
    return profile_ ? profile_(call) : numberedProfile(call);
  }
  std::optional<VornAppBudgetStatus> saveAppBudget(std::string_view app, std::optional<double>, std::optional<double>,
                                                   std::optional<double>, const std::optional<std::string>&,
                                                   std::stop_token) override {
    // A failure thrown by enter() leaves no name in budgetApps_, so the list holds the changes
    // that went through.
    enter("saveAppBudget");
    const std::lock_guard guard(lock_);
    budgetApps_.emplace_back(app);
    return std::nullopt;
  }
  void deleteAppBudget(std::string_view app, const std::optional<std::string>&, std::stop_token) override {
    enter("deleteAppBudget");
    const std::lock_guard guard(lock_);
    budgetApps_.emplace_back(app);
  }
  VornGatewayAIModelsResponse fetchAvailableAIProviders(const std::optional<std::string>&,
                                                        std::stop_token) override {
    const int call = enter("providers");
    const std::lock_guard guard(lock_);
    if (failProviders_) throw VornCreditsError::serverError(503, "busy");
    VornGatewayAIModelsResponse response;
    // The id carries the call number, provider-1 for the first call, so a list the store kept can
    // be told from one fetched later.
    response.providers.push_back({"provider-" + std::to_string(call), "P", "", "up", 1, 0, {}});
    return response;
  }
  void signOut() override {
    enter("signOut");
    const std::lock_guard guard(lock_);
    if (!keepToken_) token_.reset();
  }
  std::string startOneClickSignIn(const VornBrowserSignInOptions& options, std::stop_token stop) override {
    {
      const std::lock_guard guard(lock_);
      // Recorded before enter() counts the call, so a test returning from waitForCalls() finds the
      // options already in the list.
      browserSignIns_.push_back(options);
    }
    enter("browser");
    // Runs at once, on this thread, when the stop came first.
    const std::stop_callback wake(stop, [this] {
      // Taking the lock before the wake-up closes the gap between the waiting thread's check of
      // its condition and its sleep; a notification in that gap would be lost.
      const std::lock_guard inner(lock_);
      changed_.notify_all();
    });
    // Locked after the callback is registered, because a stop that came first runs the callback on
    // this thread, and it takes lock_ itself. Declared later, guard is also released before wake
    // is destroyed, whose destructor may have to wait for a callback that still needs the lock.
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return stop.stop_requested() || browserOutcome_.has_value(); });
    // A stop wins over an outcome that is also there. It is noted before the throw, so a test can
    // check that a cancelled flow was really told to stop.
    stoppedWhenDone_.push_back(stop.stop_requested());
    if (stop.stop_requested()) throw VornCreditsError::signInCancelled();
    auto [token, failure] = *std::exchange(browserOutcome_, std::nullopt);
    if (failure) std::rethrow_exception(failure);
    token_ = token;
    return token;
  }
  VornDeviceSignInStart startDeviceSignIn(std::string_view, std::stop_token stop) override {
    enter("deviceStart");
    const std::lock_guard guard(lock_);
    // Noted after the hold, so a stop requested while the call was held shows up here. The browser
    // sign-in adds to the same list, whose entries stand in the order the calls got this far.
    stoppedWhenDone_.push_back(stop.stop_requested());
    return deviceStart_;
  }
  VornDevicePollResult pollDeviceSignIn(std::string_view, std::stop_token) override {
    enter("poll");
    // The test clock's time, in seconds. A poll that fails in enter() does not get here and leaves
    // no time behind.
    const double when = clock_.elapsedSeconds();
    const std::lock_guard guard(lock_);
    pollTimes_.push_back(when);
    if (polls_.empty()) return VornDevicePollResult::pending();
    const auto result = polls_.front();
    polls_.pop_front();
    if (result.kind == VornDevicePollResult::Kind::approved) token_ = result.token;
    return result;
  }

  static VornCreditAccountProfile numberedProfile(int call) {
    VornCreditAccountProfile profile;
    // A balance tells which fetch it came from: call 2 gives 2'000'000'000. The LL suffix keeps
    // the product in 64 bits; in a 32-bit int, call 3 would overflow.
    profile.availableMicros = call * 1'000'000'000LL;
    profile.balanceMicros = profile.availableMicros;
    return profile;
  }

 private:
  // Counts the call, waits while the operation is held, then throws the
  // failure set for it, if any.
  int enter(const std::string& operation) {
    std::unique_lock guard(lock_);
    // Counting before the wait lets waitForCalls() see a held call, and fixes its number: the
    // first call stays number 1 however many follow while it is held.
    const int call = ++calls_[operation];
    changed_.notify_all();
    changed_.wait(guard, [&] { return held_.count(operation) == 0; });
    // The exchange clears the entry, so the failure strikes one call and the next goes through.
    if (auto failure = std::exchange(failures_[operation], nullptr)) {
      guard.unlock();
      std::rethrow_exception(failure);
    }
    return call;
  }

  const ManualCreditsRuntime& clock_;
  // Guards the fields below it, which the test's thread and the runtime's background threads both
  // use.
  std::mutex lock_;
  // One condition serves the test's waits for counts and the calls' waits for a release, a stop or
  // an outcome. Changes are announced to all waiters, since waking a single one could pick a
  // thread that waits for something else.
  std::condition_variable changed_;
  std::optional<std::string> token_;
  std::function<VornCreditAccountProfile(int)> profile_;
  bool failProviders_ = false;
  bool keepToken_ = false;
  std::map<std::string, std::exception_ptr> failures_;
  VornDeviceSignInStart deviceStart_;
  std::deque<VornDevicePollResult> polls_;
  std::set<std::string> held_;
  std::map<std::string, int> calls_;
  std::optional<std::pair<std::string, std::exception_ptr>> browserOutcome_;
  std::vector<double> pollTimes_;
  std::vector<std::string> budgetApps_;
  std::vector<VornBrowserSignInOptions> browserSignIns_;
  std::vector<bool> stoppedWhenDone_;
};

VornAppBudgetStatus appBudget(std::string app, const std::function<void(VornAppBudgetStatus&)>& edit = {}) {
  VornAppBudgetStatus budget;
  budget.app = std::move(app);
  if (edit) edit(budget);
  return budget;
}

class CreditsAccountStoreTest : public ::testing::Test {
 protected:
  ~CreditsAccountStoreTest() override {
    // Nothing the store started may outlive it.
    store->cancelPendingSignIn();
    // The cancellation comes first: a browser sign-in left waiting in the service returns only
    // once it is stopped or given an outcome, and draining before that would wait for it.
    runtime->drain();
  }

  VornDeviceSignInStart deviceStart(int64_t expiresIn, int64_t interval,
                                    std::string complete = "https://v.example/device?code=WXYZ") {
    return {"device-1", "WXYZ-1234", "https://v.example/device", std::move(complete), expiresIn, interval};
  }

  // Uses the normal refresh, so it costs a profile call that later counts must allow for. A failed
  // ASSERT leaves this helper but not the test that called it.
  void signIn() {
    service->setToken("tok");
    store->refresh();
    runtime->drain();
    ASSERT_TRUE(store->isSignedIn());
  }

  // The order matters: the service refers to the runtime, and the store is made from the three
  // members before it. Destruction runs the other way, so the store's pointer goes first.
  std::shared_ptr<ManualCreditsRuntime> runtime = std::make_shared<ManualCreditsRuntime>();
  std::shared_ptr<FakeAccountService> service = std::make_shared<FakeAccountService>(*runtime);
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  std::shared_ptr<VornCreditsAccountStore> store = VornCreditsAccountStore::make(service, runtime, opener);
};

// Takes one store through a refresh without a token, a good one, and three failures that are
// treated differently: the provider list, the profile and an expired session.
TEST_F(CreditsAccountStoreTest, RefreshLoadsTheAccountOrSignsOut) {
  int changes = 0;
  store->addObserver([&] { ++changes; });
  store->refresh();
  EXPECT_TRUE(store->isRefreshing());
  runtime->drain();
  EXPECT_FALSE(store->isRefreshing());
  EXPECT_FALSE(store->isSignedIn());
  EXPECT_FALSE(store->profile());
  EXPECT_TRUE(store->activeAIProviders().empty());
  EXPECT_FALSE(store->lastError());
  // Finding no token counts as a completed sync: the time is set although no profile was
  // requested.
  EXPECT_EQ(store->lastSyncedAt(), runtime->now());
  EXPECT_EQ(service->calls("profile"), 0);
  EXPECT_GT(changes, 0);

  service->setToken("tok");
  runtime->advance(5s);
  store->refresh();
  runtime->drain();
  EXPECT_TRUE(store->isSignedIn());
  ASSERT_TRUE(store->profile());
  EXPECT_EQ(store->profile()->availableMicros, 1'000'000'000);
  ASSERT_EQ(store->activeAIProviders().size(), 1u);
  EXPECT_EQ(store->activeAIProviders()[0].id, "provider-1");
  EXPECT_EQ(store->lastSyncedAt(), runtime->now());

  // A failed provider list is silent and keeps the list shown.
  service->failProviders(true);
  store->refresh();
  runtime->drain();
  // The second profile call, hence two thousand million: the balance is new although the provider
  // call of the same refresh failed.
  EXPECT_EQ(store->profile()->availableMicros, 2'000'000'000);
  EXPECT_EQ(store->activeAIProviders()[0].id, "provider-1");
  EXPECT_FALSE(store->lastError());

  // A failed profile keeps the account shown and says why.
  const auto synced = store->lastSyncedAt();
  // Time moves on so that a stamp renewed by the failed refresh would differ from the one kept in
  // synced.
  runtime->advance(5s);
  service->failNext("profile", std::make_exception_ptr(VornCreditsError::serverError(500, "down")));
  store->refresh();
  runtime->drain();
  EXPECT_TRUE(store->isSignedIn());
  EXPECT_EQ(store->profile()->availableMicros, 2'000'000'000);
  EXPECT_EQ(store->lastError(), "HTTP 500: down");
  EXPECT_EQ(store->lastSyncedAt(), synced);

  // An expired session signs out in memory; the saved token stays for the next try.
  service->failNext("profile", std::make_exception_ptr(VornCreditsError::unauthorized()));
  store->refresh();
  runtime->drain();
  EXPECT_FALSE(store->isSignedIn());
  EXPECT_FALSE(store->profile());
  EXPECT_EQ(store->lastError(), VornCreditsError::unauthorized().errorDescription());
  // Unlike the profile, the provider list stays when the session expires; an explicit sign-out
  // empties it, as SignOutDropsResultsThatArriveLate checks.
  EXPECT_EQ(store->activeAIProviders().size(), 1u);
  EXPECT_EQ(service->calls("clearLocalToken"), 0);
}

// One refresh is held in the service while two more are requested. Those two are joined into a
// single second refresh, so three callers cost two profile calls.
TEST_F(CreditsAccountStoreTest, RefreshesAskedForMeanwhileShareOneLaterRefresh) {
  service->setToken("tok");
  service->hold("profile");
  std::vector<int64_t> seen;
  // Notes the balance visible when a caller's callback runs, with -1 for no profile. As the
  // balance names the fetch, seen shows which refresh a caller waited for.
  auto record = [&] { seen.push_back(store->profile() ? store->profile()->availableMicros : -1); };
  store->refresh(record);
  service->waitForCalls("profile", 1);
  store->refresh(record);
  store->refresh(record);
  bool staleDone = false;
  // A limit of 0 seconds would make an earlier sync stale, but the running refresh is taken as
  // enough and the callback runs before the call returns.
  store->refreshIfStale(0, [&] { staleDone = true; });
  EXPECT_TRUE(staleDone) << "a refresh is running: nothing to wait for";
  EXPECT_EQ(service->calls("profile"), 1);
  service->release("profile");
  runtime->drain();

  // The first caller has the first answer; the later ones a refresh that
  // started after they asked.
  EXPECT_EQ(service->calls("profile"), 2);
  EXPECT_EQ(seen, (std::vector<int64_t>{1'000'000'000, 2'000'000'000, 2'000'000'000}));
  EXPECT_FALSE(store->isRefreshing());
}

// A new sync is made when the last one is too old, or when the presence of a token in the shared
// file no longer matches the store's state.
TEST_F(CreditsAccountStoreTest, RefreshIfStaleFollowsAgeAndTheSharedFile) {
  store->refreshIfStale(300);  // never synced
  runtime->drain();
  EXPECT_EQ(service->calls("savedToken"), 1);
  signIn();
  const int profiles = service->calls("profile");

  runtime->advance(100s);
  store->refreshIfStale(300);
  runtime->drain();
  EXPECT_EQ(service->calls("profile"), profiles) << "fresh, and the file agrees";

  // Another application signed out through the shared file.
  service->setToken(std::nullopt);
  store->refreshIfStale(300);
  runtime->drain();
  EXPECT_FALSE(store->isSignedIn());

  // ... and in again.
  service->setToken("tok");
  // The last sync is well under 300 seconds old, so age alone would not cause this refresh; the
  // token that appeared does.
  store->refreshIfStale(300);
  runtime->drain();
  EXPECT_TRUE(store->isSignedIn());

  // Puts the age at exactly the limit, and 300 of 300 counts as stale. The two profile calls since
  // the count was taken are the sign-in just above and this refresh.
  runtime->advance(300s);
  store->refreshIfStale(300);
  runtime->drain();
  EXPECT_EQ(service->calls("profile"), profiles + 2);
  // Comparisons with NaN are false, so the store has to treat whatever is not provably fresh as
  // stale; asking whether the age has reached the limit would never refresh here.
  store->refreshIfStale(std::numeric_limits<double>::quiet_NaN());
  runtime->drain();
  EXPECT_EQ(service->calls("profile"), profiles + 3) << "an undecidable age refreshes";
}

// Two calls are caught inside the service when the user signs out. Their late ends must neither
// bring the account back nor report its failures.
TEST_F(CreditsAccountStoreTest, SignOutDropsResultsThatArriveLate) {
  signIn();
  service->hold("profile");
  service->hold("saveAppBudget");
  store->refresh();
  // Starts as true, so the check at the end proves that the callback ran and reported false.
  bool saved = true;
  store->saveAppBudget("Sorvik", 5, std::nullopt, std::nullopt, [&](bool result) { saved = result; });
  // May be set after the call began: the call is held, and enter() looks for a failure after the
  // release.
  service->failNext("saveAppBudget", std::make_exception_ptr(VornCreditsError::serverError(500, "late")));
  service->waitForCalls("profile", 2);
  service->waitForCalls("saveAppBudget", 1);
  bool signedOut = false;
  store->signOut([&] { signedOut = true; });
  // The two jobs left out are the held profile fetch and the held cap change; a full drain would
  // wait for them.
  runtime->drainExcept(2);
  ASSERT_TRUE(signedOut);
  EXPECT_FALSE(store->isSignedIn());
  EXPECT_FALSE(service->savedToken());

  // The token is gone by now, so the fetch ends with notSignedIn and the cap change with the
  // scripted 500. Neither may reach lastError().
  service->release("profile");
  service->release("saveAppBudget");
  runtime->drain();
  EXPECT_FALSE(store->isSignedIn());
  EXPECT_FALSE(store->profile());
  EXPECT_TRUE(store->activeAIProviders().empty());
  EXPECT_FALSE(store->lastError()) << "a failure of the old account is not shown";
  EXPECT_FALSE(saved);
  EXPECT_FALSE(store->isRefreshing());
  EXPECT_FALSE(store->isSavingBudget());
}

// Sign-out never fails, even where the account file cannot be rewritten;
// the token left behind would sign the user in again, so the store says so.
TEST_F(CreditsAccountStoreTest, ASignOutThatCannotRemoveTheTokenSaysSo) {
  signIn();
  service->keepTokenOnSignOut(true);
  // The service's signOut() returns normally here, so the warning cannot come from a thrown
  // failure; the store has to notice the token that is still there.
  store->signOut();
  runtime->drain();
  EXPECT_FALSE(store->isSignedIn());
  EXPECT_EQ(store->lastError(),
            "Signed out, but the Velmora account file could not be changed: the next start may sign you in again.");

  // Once the file can be changed, signing out again removes the token and
  // the warning.
  service->keepTokenOnSignOut(false);
  store->signOut();
  runtime->drain();
  EXPECT_FALSE(service->savedToken());
  EXPECT_FALSE(store->lastError());
}

// The first change is held so that two more meet a busy store. The callback of a change that went
// through runs after the account was fetched again, so its caller sees the new state.
TEST_F(CreditsAccountStoreTest, CapChangesRefreshBeforeTheyEnd) {
  signIn();
  const int profiles = service->calls("profile");
  service->hold("saveAppBudget");
  std::vector<bool> results;
  store->saveAppBudget("  ", 5, std::nullopt, std::nullopt, [&](bool saved) {
    results.push_back(saved);
    // Checked inside the callback, because after the drain the fetch would have been counted
    // whichever came first.
    EXPECT_EQ(service->calls("profile"), profiles + 1) << "refreshed before the end";
    EXPECT_FALSE(store->isSavingBudget());
  });
  EXPECT_TRUE(store->isSavingBudget());
  store->saveAppBudget("Other", 1, std::nullopt, std::nullopt, [&](bool saved) { results.push_back(saved); });
  store->deleteAppBudget("Other", [&](bool deleted) { results.push_back(deleted); });
  // Both are refused in the call itself, before a drain and without reaching the service, so they
  // stand ahead of the change that began first.
  EXPECT_EQ(results, (std::vector<bool>{false, false})) << "one cap change at a time";
  service->release("saveAppBudget");
  runtime->drain();
  EXPECT_EQ(results, (std::vector<bool>{false, false, true}));

  // A blank name is the current application's.
  VornCreditAccountProfile profile;
  profile.availableMicros = 1;
  profile.currentAppBudget = appBudget("Sorvik Pro");
  service->setProfile([profile](int) { return profile; });
  store->refresh();
  runtime->drain();
  store->deleteAppBudget(" \n", [&](bool deleted) { results.push_back(deleted); });
  runtime->drain();
  // While the profile has no budget, a blank name becomes the application's own, SorvikTests; once
  // currentAppBudget names Sorvik Pro, that name is used.
  EXPECT_EQ(service->budgetApps(), (std::vector<std::string>{"SorvikTests", "Sorvik Pro"}));

  service->failNext("deleteAppBudget", std::make_exception_ptr(VornCreditsError::unauthorized()));
  store->deleteAppBudget("Sorvik", [&](bool deleted) { results.push_back(deleted); });
  runtime->drain();
  EXPECT_EQ(results.back(), false);
  EXPECT_EQ(store->lastError(), VornCreditsError::unauthorized().errorDescription());
  EXPECT_FALSE(store->isSavingBudget());
}

// Takes the flow to success, through three failed ends and into a cancellation. Calls are counted
// over the whole test, so the number to wait for goes up with each flow.
TEST_F(CreditsAccountStoreTest, BrowserSignIn) {
  VornCreditAccountProfile profile;
  profile.availableMicros = 5;
  profile.portalUrl = "https://portal.example";
  service->setProfile([profile](int) { return profile; });
  signIn();

  store->startOneClickSignIn();
  EXPECT_TRUE(store->isSigningIn());
  service->waitForCalls("browser", 1);
  const auto asked = service->browserSignIns().at(0);
  EXPECT_EQ(asked.portalBase, "https://portal.example");
  EXPECT_EQ(asked.timeoutSeconds, 180);
  EXPECT_TRUE(asked.openBrowser);
  EXPECT_FALSE(asked.syncSharedStore);
  // The connect page, once the manager has it, is shown with the wait (a
  // desktop may have no browser); the flow's end takes it away.
  ASSERT_TRUE(asked.onConnectURLReady);
  EXPECT_FALSE(store->pendingConnectURL());
  // Called by the test in the service's place. The address is visible once the runtime has been
  // drained; the one job left out is the browser call, still waiting for its outcome.
  asked.onConnectURLReady("https://portal.example/baglan?x=1");
  runtime->drainExcept(1);
  EXPECT_EQ(store->pendingConnectURL(), "https://portal.example/baglan?x=1");
  const int profiles = service->calls("profile");
  service->finishBrowserSignIn("tok-2");
  runtime->drain();
  EXPECT_FALSE(store->isSigningIn());
  EXPECT_FALSE(store->pendingConnectURL());
  EXPECT_EQ(service->calls("profile"), profiles + 1);
  EXPECT_FALSE(store->lastError());

  // Failures are told, except a cancellation.
  struct Case {
    std::exception_ptr failure;
    std::optional<std::string> lastError;
  };
  // The cancelled row follows two failures, so its empty lastError also shows that the message of
  // the flow before has been cleared.
  const Case cases[] = {
      {std::make_exception_ptr(VornCreditsError::signInTimedOut()),
       "Browser sign-in timed out. Please try connecting again."},
      {std::make_exception_ptr(VornCreditsError::signInFailed("Connection declined")), "Connection declined"},
      {std::make_exception_ptr(VornCreditsError::signInCancelled()), std::nullopt},
  };
  // Starts at 1 for the sign-in above; a number already reached would let waitForCalls() return
  // before the new flow is in the service.
  int browserCalls = 1;
  for (const auto& testCase : cases) {
    store->startOneClickSignIn();
    service->waitForCalls("browser", ++browserCalls);
    service->finishBrowserSignIn("", testCase.failure);
    runtime->drain();
    EXPECT_EQ(store->lastError(), testCase.lastError);
    EXPECT_FALSE(store->isSigningIn());
  }

  // Cancelling ends the flow at once; its late end changes nothing.
  store->startOneClickSignIn();
  // The flow must be inside the service before it is cancelled, so that the last stop entry
  // checked below is its own and not an earlier flow's.
  service->waitForCalls("browser", ++browserCalls);
  store->cancelPendingSignIn();
  EXPECT_FALSE(store->isSigningIn());
  runtime->drain();
  EXPECT_FALSE(store->lastError());
  EXPECT_TRUE(service->stoppedWhenDone().back());
}

// A browser flow replaces a device flow twice: the old flow first ends with an answer, then with a
// failure. In both cases the new flow must stay in charge.
TEST_F(CreditsAccountStoreTest, AReplacedFlowNeverTouchesItsSuccessor) {
  service->setDeviceStart(deviceStart(600, 5));
  service->hold("deviceStart");
  store->startDeviceSignIn();
  service->waitForCalls("deviceStart", 1);
  store->startOneClickSignIn();
  service->waitForCalls("browser", 1);

  // The device flow's start arrives after it was replaced.
  service->release("deviceStart");
  runtime->drainExcept(1);
  EXPECT_TRUE(store->isSigningIn());
  EXPECT_FALSE(store->pendingDeviceSignIn());
  EXPECT_TRUE(opener->opened().empty());
  // A timer here would mean that the replaced device flow had begun to poll.
  EXPECT_EQ(runtime->pendingTimers(), 0u);
  EXPECT_TRUE(service->stoppedWhenDone().at(0)) << "the replaced flow was told to stop";

  // A replaced flow's failure is not shown either.
  service->hold("deviceStart");
  store->startDeviceSignIn();
  service->waitForCalls("deviceStart", 2);
  // The new device flow replaced the waiting browser flow, which now ends by its stop. What stays
  // behind is the held device start.
  runtime->drainExcept(1);
  store->startOneClickSignIn();
  service->waitForCalls("browser", 2);
  // Set while the second device start is held, so that call takes the failure on its release.
  service->failNext("deviceStart", std::make_exception_ptr(VornCreditsError::serverError(500, "old")));
  service->release("deviceStart");
  runtime->drainExcept(1);
  EXPECT_FALSE(store->lastError());
  EXPECT_TRUE(store->isSigningIn());

  service->finishBrowserSignIn("tok-3");
  runtime->drain();
  EXPECT_FALSE(store->isSigningIn());
  EXPECT_TRUE(store->isSignedIn());
}

// The gateway offers 30 seconds and an interval of 1 second, which the store raises to its
// minimums of 60 and 3.
TEST_F(CreditsAccountStoreTest, DevicePollingKeepsItsIntervalsAndDeadline) {
  service->setDeviceStart(deviceStart(30, 1));
  store->startDeviceSignIn();
  runtime->drain();
  ASSERT_TRUE(store->pendingDeviceSignIn());
  EXPECT_EQ(store->pendingDeviceSignIn()->userCode, "WXYZ-1234");
  EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://v.example/device?code=WXYZ"});

  // At least 3 seconds apart, for at least 60 seconds.
  runtime->advance(120s);
  std::vector<double> expected;
  // Twenty polls, at 3, 6 and so on up to 60; the one that falls on the deadline itself is still
  // made. The clock has gone on to 120, so a later poll would have been recorded too.
  for (int second = 3; second <= 60; second += 3) expected.push_back(second);
  EXPECT_EQ(service->pollTimes(), expected);
  EXPECT_EQ(store->lastError(), "Device approval code expired.");
  EXPECT_FALSE(store->isSigningIn());
  EXPECT_FALSE(store->pendingDeviceSignIn());
  EXPECT_EQ(runtime->pendingTimers(), 0u);
}

// A slow-down adds 3 seconds up to a ceiling of 20: 15 becomes 18, and 18 becomes 20 instead of
// 21. A pause already above the ceiling is kept, 45 staying 45.
TEST_F(CreditsAccountStoreTest, SlowDownLengthensThePauseAndNeverShortensIt) {
  struct Case {
    int64_t before;
    int64_t after;
  };
  for (const auto& testCase : {Case{3, 6}, Case{15, 18}, Case{17, 20}, Case{18, 20}, Case{20, 20}, Case{45, 45}}) {
    EXPECT_EQ(VornCreditsAccountStore::slowedDownInterval(testCase.before), testCase.after) << testCase.before;
  }

  service->setDeviceStart(deviceStart(600, 15));
  // The first poll falls at 15, the next at 15 + 18 = 33, then at 33 + 20 = 53. The pending answer
  // leaves the pause at 20, and the poll after 93 would fall at 113, beyond the 100 seconds given.
  service->queuePolls({VornDevicePollResult::slowDown(), VornDevicePollResult::slowDown(),
                       VornDevicePollResult::slowDown(), VornDevicePollResult::pending()});
  store->startDeviceSignIn();
  runtime->drain();
  runtime->advance(100s);
  // Pauses of 15, then 18, 20, 20 and 20.
  EXPECT_EQ(service->pollTimes(), (std::vector<double>{15, 33, 53, 73, 93}));
}

// A row scripts the polls of one flow with a pause of 5 seconds. The 60 seconds given cover the
// longest row, which is approved at its second poll, 10 seconds in.
TEST_F(CreditsAccountStoreTest, DeviceFlowOutcomes) {
  struct Case {
    const char* name;
    std::vector<VornDevicePollResult> polls;
    std::exception_ptr pollFailure;
    bool signedIn;
    std::optional<std::string> lastError;
  };
  // A failed poll ends the flow instead of being tried again. A cancellation reported by the
  // service is shown here, while the browser flow keeps the same error silent.
  const Case cases[] = {
      {"approved", {VornDevicePollResult::pending(), VornDevicePollResult::approved("tok-d")}, nullptr, true,
       std::nullopt},
      {"denied", {VornDevicePollResult::denied()}, nullptr, false, "Device connection was denied."},
      {"expired", {VornDevicePollResult::expired()}, nullptr, false, "Device approval code expired."},
      {"a failed poll", {}, std::make_exception_ptr(VornCreditsError::serverError(500, "")), false, "HTTP 500"},
      {"cancelled by the gateway", {}, std::make_exception_ptr(VornCreditsError::signInCancelled()), false,
       "Sign-in was cancelled."},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Undoes the row before: the approved row leaves a token, the others a message, and neither
    // may carry over.
    service->setToken(std::nullopt);
    store->signOut();
    runtime->drain();
    service->setDeviceStart(deviceStart(600, 5));
    service->queuePolls(testCase.polls);
    if (testCase.pollFailure) service->failNext("poll", testCase.pollFailure);
    store->startDeviceSignIn();
    runtime->advance(60s);
    EXPECT_EQ(store->isSignedIn(), testCase.signedIn);
    EXPECT_EQ(store->lastError(), testCase.lastError);
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_FALSE(store->pendingDeviceSignIn());
    EXPECT_EQ(runtime->pendingTimers(), 0u);
  }

  // Cancelling stops the polling at once.
  service->setDeviceStart(deviceStart(600, 5));
  store->startDeviceSignIn();
  // One poll has been made, at 5 seconds, and the timer for the next is waiting when the flow is
  // cancelled.
  runtime->advance(6s);
  const size_t polls = service->pollTimes().size();
  store->cancelPendingSignIn();
  runtime->advance(60s);
  EXPECT_EQ(service->pollTimes().size(), polls);
  EXPECT_FALSE(store->isSigningIn());
}

// The complete address decides: the plain one steps in when the complete one is no address at all,
// not when it is merely insecure. Plain http is accepted for the loopback address.
TEST_F(CreditsAccountStoreTest, OnlySecureVerificationAddressesAreOpened) {
  struct Case {
    const char* name;
    std::string complete;
    std::string plain;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"the complete address", "https://v.example/d?c=1", "https://v.example/d", {"https://v.example/d?c=1"}},
      {"the plain one when the complete one is no address", "not an address", "https://v.example/d",
       {"https://v.example/d"}},
      {"plain http elsewhere: the code is typed", "http://v.example/d?c=1", "https://v.example/d", {}},
      {"another scheme", "ftp://v.example/d", "https://v.example/d", {}},
      {"http on this machine", "http://127.0.0.1:9/d", "https://v.example/d", {"http://127.0.0.1:9/d"}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A separate recorder and store per row keep the opened addresses apart; the service and the
    // runtime are shared.
    auto localOpener = std::make_shared<RecordingUrlOpener>();
    auto localStore = VornCreditsAccountStore::make(service, runtime, localOpener);
    service->setDeviceStart({"d", "CODE-1", testCase.plain, testCase.complete, 600, 5});
    localStore->startDeviceSignIn();
    runtime->drain();
    EXPECT_EQ(localOpener->opened(), testCase.opened);
    // Holds in the rows that open nothing as well, so the user can still type the code.
    ASSERT_TRUE(localStore->pendingDeviceSignIn());
    EXPECT_EQ(localStore->pendingDeviceSignIn()->userCode, "CODE-1");
    // This flow's polling timer sits in the shared runtime, and the fixture's destructor cancels
    // the sign-in of its own store only.
    localStore->cancelPendingSignIn();
  }
}

// A valid pasted token takes the place of a running browser sign-in; a refused one must leave that
// flow alone.
TEST_F(CreditsAccountStoreTest, PastedTokens) {
  store->startOneClickSignIn();
  service->waitForCalls("browser", 1);
  for (const char* refused : {"  \n", "two words", "t\xc3\xb6ken"}) {
    SCOPED_TRACE(refused);
    // Empty until the callback runs, so a missing callback fails the comparison with false. No
    // drain comes before it, because the refusal is reported in the call itself.
    std::optional<bool> result;
    store->saveManualToken(refused, [&](bool signedIn) { result = signedIn; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(store->lastError(), "Please paste a valid Velmora token.");
    EXPECT_TRUE(store->isSigningIn()) << "the running sign-in goes on";
    EXPECT_EQ(service->calls("saveToken"), 0);
  }

  std::optional<bool> result;
  // The fake service stores what it is given, so the trimmed value found below shows that the
  // store does the trimming.
  store->saveManualToken("  tok-pasted \n", [&](bool signedIn) { result = signedIn; });
  EXPECT_FALSE(store->isSigningIn());
  runtime->drain();
  EXPECT_EQ(result, true);
  EXPECT_EQ(service->savedToken(), "tok-pasted");
  EXPECT_TRUE(store->isSignedIn());
  EXPECT_FALSE(store->lastError());

  // A token that cannot be saved is reported, not taken for a sign-in.
  service->failNext("saveToken", std::make_exception_ptr(VornCreditsAccountFileError(
                                     VornCreditsAccountFileError::Kind::unsafeFolder, "/s/account.json", "")));
  // result still holds true from the paste above, so false has to come from this callback. The
  // message names the folder /s, taken from the file path in the error.
  store->saveManualToken("tok-other", [&](bool signedIn) { result = signedIn; });
  runtime->drain();
  EXPECT_EQ(result, false);
  EXPECT_EQ(store->lastError(),
            "The Velmora account was not saved: the folder /s must belong to you and be writable by nobody else.");
}

// The default portal is used while no account is loaded, and the profile's portalUrl after that. A
// portal on plain http opens nothing, with no return to the default.
TEST_F(CreditsAccountStoreTest, PortalPagesOpenOnlyWhenSecure) {
  store->openTopUpPage(VornLanguage::tr);
  VornCreditAccountProfile profile;
  profile.availableMicros = 1;
  profile.portalUrl = "https://portal.example/";
  // Captured by reference, so the portalUrl changed further down reaches the next refresh. The
  // change is made between drains, when no fetch is running.
  service->setProfile([&profile](int) { return profile; });
  signIn();
  store->openBudgetsPage(VornLanguage::en);
  profile.portalUrl = "http://portal.example";
  store->refresh();
  runtime->drain();
  store->openBudgetsPage(VornLanguage::tr);
  EXPECT_EQ(opener->opened(),
            (std::vector<std::string>{"https://account.velmora.app/kredi", "https://portal.example/en/usage"}));
}

// Starts from an ample balance, so the edited value decides the health. Unlike in appBudget(), the
// edit is required: calling an empty function would throw.
VornCreditAccountProfile healthProfile(const std::function<void(VornCreditAccountProfile&)>& edit) {
  VornCreditAccountProfile profile;
  profile.availableMicros = 5'000'000'000;
  edit(profile);
  return profile;
}

TEST_F(CreditsAccountStoreTest, HealthStatus) {
  using Health = VornCreditsHealthStatus;
  const auto withBudget = [](const std::function<void(VornAppBudgetStatus&)>& edit) {
    return healthProfile([edit](auto& profile) {
      profile.currentAppBudget = appBudget("Sorvik", edit);
    });
  };
  struct Case {
    const char* name;
    VornCreditAccountProfile profile;
    Health health;
  };
  // A warning begins at a share of 0.8, that value included: a given ratio of 0.8 and 80 spent of
  // 100 both reach it. A limit of 0 yields no share, so 50 spent against it stays healthy.
  const Case cases[] = {
      {"healthy", healthProfile([](auto&) {}), Health::healthy},
      {"nothing available", healthProfile([](auto& p) { p.availableMicros = 0; }), Health::critical},
      {"budget exceeded", withBudget([](auto& b) { b.exceeded = true; }), Health::critical},
      {"a critical warning", healthProfile([](auto& p) { p.budgetWarnings = {{"k", "Critical", {}, "m"}}; }),
       Health::critical},
      {"a daily ratio of exactly 0.8", withBudget([](auto& b) { b.dailyRatio = 0.8; }), Health::warning},
      {"spent 80 of a monthly 100", withBudget([](auto& b) {
         b.monthlyLimitCredits = 100;
         b.spentMonthCredits = 80;
       }),
       Health::warning},
      {"a limit of 0 never counts", withBudget([](auto& b) {
         b.dailyLimitCredits = 0;
         b.spentTodayCredits = 50;
       }),
       Health::healthy},
      {"near the limit", withBudget([](auto& b) { b.nearLimit = true; }), Health::warning},
      {"low balance without a budget", healthProfile([](auto& p) { p.lowBalance = true; }), Health::warning},
      {"one ordinary warning", healthProfile([](auto& p) { p.budgetWarnings = {{"k", "info", {}, "m"}}; }),
       Health::warning},
      {"the budget found by the application's name",
       healthProfile([](auto& p) { p.appBudgets = {appBudget("sorviktests", [](auto& b) { b.dailyRatio = 0.9; })}; }), Health::warning},
  };
  EXPECT_EQ(store->healthStatus(), Health::disconnected);
  service->setToken("tok");
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    service->setProfile([profile = testCase.profile](int) { return profile; });
    store->refresh();
    runtime->drain();
    EXPECT_EQ(store->healthStatus(), testCase.health);
    EXPECT_EQ(store->hasWarningOrAlert(), testCase.health == Health::warning || testCase.health == Health::critical);
  }
  EXPECT_EQ(store->currentAppName(), "SorvikTests");
  // The store still holds the last row's profile, so that row has to stay last. Its sorviktests is
  // found for SorvikTests, which means that the names are compared without regard to case.
  EXPECT_EQ(store->currentAppBudget()->app, "sorviktests");
}

// A live balance comes in dollars or credits and is turned into micros, 1'000'000 to the dollar
// and 1000 to the credit. Without a profile the store makes one from it and counts as signed in.
TEST_F(CreditsAccountStoreTest, LiveBalanceWithoutAProfile) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::optional<double> usd;
    std::optional<double> credits;
    std::optional<int64_t> available;  // nothing: no change
    bool low;
  };
  // 0.0078125 dollars are exactly 7812.5 micros, and the half becomes 7813. 1.9999995 dollars
  // round to 2'000'000 micros, which is 2000 credits and not low, so the mark is compared after
  // rounding.
  const Case cases[] = {
      {"a half goes away from zero", 0.0078125, std::nullopt, 7813, true},
      {"just 2000 credits is not low", 1.9999995, std::nullopt, 2'000'000, false},
      {"credits", std::nullopt, 1999.4, 1'999'400, true},
      {"a fraction of a credit", std::nullopt, 0.0625, 63, true},
      {"a debt is nothing", -5, std::nullopt, 0, true},
      {"dollars win", 3, 1, 3'000'000, false},
      {"not a number changes nothing", nan, std::nullopt, std::nullopt, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A new store per row, since a profile left by the row before would send the update down the
    // other path, the one checked at the end.
    auto fresh = VornCreditsAccountStore::make(service, runtime, opener);
    fresh->applyLiveBillingBalance(testCase.usd, testCase.credits);
    if (!testCase.available) {
      EXPECT_FALSE(fresh->profile());
      EXPECT_FALSE(fresh->isSignedIn());
      EXPECT_FALSE(fresh->lastSyncedAt());
      continue;
    }
    ASSERT_TRUE(fresh->profile());
    EXPECT_EQ(fresh->profile()->availableMicros, *testCase.available);
    EXPECT_EQ(fresh->profile()->balanceMicros, *testCase.available);
    EXPECT_EQ(fresh->profile()->creditUnitMicros, 1000);
    EXPECT_EQ(fresh->profile()->lowBalance, testCase.low);
    EXPECT_TRUE(fresh->isSignedIn());
    EXPECT_EQ(fresh->lastSyncedAt(), runtime->now());
  }

  // With a profile, the profile's own update applies.
  signIn();
  store->applyLiveBillingBalance(std::nullopt, 42);
  EXPECT_EQ(store->profile()->availableMicros, 42'000);
}

// The runtime on real threads: jobs posted to a main thread the test runs.
class TestMainThread {
 public:
  void post(VornCreditsStoreRuntime::Job job) {
    {
      const std::lock_guard guard(lock_);
      jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
  }
  // Runs posted jobs until `done` holds.
  void runUntil(const std::function<bool()>& done) {
    std::unique_lock guard(lock_);
    // done() is tested with lock_ held, before each job and after a wake-up, so it must not call
    // post(). There is no timeout: a condition that the jobs never fulfil blocks the test.
    while (!done()) {
      if (jobs_.empty()) {
        changed_.wait(guard);
        continue;
      }
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // Released while the job runs, so that the job itself and other threads can post more; a job
      // that posts would otherwise wait for its own thread.
      guard.unlock();
      job();
      guard.lock();
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<VornCreditsStoreRuntime::Job> jobs_;
};

TEST(CreditsThreadRuntimeTest, RunsJobsAndTimersOnTheMainThread) {
  TestMainThread mainThread;
  std::vector<std::string> ran;  // touched on the test's thread only
  {
    VornCreditsThreadRuntime runtime([&](VornCreditsStoreRuntime::Job job) { mainThread.post(std::move(job)); });
    const auto mainId = std::this_thread::get_id();
    runtime.runInBackground([&] {
      const bool elsewhere = std::this_thread::get_id() != mainId;
      // elsewhere is copied because it is a local of the background job, which may have returned
      // by the time the posted job runs.
      runtime.postToMain([&, elsewhere] { ran.push_back(elsewhere ? "background" : "main?"); });
    });
    // Cancelled long before it falls due, and before the timer that proves it never fired.
    const auto cancelled = runtime.schedule(400ms, [&] { ran.push_back("cancelled"); });
    // Scheduled before the 10 ms timer but due after it, so the expected order comes from the due
    // times and not from the order of the calls.
    runtime.schedule(800ms, [&] { ran.push_back("second"); });
    runtime.schedule(10ms, [&] { ran.push_back("first"); });
    runtime.cancelScheduled(cancelled);
    // Waits for the background job and the timers at 10 and 800 ms. Had the cancelled timer fired
    // at 400 ms, it would be the third entry in place of the second timer, and the final check
    // would fail.
    mainThread.runUntil([&] { return ran.size() == 3; });
    // Timers still waiting when the runtime goes are dropped.
    runtime.schedule(std::chrono::hours(1), [&] { ran.push_back("never"); });
  }
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_NE(std::find(ran.begin(), ran.end(), "background"), ran.end());
  // Timers fire in the order they fall due.
  std::vector<std::string> timers;
  // The background entry may land before, between or after the timers, so it is taken out before
  // their order is compared.
  std::copy_if(ran.begin(), ran.end(), std::back_inserter(timers), [](const auto& name) { return name != "background"; });
  EXPECT_EQ(timers, (std::vector<std::string>{"first", "second"}));
}

// Background jobs only queue on the caller's thread (the window's, in the
// application): each worker's thread is started by the runtime's own
// thread, one for each job given while the others are busy.
TEST(CreditsThreadRuntimeTest, TheCallerOfABackgroundJobStartsNoThread) {
  TestMainThread mainThread;
  std::mutex lock;
  std::condition_variable started;
  std::vector<std::thread::id> starters;
  const auto caller = std::this_thread::get_id();
  std::promise<void> release;
  // The jobs wait on this, which keeps their workers busy and makes the next job need another
  // thread. Each job holds its own copy of the future.
  std::shared_future<void> released = release.get_future().share();
  int ran = 0;  // on the test's thread only
  {
    VornCreditsThreadRuntime runtime([&](VornCreditsStoreRuntime::Job job) { mainThread.post(std::move(job)); },
                                     [&](std::function<void()> body) {
                                       {
                                         // Notes the thread that starts a worker, not the worker;
                                         // the body runs on the thread created below.
                                         const std::lock_guard guard(lock);
                                         starters.push_back(std::this_thread::get_id());
                                       }
                                       started.notify_all();
                                       return std::thread(std::move(body));
                                     });
    for (int index = 0; index < 3; ++index) {
      runtime.runInBackground([&, released] {
        released.wait();
        runtime.postToMain([&] { ++ran; });
      });
    }
    {
      std::unique_lock guard(lock);
      // An ASSERT would return from here with the jobs still waiting for the release that is set
      // just below.
      EXPECT_TRUE(started.wait_for(guard, 30s, [&] { return starters.size() == 3; }));
    }
    release.set_value();
    mainThread.runUntil([&] { return ran == 3; });
  }
  const std::lock_guard guard(lock);
  EXPECT_EQ(starters.size(), 3u);
  EXPECT_EQ(std::count(starters.begin(), starters.end(), caller), 0);
}

// The store, the real account manager and a fake gateway on loopback: a
// device sign-in from the first request to the loaded account.
TEST(CreditsAccountStoreWithGatewayTest, DeviceSignInEndToEnd) {
  ScopedEnvironment gatewayVariable("VELMORA_API_URL", std::nullopt);
  TemporaryFolder folder;
  FakeGateway gateway;
  gateway.on("POST /v1/device/code",
             HttpAnswer{200,
                        R"({"device_code":"dev-9","user_code":"ABCD-EFGH","verification_uri":"https://v.example",
                            "verification_uri_complete":"https://v.example?c=ABCD-EFGH","expires_in":900,"interval":4})",
                        {}});
  // The first two polls are told to wait and the third gets the token. The counter is atomic, as
  // the gateway's handler raises it and the test reads it.
  std::atomic<int> polls = 0;
  gateway.on("POST /v1/device/token", [&](const sorvik::testing::HttpExchange&) {
    return ++polls < 3 ? HttpAnswer{400, R"({"error":"authorization_pending"})", {}}
                       : HttpAnswer{200, R"({"access_token":"tok-e2e"})", {}};
  });
  // Accepts just the token handed out by the polling, so a loaded profile proves that this token
  // was sent.
  gateway.on("GET /v1/me", [](const sorvik::testing::HttpExchange& exchange) {
    return exchange.header("authorization") == "Bearer tok-e2e"
               ? HttpAnswer{200, R"({"email":"ada@example.com","available_micros":3000000})", {}}
               : HttpAnswer{401, "", {}};
  });
  gateway.on("GET /v1/ai/models", HttpAnswer{200, R"({"credit_unit_micros":1000,"providers":[],"aliases":[]})", {}});

  // Time is simulated while the requests are real, so the polling pauses cost no waiting.
  auto runtime = std::make_shared<ManualCreditsRuntime>();
  auto opener = std::make_shared<RecordingUrlOpener>();
  auto manager = std::make_shared<VornCreditsAccountManager>(
      folder.path(), std::nullopt, gateway.baseURL(),
      VornCreditsAccountManager::Services{VornHttpSession::makeCurl(), opener, {}});
  auto store = VornCreditsAccountStore::make(manager, runtime, opener);

  store->startDeviceSignIn();
  runtime->drain();
  ASSERT_TRUE(store->pendingDeviceSignIn());
  EXPECT_EQ(store->pendingDeviceSignIn()->userCode, "ABCD-EFGH");
  // With an interval of 4 the polls fall at 4, 8 and 12 seconds, and the third is the one answered
  // with the token.
  runtime->advance(12s);
  EXPECT_EQ(polls.load(), 3);
  EXPECT_FALSE(store->isSigningIn());
  EXPECT_TRUE(store->isSignedIn());
  EXPECT_EQ(store->profile()->email, "ada@example.com");
  EXPECT_EQ(manager->savedToken(), "tok-e2e");
  EXPECT_FALSE(store->lastError());
}

}  // namespace
}  // namespace vorn
