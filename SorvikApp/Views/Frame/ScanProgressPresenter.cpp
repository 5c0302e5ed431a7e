/*
 * Turns the state of a running scan into the words, numbers, symbols and colour shown by a
 * full-screen overlay and a small pill. Each function works from its arguments and constants
 * alone, so calls may come in any order. Some build on others: the overlay's stage line falls back
 * to the phase sentence, and the pill's status line joins the rounded percentage to a label.
 * stepDetail takes the state that stepState works out, along with the same map of summaries.
 */
#include "SorvikApp/Views/Frame/ScanProgressPresenter.h"

#include "VornKit/Localization/VornNumberText.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sorvik::scanProgressPresenter {
namespace {

using vorn::VornLanguage;
using vorn::vornText;

constexpr double shortestArc = 0.03;
constexpr double narrowestFill = 12;

}  // namespace

bool overlayVisible(bool isScanning, bool showFullScreenOverlay) { return isScanning && showFullScreenOverlay; }

// The overlay's flag is negated here, which keeps the two from being true together. Both can be
// false: a collapsed scan shows nothing while hasProgress is false.
bool pillVisible(bool isScanning, bool showFullScreenOverlay, bool hasProgress) {
  return isScanning && !showFullScreenOverlay && hasProgress;
}

int64_t percent(double overallFraction) {
  // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
  // has to be caught first. Infinity is caught here too and gives 0, not 100.
  if (!std::isfinite(overallFraction)) {
    return 0;
  }
  // The clamp comes before the scaling, so 1.2 gives 100 and -0.3 gives 0. Rounding can reach 100
  // early: 0.996 becomes 99.6 and then 100.
  return static_cast<int64_t>(std::round(std::clamp(overallFraction, 0.0, 1.0) * 100));
}

double ringArcFraction(double overallFraction) {
  return std::clamp(std::max(overallFraction, shortestArc), 0.0, 1.0);
}

double barFillWidth(double width, double overallFraction) {
  // The column's own width has the last word. In a column of 200, half gives 100 and 0.02 gives 4,
  // raised to 12; in a column of 8 the floor of 12 is cut back to 8, so the fill doesn't stick
  // out.
  return std::min(width, std::max(width * std::clamp(overallFraction, 0.0, 1.0), narrowestFill));
}

std::string overlayTitle(const std::string& targetName, VornLanguage language) {
  const std::string english = "Scanning " + (targetName.empty() ? std::string("Workspace") : targetName);
  const std::string turkish = (targetName.empty() ? std::string("Çalışma Alanı") : targetName) + " Taranıyor";
  return vornText(english, turkish, language);
}

std::string phaseSentence(ScanPhase phase, VornLanguage language) {
  // The scanner reads folders with getdents64 and compares photos by their
  // own perceptual prints: the sentences say what runs here.
  switch (phase) {
    case ScanPhase::scanning:
      return vornText("Scanning filesystem with getdents64…", "Dosya sistemi getdents64 ile taranıyor…", language);
    case ScanPhase::hashingPartial:
      return vornText("Computing 4KB head+tail fingerprints…", "4KB parmak izleri hesaplanıyor…", language);
    case ScanPhase::hashingFull:
      return vornText("Confirming exact duplicates with SHA-256…", "Tam kopyalar SHA-256 ile doğrulanıyor…",
                      language);
    case ScanPhase::analyzingPhotos:
      return vornText("Analyzing similar photos with perceptual prints…",
                      "Benzer fotoğraflar algısal izlerle analiz ediliyor…", language);
    case ScanPhase::completed:
      return vornText("Finalizing results…", "Sonuçlar hazırlanıyor…", language);
  }
  // With no default in the switch, a compiler can warn about a phase that has no sentence; such a
  // value ends here with an empty text.
  return {};
}

std::string overlayStageLine(const std::optional<std::string>& stageText, std::optional<ScanPhase> phase,
                             VornLanguage language) {
  // Presence decides, not content: a stage text that is set but empty is shown as an empty line.
  if (stageText) {
    return *stageText;
  }
  return phaseSentence(phase.value_or(ScanPhase::scanning), language);
}

StepState stepState(int64_t stageIndex, int64_t activeStageIndex, const std::map<int64_t, std::string>& summaries) {
  // The summary is tested before the active index, so a stage that is still the active one counts
  // as done as soon as its summary is in the map, even if that summary is empty.
  if (summaries.contains(stageIndex)) {
    return StepState::done;
  }
  return stageIndex == activeStageIndex ? StepState::inProgress : StepState::waiting;
}

std::string stepTitle(int64_t stageIndex, VornLanguage language) {
  switch (stageIndex) {
    case 1:
      return vornText("1. Disk Map & Large Files", "1. Disk Haritası & Büyük Dosyalar", language);
    case 2:
      return vornText("2. VadUdara Caches", "2. VadUdara Önbellekler", language);
    default:
      return vornText("3. SHA-256 Duplicate Tree", "3. SHA-256 Kopya Ağacı", language);
  }
}

