/*
 * Copies the account state out of the store, one getter per field, so that later changes in the
 * store do not reach a snapshot already taken. A field added to the struct keeps its default value
 * until it is copied here too.
 */
#include "VornKit/UI/VornAIAndCreditsViews/VornCreditsAccountSnapshot.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsAccountStore.h"

namespace vorn {

VornCreditsAccountSnapshot VornCreditsAccountSnapshot::of(const VornCreditsAccountStore& store) {
  VornCreditsAccountSnapshot snapshot;
  snapshot.isSignedIn = store.isSignedIn();
  snapshot.profile = store.profile();
  snapshot.healthStatus = store.healthStatus();
  snapshot.budgetWarnings = store.budgetWarnings();
  snapshot.isRefreshing = store.isRefreshing();
  snapshot.isSigningIn = store.isSigningIn();
  snapshot.isSavingBudget = store.isSavingBudget();
  snapshot.pendingDeviceSignIn = store.pendingDeviceSignIn();
  snapshot.pendingConnectURL = store.pendingConnectURL();
  snapshot.lastError = store.lastError();
  snapshot.currentAppName = store.currentAppName();
  snapshot.currentAppBudget = store.currentAppBudget();
  return snapshot;
}

}  // namespace vorn
