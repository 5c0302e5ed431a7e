/*
 * Builds a live tile, turns it into JSON and reads it back. encoded and decode use the same eleven
 * keys, so a key renamed in one must be renamed in the other. The tone travels as a word: rawValue
 * gives it and liveTileToneFromRawValue finds the tone again by comparing against the same words.
 */
#include "VornKit/System/VornLiveActivityTile.h"

#include "VornKit/System/SuitePublisherLiveness.h"
#include "VornKit/System/SuiteRecordJson.h"

namespace vorn {

std::string_view rawValue(VornLiveActivityTile::Tone tone) {
  using Tone = VornLiveActivityTile::Tone;
  switch (tone) {
    case Tone::neutral: return "neutral";
    case Tone::active: return "active";
    case Tone::success: return "success";
    case Tone::warning: return "warning";
    case Tone::danger: return "danger";
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new tone is left out above.
  return {};
}

std::optional<VornLiveActivityTile::Tone> liveTileToneFromRawValue(std::string_view text) {
  using Tone = VornLiveActivityTile::Tone;
  // A tone missing from this list could be encoded but not decoded. The comparison is exact, so
  // "Active" gives nothing.
  for (const Tone tone : {Tone::neutral, Tone::active, Tone::success, Tone::warning, Tone::danger}) {
    if (rawValue(tone) == text) {
      return tone;
    }
  }
  return std::nullopt;
}

VornLiveActivityTile VornLiveActivityTile::make(VornSuiteApp app, Date timestamp, int32_t senderPID,
                                                std::string titleEN, std::string titleTR, std::string primaryMetric,
                                                std::optional<std::string> secondaryMetric,
                                                std::optional<double> progress, std::optional<std::string> symbolName,
                                                Tone tone, int64_t priority) {
  // 1.4 becomes 1 and -0.2 becomes 0, while a missing progress stays missing and does not turn
  // into 0.
  if (progress) {
    progress = suiteJson::clamped(*progress, 0, 1);
  }
  // Only a missing name falls back to the sibling's symbol; a given but empty one is kept.
  std::string symbol = symbolName ? std::move(*symbolName) : std::string(app.symbolName());
  return VornLiveActivityTile{app,
                              timestamp,
                              senderPID,
                              std::move(titleEN),
                              std::move(titleTR),
                              std::move(primaryMetric),
                              std::move(secondaryMetric),
                              progress,
                              std::move(symbol),
                              tone,
                              priority};
}

bool VornLiveActivityTile::isFresh(Date now, double maxAgeSeconds) const {
  return suitePublisher::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<nlohmann::json> VornLiveActivityTile::encoded() const {
  suiteJson::RecordWriter writer;
  writer.put("app", app.rawValue());
  writer.put("timestamp", timestamp);
  writer.put("senderPID", senderPID);
  writer.put("titleEN", titleEN);
  writer.put("titleTR", titleTR);
  writer.put("primaryMetric", primaryMetric);
  writer.putOptional("secondaryMetric", secondaryMetric);
  writer.putOptional("progress", progress);
  writer.put("symbolName", symbolName);
  writer.put("tone", rawValue(tone));
  writer.put("priority", priority);
  return std::move(writer).result();
}

std::optional<VornLiveActivityTile> VornLiveActivityTile::decode(const nlohmann::json& value) {
  try {
    const suiteJson::RecordReader reader(value);
    const auto app = VornSuiteApp::fromRawValue(reader.text("app"));
    const auto tone = liveTileToneFromRawValue(reader.text("tone"));
    // An unknown word raises no DecodingFailure, because both lookups answer with an empty
    // optional, so it is turned away here before either is dereferenced.
    if (!app || !tone) {
      return std::nullopt;
    }
    // Filled by position in the order of the struct's fields. Neighbours such as titleEN and
    // titleTR share a type, so swapping them would still compile.
    return VornLiveActivityTile{*app,
                                reader.date("timestamp"),
                                reader.int32("senderPID"),
                                reader.text("titleEN"),
                                reader.text("titleTR"),
                                reader.text("primaryMetric"),
                                reader.optionalText("secondaryMetric"),
                                reader.optionalNumber("progress"),
                                reader.text("symbolName"),
                                *tone,
                                reader.int64("priority")};
  } catch (const suiteJson::DecodingFailure&) {
    // One unreadable field drops the whole tile. Other exception types pass on to the caller.
    return std::nullopt;
  }
}

}  // namespace vorn
