#include "VornKit/Cloud/VornCreditsAccount/CreditsJsonDecoding.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditAccountProfile.h"
#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Cloud/VornCreditsAccount/VornDeviceSignIn.h"
#include "VornKit/Cloud/VornCreditsAccount/VornGatewayAIProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn {
namespace {

VornCreditAccountProfile profileFrom(std::string_view json) {
  return VornCreditAccountProfile::decode(nlohmann::json::parse(json));
}

TEST(CreditsRecordsTest, EmptyProfileTakesEveryDefault) {
  const auto profile = profileFrom("{}");
  EXPECT_FALSE(profile.userId);
  EXPECT_FALSE(profile.email);
  EXPECT_FALSE(profile.name);
  EXPECT_EQ(profile.heldMicros, 0);
  EXPECT_EQ(profile.availableMicros, 0);
  EXPECT_EQ(profile.balanceMicros, 0);
  EXPECT_EQ(profile.creditUnitMicros, 1000);
  EXPECT_FALSE(profile.lowBalance);
  EXPECT_EQ(profile.portalUrl, creditsEndpoints::defaultPortalURL);
  EXPECT_FALSE(profile.lowBalanceThresholdCredits);
  EXPECT_FALSE(profile.appBudgets);
  EXPECT_FALSE(profile.currentAppBudget);
  EXPECT_FALSE(profile.budgetWarnings);
  EXPECT_EQ(profile, VornCreditAccountProfile{});
}

}  // namespace
}  // namespace vorn
