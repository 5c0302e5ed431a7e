#pragma once
// The maker's credits gateway and account portal: the base addresses every
// application of the suite starts from (https, no trailing slash), and the
// portal's host name that the account texts show.

#include <string_view>

namespace vorn::creditsEndpoints {

inline constexpr std::string_view defaultGatewayURL = "https://gateway.velmora.app";
inline constexpr std::string_view defaultPortalURL = "https://account.velmora.app";
inline constexpr std::string_view portalHostName = "account.velmora.app";

}  // namespace vorn::creditsEndpoints
