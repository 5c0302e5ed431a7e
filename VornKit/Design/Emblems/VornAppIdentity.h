#pragma once
// The applications of the suite, this one (`sorvik`) included, 75 in all: the
// key by which the kit draws an application's emblem, and the way a view
// finds out which suite application a bundle identifier, a display name or a
// free-form name stands for. The raw value of every case is its name; the
// declaration order is fixed (the emblem artwork is grouped by position).
// Stateless; every function may be called from any thread.

#include "VornKit/System/VornBundle.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vorn {

enum class VornAppIdentity {
  // Productivity, positions 0 to 26.
  ambrel,
  bexlin,
  corvady,
  dunmire,
  elvask,
  fennor,
  galvit,
  hemvix,
  ibrenn,
  jovalt,
  kestril,
  lirwen,
  morvent,
  nesbil,
  orlath,
  parvex,
  quenby,
  rilmor,
  sevrin,
  tarvel,
  ulveth,
  varnol,
  wexlor,
  xandril,
  yestral,
  zelbin,
  arkenn,
  // Media, positions 27 to 42.
  brevan,
  caldris,
  dresk,
  embrin,
  falvor,
  grenlo,
  hoskar,
  istrel,
  jandor,
  kalvern,
  lunder,
  mestral,
  nimbrel,
  ostwin,
  pellar,
  quorrin,
  // System and network, positions 43 to 74; 43 is this application.
  sorvik,
  tindle,
  vastrel,
  wendrop,
  yarrick,
  zorvan,
  abernel,
  cindrel,
  dalvent,
  ebrisk,
  fenwold,
  gorlan,
  harvick,
  ilvane,
  jestrin,
  korrel,
  lesvane,
  mirkel,
  noxley,
  orvane,
  plessor,
  quiltan,
  rusken,
  selvor,
  tolvar,
  umbrin,
  vellis,
  wistrel,
  xerrin,
  yonvel,
  zandry,
  arvessa,
  // An older name of `cindrel`: the same value.
  quessar = cindrel,
};

inline constexpr std::size_t vornAppIdentityCount = 75;

// The 75 identities in declaration order.
const std::array<VornAppIdentity, vornAppIdentityCount>& allAppIdentities();

// The identity's place in the declaration order, 0 to 74.
inline std::size_t position(VornAppIdentity identity) { return static_cast<std::size_t>(identity); }

// The raw value (and id): the case name in lower case.
std::string_view rawValue(VornAppIdentity identity);
// Exact and case-sensitive; nothing for any other text, older names included.
std::optional<VornAppIdentity> appIdentityFromRawValue(std::string_view raw);

// The identity a bundle identifier, a bundle or display name or a product
// slug stands for: the last piece after a "." (empty pieces dropped), lower
// case, letters, marks and digits only; then the older names "quessar",
// "tessamor", "tessal", "bexwin" and "jovar", else the raw values. Nothing
// when it names no suite application.
std::optional<VornAppIdentity> resolveAppIdentity(std::string_view name);

// The running application's identity, first match wins: the bundle's
// identifier ("CFBundleIdentifier"), its "CFBundleDisplayName", its
// "CFBundleName", then the process name; each through resolveAppIdentity.
std::optional<VornAppIdentity> currentAppIdentity(const VornBundle& bundle,
                                                  std::string_view processName);
// The same for this process: VornBundle::main() and the process's name.
std::optional<VornAppIdentity> currentAppIdentity();

// Thrown when decoding a JSON value that is not the raw value of an identity.
struct VornAppIdentityDecodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace vorn

template <>
struct nlohmann::adl_serializer<vorn::VornAppIdentity> {
  // Throws VornAppIdentityDecodingError for anything but a raw value.
  static vorn::VornAppIdentity from_json(const nlohmann::json& json);
  static void to_json(nlohmann::json& json, vorn::VornAppIdentity identity);
};