std::string stepDetail(int64_t stageIndex, StepState state, const std::map<int64_t, std::string>& summaries,
                       VornLanguage language) {
  switch (state) {
    case StepState::done: {
      // The state comes from the caller and may not match the map, so a missing summary gives an
      // empty line; at() would throw.
      const auto found = summaries.find(stageIndex);
      return found == summaries.end() ? std::string() : found->second;
    }
    case StepState::inProgress:
      return vornText("In progress…", "İşleniyor…", language);
    case StepState::waiting:
      return vornText("Waiting", "Bekliyor", language);
  }
  return {};
}

std::string_view stepSymbol(int64_t stageIndex) {
  switch (stageIndex) {
    case 1:
      return "chart.pie.fill";
    case 2:
      return "hammer.fill";
    default:
      return "list.bullet.indent";
  }
}

bool showsPipeline(int64_t totalStages) { return totalStages >= 2; }

// With three stages the note is ignored, since the slot belongs to the third step; with two, a
// note fills it; with one, a note changes nothing, and showsPipeline is false as well.
ThirdSlot thirdSlot(int64_t totalStages, const std::optional<std::string>& backgroundNote) {
  if (totalStages >= 3) {
    return ThirdSlot::stepThree;
  }
  if (totalStages == 2 && backgroundNote) {
    return ThirdSlot::backgroundNote;
  }
  return ThirdSlot::none;
}

std::string backgroundCardTitle(VornLanguage language) {
  return vornText("3. SHA-256 Duplicates", "3. SHA-256 Kopyalar", language);
}

std::string tileLabel(Tile tile, VornLanguage language) {
  switch (tile) {
    case Tile::items:
      return vornText("Items Scanned", "Taranan Öğe", language);
    case Tile::volume:
      return vornText("Volume Analyzed", "Analiz Edilen Boyut", language);
    case Tile::speed:
      return vornText("Scan Speed", "Tarama Hızı", language);
    case Tile::elapsed:
      return vornText("Elapsed", "Geçen Süre", language);
  }
  return {};
}

std::string_view tileSymbol(Tile tile) {
  switch (tile) {
    case Tile::items:
      return "doc.on.doc";
    case Tile::volume:
      return "internaldrive.fill";
    case Tile::speed:
      return "bolt.fill";
    case Tile::elapsed:
      return "timer";
  }
  return {};
}

std::string speedText(int64_t itemsPerSecond, VornLanguage language) {
  if (itemsPerSecond < 1) {
    return "—";
  }
  return vorn::vornGroupedCount(itemsPerSecond, language) + " /s";
}

std::string elapsedUnderBar(double elapsedSeconds, VornLanguage language) {
  // Never printf's: Qt gives the process the user's locale.
  return vorn::vornDecimal(std::isfinite(elapsedSeconds) ? std::max(elapsedSeconds, 0.0) : 0.0, 1, language) + "s";
}

std::string runInBackgroundTitle(VornLanguage language) {
  return vornText("Run in Background", "Arka Plana Al", language);
}

std::string cancelScanTitle(VornLanguage language) { return vornText("Cancel Scan", "Taramayı İptal Et", language); }

std::string phaseLabel(ScanPhase phase, VornLanguage language) {
  switch (phase) {
    case ScanPhase::scanning:
      return vornText("Scanning…", "Taranıyor…", language);
    case ScanPhase::hashingPartial:
      return vornText("4KB Fingerprinting…", "4KB Parmak İzi…", language);
    case ScanPhase::hashingFull:
      return vornText("SHA-256 Verifying…", "SHA-256 Doğrulama…", language);
    case ScanPhase::analyzingPhotos:
      // Photos are compared by the application's own prints, not a
      // platform vision service.
      return vornText("Photo Analysis…", "Fotoğraf Analizi…", language);
    case ScanPhase::completed:
      return vornText("Done", "Tamamlandı", language);
  }
  return {};
}

std::string pillStatusLine(double overallFraction, const std::optional<std::string>& clusterStatus,
                           const std::optional<std::string>& stageText, ScanPhase phase, VornLanguage language) {
  // An optional that is set wins even when its text is empty, which leaves the percentage and the
  // dot with nothing after them. The cluster status hides the stage text when both are set.
  const std::string label = clusterStatus ? *clusterStatus : stageText ? *stageText : phaseLabel(phase, language);
  return std::to_string(percent(overallFraction)) + "% · " + label;
}

std::string pillCountsLine(const ScanProgress& progress, VornLanguage language) {
  return vorn::vornGroupedCount(progress.scannedItems, language) + " • " +
         vorn::VornByteFormatter::format(progress.scannedBytes, language);
}

std::string pillBodyTooltip(bool isBackgroundPhase, VornLanguage language) {
  return isBackgroundPhase ? vornText("Open Duplicates tab (background SHA-256 verification)",
                                      "Kopyalar sekmesini aç (arka planda SHA-256 doğrulama)", language)
                           : vornText("Expand full-screen progress", "Tam ekran ilerleme görünümünü aç", language);
}

std::string pillCancelTooltip(VornLanguage language) { return vornText("Cancel scan", "Taramayı iptal et", language); }

vorn::VornColor pillBorderColor(bool isBackgroundPhase) {
  vorn::VornColor color = isBackgroundPhase ? skyBlue : vorn::accentColor(vorn::VornProductPalette::deepEmerald);
  // Set after the choice, on a local copy, so both colours get the same opacity and the shared
  // skyBlue constant isn't touched.
  color.alpha = 0.55;
  return color;
}

}  // namespace sorvik::scanProgressPresenter
