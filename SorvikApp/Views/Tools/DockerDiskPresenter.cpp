/*
 * Turns a Docker report and two busy flags into the card's texts and switches, and a prune target
 * into the texts of its dialog. cardState fills its result in stages and returns early, so the
 * prune controls and tiles are set only when a report comes from a running daemon.
 * pruneConfirmation looks in the same kind of report for the space a prune would free. Neither
 * function keeps anything between calls.
 */
#include "SorvikApp/Views/Tools/DockerDiskPresenter.h"

#include "SorvikApp/Views/Shared/ShellWidgets.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/VornByteFormatter.h"

#include <string>

namespace sorvik::DockerDiskPresenter {
namespace {

using shellWidgets::qs;

}  // namespace

CardState cardState(const std::optional<DockerDiskReport>& report, bool isChecking, bool isPruning,
                    vorn::VornLanguage language) {
  CardState state;
  state.inspectBusy = isChecking;
  // A prune disables both kinds of action, while a check disables only another check. With
  // isChecking false and isPruning true, inspectBusy stays false, so the inspect button is
  // disabled but shows no spinner.
  state.inspectEnabled = !isChecking && !isPruning;
  state.pruneEnabled = !isPruning;
  if (!report) {
    state.subtitle = qs(vorn::vornText(
        "Inspect Docker images, containers, and build cache (active containers & volumes are never touched).",
        "Docker imaj, konteyner ve build önbelleğini denetleyin (çalışan konteyner ve volume'lara dokunulmaz).",
        language));
    return state;
  }
  // The diagnostic is shown only when the daemon is not running; a running daemon's report shows
  // the footprint even if it carries a message. A stopped daemon without a message also falls
  // through to the footprint line.
  if (report->diagnosticMessage && !report->isDaemonRunning) {
    state.subtitle = qs(report->diagnosticMessage->in(language));
  } else {
    state.subtitle = qs(vorn::vornText("Total Docker footprint: ", "Toplam Docker alanı: ", language) +
                       vorn::VornByteFormatter::format(report->totalSizeBytes(), language));
  }
  // Leaves showsPrune false and the tiles empty, which hides the capsule, both prune buttons and
  // the tile row.
  if (!report->isDaemonRunning) {
    return state;
  }
  state.showsPrune = true;
  state.reclaimable = qs(vorn::vornText("Reclaimable", "Kazanılabilir", language) + ": " +
                        vorn::VornByteFormatter::format(report->totalReclaimableBytes(), language));
  // Looked up once, as the word is the same for each tile in the loop.
  const std::string reclaim = vorn::vornText("Reclaim", "Açılır", language);
  for (const DockerDiskCategory& category : report->categories) {
    state.tiles.push_back({qs(category.type), qs(category.sizeText), qs(reclaim + ": " + category.reclaimableText)});
  }
  return state;
}

// The base message depends on the target alone; the sentence about freed space is added only when
// the report has a matching category, so without a report the question is still complete.
PruneConfirmation pruneConfirmation(DockerPruneTarget target, const std::optional<DockerDiskReport>& report,
                                    vorn::VornLanguage language) {
  const auto text = [language](std::string_view en, std::string_view tr) { return shellWidgets::localized(en, tr, language); };
  PruneConfirmation confirmation;
  confirmation.cancel = text("Cancel", "İptal");
  if (target == DockerPruneTarget::buildCache) {
    confirmation.title = text("Prune the Docker build cache?", "Docker build önbelleği temizlensin mi?");
    confirmation.message = text(
        "Docker deletes its build cache for good; later builds rebuild what they need. Running containers, images "
        "in use and volumes are not touched. This does not go through the Trash and cannot be undone.",
        "Docker build önbelleğini kalıcı olarak siler; sonraki derlemeler gerekeni yeniden oluşturur. Çalışan "
        "konteynerlere, kullanılan imajlara ve volume'lara dokunulmaz. Bu işlem Çöp Sepetinden geçmez ve geri "
        "alınamaz.");
    confirmation.confirm = text("Prune Build Cache", "Build Önbelleği Temizle");
  } else {
    confirmation.title = text("Prune dangling Docker images?", "Atıl Docker imajları temizlensin mi?");
    confirmation.message = text(
        "Docker deletes the images no tag and no container refers to. Running containers, tagged images and volumes "
        "are not touched. This does not go through the Trash and cannot be undone.",
        "Docker, hiçbir etiketin ve konteynerin başvurmadığı imajları siler. Çalışan konteynerlere, etiketli "
        "imajlara ve volume'lara dokunulmaz. Bu işlem Çöp Sepetinden geçmez ve geri alınamaz.");
    confirmation.confirm = text("Prune Dangling", "Atıl İmajları Temizle");
  }
  // What it frees, as the inspection reported it (the engine's "Type" of
  // the row: "Build Cache", "Images").
  const std::string_view type = target == DockerPruneTarget::buildCache ? "Build Cache" : "Images";
  // Stays null without a report or a matching row; if several rows match, the last one counts. It
  // points into the caller's report, which outlives this call.
  const DockerDiskCategory* category = nullptr;
  if (report) {
    for (const DockerDiskCategory& each : report->categories) {
      if (each.type == type) {
        category = &each;
      }
    }
  }
  if (category != nullptr) {
    const std::string size = vorn::VornByteFormatter::format(category->reclaimableBytes, language);
    // The added sentences begin with a space because they continue the message. For images the
    // figure is only an upper bound, since it covers more than the dangling ones: with 3 GB
    // reclaimable, of which 1 GB is dangling, the text says at most 3 GB.
    confirmation.message +=
        target == DockerPruneTarget::buildCache
            ? text(" It frees " + size + ", the build cache Docker reports reclaimable.",
                   " Docker'ın kazanılabilir dediği build önbelleği, " + size + " yer açar.")
            : text(" It frees at most " + size + ", the part of its images Docker reports reclaimable.",
                   " En fazla " + size + " yer açar: Docker'ın imajlarından kazanılabilir dediği kadar.");
  }
  return confirmation;
}

}  // namespace sorvik::DockerDiskPresenter
