/*
 * Turns suite identities into text and back with two constant tables, the raw names in enum order
 * and the older names. The strict lookup compares whole raw names and serves JSON decoding. The
 * lenient lookup first reduces a name to a plain key, tries the older names and then hands the key
 * to the strict one. Finding the running application means passing the bundle's values, then the
 * process name, through the lenient lookup until one of them matches.
 */
#include "VornKit/Design/Emblems/VornAppIdentity.h"

#include "VornKit/Utilities/UnicodeText.h"

#include <errno.h>

#include <string>
#include <utility>

namespace vorn {
namespace {

// Indexed by position(), so each string must stand where its case stands in the enum and in
// allAppIdentities. With the size fixed, a forgotten string would still compile and leave an empty
// last entry, which an empty name would match.
constexpr std::array<std::string_view, vornAppIdentityCount> rawValues{
    "ambrel",
    "bexlin",
    "corvady",
    "dunmire",
    "elvask",
    "fennor",
    "galvit",
    "hemvix",
    "ibrenn",
    "jovalt",
    "kestril",
    "lirwen",
    "morvent",
    "nesbil",
    "orlath",
    "parvex",
    "quenby",
    "rilmor",
    "sevrin",
    "tarvel",
    "ulveth",
    "varnol",
    "wexlor",
    "xandril",
    "yestral",
    "zelbin",
    "arkenn",
    "brevan",
    "caldris",
    "dresk",
    "embrin",
    "falvor",
    "grenlo",
    "hoskar",
    "istrel",
    "jandor",
    "kalvern",
    "lunder",
    "mestral",
    "nimbrel",
    "ostwin",
    "pellar",
    "quorrin",
    "sorvik",
    "tindle",
    "vastrel",
    "wendrop",
    "yarrick",
    "zorvan",
    "abernel",
    "cindrel",
    "dalvent",
    "ebrisk",
    "fenwold",
    "gorlan",
    "harvick",
    "ilvane",
    "jestrin",
    "korrel",
    "lesvane",
    "mirkel",
    "noxley",
    "orvane",
    "plessor",
    "quiltan",
    "rusken",
    "selvor",
    "tolvar",
    "umbrin",
    "vellis",
    "wistrel",
    "xerrin",
    "yonvel",
    "zandry",
    "arvessa",
};

// Names the suite's applications went by before, in the order they are tried.
constexpr std::array<std::pair<std::string_view, VornAppIdentity>, 5> olderNames{{
    {"quessar", VornAppIdentity::cindrel},
    {"tessamor", VornAppIdentity::corvady},
    {"tessal", VornAppIdentity::corvady},
    {"bexwin", VornAppIdentity::bexlin},
    {"jovar", VornAppIdentity::jovalt},
}};

// The last non-empty piece between dots, or the whole name when it has none.
std::string_view lastDottedPiece(std::string_view name) {
  std::string_view rest = name;
  // Works from the end: in "a.sorvik.." the two last dots each yield an empty piece and are cut
  // off, and the third pass returns "sorvik".
  while (!rest.empty()) {
    const size_t dot = rest.rfind('.');
    const std::string_view piece =
        dot == std::string_view::npos ? rest : rest.substr(dot + 1);
    if (!piece.empty()) {
      return piece;
    }
    // A dot was found if this point is reached, since without one the piece is the whole non-empty
    // rest. The view gets shorter on each pass, so the loop ends.
    rest = rest.substr(0, dot);
  }
  // Reached by an empty name or one made only of dots.
  return name;
}

// A missing entry and one that is not a string both count as no answer, so the caller goes on to
// its next key.
std::optional<VornAppIdentity> resolveString(const nlohmann::json* value) {
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  return resolveAppIdentity(value->get_ref<const std::string&>());
}

}  // namespace

// The array is static, so the reference stays valid. Its order must match rawValues, as one index
// serves both: `cindrel` is at 50 in each. The alias `quessar` has no entry, because it would
// repeat that value.
const std::array<VornAppIdentity, vornAppIdentityCount>& allAppIdentities() {
  static constexpr std::array<VornAppIdentity, vornAppIdentityCount> identities{
      VornAppIdentity::ambrel,
      VornAppIdentity::bexlin,
      VornAppIdentity::corvady,
      VornAppIdentity::dunmire,
      VornAppIdentity::elvask,
      VornAppIdentity::fennor,
      VornAppIdentity::galvit,
      VornAppIdentity::hemvix,
      VornAppIdentity::ibrenn,
      VornAppIdentity::jovalt,
      VornAppIdentity::kestril,
      VornAppIdentity::lirwen,
      VornAppIdentity::morvent,
      VornAppIdentity::nesbil,
      VornAppIdentity::orlath,
      VornAppIdentity::parvex,
      VornAppIdentity::quenby,
      VornAppIdentity::rilmor,
      VornAppIdentity::sevrin,
      VornAppIdentity::tarvel,
      VornAppIdentity::ulveth,
      VornAppIdentity::varnol,
      VornAppIdentity::wexlor,
      VornAppIdentity::xandril,
      VornAppIdentity::yestral,
      VornAppIdentity::zelbin,
      VornAppIdentity::arkenn,
      VornAppIdentity::brevan,
      VornAppIdentity::caldris,
      VornAppIdentity::dresk,
      VornAppIdentity::embrin,
      VornAppIdentity::falvor,
      VornAppIdentity::grenlo,
      VornAppIdentity::hoskar,
      VornAppIdentity::istrel,
      VornAppIdentity::jandor,
      VornAppIdentity::kalvern,
      VornAppIdentity::lunder,
      VornAppIdentity::mestral,
      VornAppIdentity::nimbrel,
      VornAppIdentity::ostwin,
      VornAppIdentity::pellar,
      VornAppIdentity::quorrin,
      VornAppIdentity::sorvik,
      VornAppIdentity::tindle,
      VornAppIdentity::vastrel,
      VornAppIdentity::wendrop,
      VornAppIdentity::yarrick,
      VornAppIdentity::zorvan,
      VornAppIdentity::abernel,
      VornAppIdentity::cindrel,
      VornAppIdentity::dalvent,
      VornAppIdentity::ebrisk,
      VornAppIdentity::fenwold,
      VornAppIdentity::gorlan,
      VornAppIdentity::harvick,
      VornAppIdentity::ilvane,
      VornAppIdentity::jestrin,
      VornAppIdentity::korrel,
      VornAppIdentity::lesvane,
      VornAppIdentity::mirkel,
      VornAppIdentity::noxley,
      VornAppIdentity::orvane,
      VornAppIdentity::plessor,
      VornAppIdentity::quiltan,
      VornAppIdentity::rusken,
      VornAppIdentity::selvor,
      VornAppIdentity::tolvar,
      VornAppIdentity::umbrin,
      VornAppIdentity::vellis,
      VornAppIdentity::wistrel,
      VornAppIdentity::xerrin,
      VornAppIdentity::yonvel,
      VornAppIdentity::zandry,
      VornAppIdentity::arvessa,
  };
  return identities;
}

// The index is not checked, so the identity must be a declared case. The view points to a string
// literal and stays valid.
std::string_view rawValue(VornAppIdentity identity) { return rawValues[position(identity)]; }

std::optional<VornAppIdentity> appIdentityFromRawValue(std::string_view raw) {
  for (size_t index = 0; index < rawValues.size(); ++index) {
    if (rawValues[index] == raw) {
      return allAppIdentities()[index];
    }
  }
  return std::nullopt;
}

// The name "com.example.Tessa-Mor" is cut to "Tessa-Mor", becomes the key "tessamor" and gives
// `corvady`. Older names are compared as whole keys, so "tessal" and "tessamor" cannot be mistaken
// for each other.
std::optional<VornAppIdentity> resolveAppIdentity(std::string_view name) {
  const std::string key = unicode::alphanumericsOnly(unicode::lowercased(lastDottedPiece(name)));
  for (const auto& [olderName, identity] : olderNames) {
    if (key == olderName) {
      return identity;
    }
  }
  return appIdentityFromRawValue(key);
}

std::optional<VornAppIdentity> currentAppIdentity(const VornBundle& bundle,
                                                  std::string_view processName) {
  // A value that is present but names no suite application does not end the search; the next key
  // still gets its turn.
  for (const char* key : {"CFBundleIdentifier", "CFBundleDisplayName", "CFBundleName"}) {
    if (auto identity = resolveString(bundle.infoValue(key))) {
      return identity;
    }
  }
  return resolveAppIdentity(processName);
}

std::optional<VornAppIdentity> currentAppIdentity() {
  // The GNU C library sets this variable to the program's invocation name without its directories;
  // it is the reason for including errno.h.
  return currentAppIdentity(VornBundle::main(), program_invocation_short_name);
}

}  // namespace vorn

// Uses the strict lookup, so an older name such as "tessal" is refused here although
// resolveAppIdentity accepts it.
vorn::VornAppIdentity nlohmann::adl_serializer<vorn::VornAppIdentity>::from_json(
    const nlohmann::json& json) {
  if (json.is_string()) {
    if (auto identity = vorn::appIdentityFromRawValue(json.get_ref<const std::string&>())) {
      return *identity;
    }
  }
  // With the replace handler, invalid UTF-8 in the value is substituted instead of making dump
  // throw, so the caller gets this exception and not the library's.
  throw vorn::VornAppIdentityDecodingError(
      "not a suite application: " + json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Writes a name that from_json accepts. A value written in code as `quessar` comes out as
// "cindrel", since both are one enum value.
void nlohmann::adl_serializer<vorn::VornAppIdentity>::to_json(nlohmann::json& json,
                                                               vorn::VornAppIdentity identity) {
  json = std::string(vorn::rawValue(identity));
}
