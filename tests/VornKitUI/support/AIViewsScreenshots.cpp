// Shows one of the kit's AI views or the feedback composer in a real window,
// for screenshots under Xvfb: `vornkit-ai-screenshots <view> <language>`,
// where view is settings-signed-out, settings-signed-in or feedback. The
// window stays open until it is closed, so that a user (or xdotool) can work
// it and the screen can be captured. The credits account is a stand-in that
// answers at once; the feedback upload answers with a receipt after a
// second; the catalogue is the kit's shipped one.

#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"

#include "VornKitUI/UI/VornAIAndCreditsViews/AISettingsDoubles.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace vorn;

constexpr VornProductPalette palette = VornProductPalette::deepEmerald;

int usage() {
  std::fprintf(stderr, "usage: vornkit-ai-screenshots settings-signed-out|settings-signed-in|feedback <en|tr|ar>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    return usage();
  }
  const std::string view = argv[1];
  const auto language = VornLanguage::fromRawValue(argv[2]);
  if (!language) {
    return usage();
  }
  QApplication app(argc, argv);
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

  if (view == "feedback") {
    VornFeedbackSheetServices services = VornFeedbackSheetServices::system();
    services.submit = [](const VornFeedbackSubmission& submission, VornFeedbackService::Completion completion) {
      QTimer::singleShot(1000, qApp, [completion, count = static_cast<int64_t>(submission.screenshots.size()),
                                      language = submission.language] {
        completion(VornFeedbackReceipt{"VORN-FB-7Q2K", count,
                                       language == VornLanguage::tr ? "Teşekkürler! Geri bildiriminiz bize ulaştı."
                                                                    : "Thank you! Your feedback has been received."});
      });
    };
    VornFeedbackSheet sheet("Sorvik", VornAppVersion{"1.4.0", "212"}, palette, *language, std::nullopt,
                            [] { qApp->quit(); }, services);
    sheet.setWindowTitle("feedback");
    sheet.resize(640, 860);
    sheet.show();
    return app.exec();
  }

  aiSettingsTest::Stores stores;
  if (view == "settings-signed-in") {
    VornCreditAccountProfile profile;
    profile.availableMicros = 18'420'000;
    profile.email = "ada@example.com";
    stores.signIn(profile);
  } else if (view != "settings-signed-out") {
    return usage();
  }
  VornAIConfigBinding config(VornAIConfig::make(VornAIProvider::openAI));
  VornAICreditsBlocks blocks;
  // The credits views' blocks are another view's; a placeholder marks where
  // they go.
  blocks.signInBlock = [](VornLanguage) {
    auto* label = new QLabel("[credits sign-in block]");
    label->setStyleSheet("color: rgba(255,255,255,0.4);");
    return label;
  };
  VornAIUnifiedSettingsCallbacks callbacks;
  callbacks.onSaveAPIKey = [](const std::string&) {};
  callbacks.onClearAPIKey = [] {};
  callbacks.onConnectXandril = [] {};
  VornGroundBackground window(palette);
  window.setWindowTitle("ai-settings");
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setAttribute(Qt::WA_TranslucentBackground);
  scroll->viewport()->setAutoFillBackground(false);
  layout->addWidget(scroll);
  auto* padded = new QWidget;
  padded->setAttribute(Qt::WA_TranslucentBackground);
  auto* paddedLayout = new QVBoxLayout(padded);
  paddedLayout->setContentsMargins(20, 20, 20, 20);
  auto* card = new VornAIUnifiedSettingsCard(config, view == "settings-signed-in", callbacks,
                                             qColor(accentColor(palette)), *language, stores.credits, stores.catalog,
                                             blocks);
  paddedLayout->addWidget(card);
  scroll->setWidget(padded);
  window.resize(780, 980);
  window.show();
  // The stand-in stores answer on this thread.
  QTimer pump;
  QObject::connect(&pump, &QTimer::timeout, [&stores] { stores.runtime->drain(); });
  pump.start(100);
  return app.exec();
}
