// Shows one of the kit's AI views or the feedback composer in a real window,
// for screenshots under Xvfb: `vornkit-ai-screenshots <view> <language>
// <capture.png>`, where view is settings-signed-out, settings-signed-in or
// feedback (feedback-filled: filled in as a user fills it, a bug report with
// a picture pasted from the clipboard; feedback-sent: that, sent) (or
// screen: save the screen as it is and quit). The window stays open until it is closed, so that a user (or
// xdotool) can work it; each SIGUSR1 saves the screen into the capture file. The credits account is a stand-in that
// answers at once; the feedback upload answers with a receipt after a
// second; the catalogue is the kit's shipped one.

#include "VornKit/Design/VornFeedbackSheet/VornFeedbackSheet.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornQtColor.h"
#include "VornKit/UI/VornAIAndCreditsViews/VornAIUnifiedSettingsCard.h"

#include "VornKitUI/UI/VornAIAndCreditsViews/AISettingsDoubles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <QScreen>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace vorn;

constexpr VornProductPalette palette = VornProductPalette::deepEmerald;

volatile std::sig_atomic_t captureWanted = 0;

int usage() {
  std::fprintf(stderr,
               "usage: vornkit-ai-screenshots settings-signed-out|settings-signed-in|feedback|feedback-filled|"
               "feedback-sent <en|tr|ar> <file.png>\n");
  return 2;
}

// Saves the whole screen into `path` whenever SIGUSR1 arrived.
void watchForCaptures(QObject* owner, const QString& path) {
  std::signal(SIGUSR1, [](int) { captureWanted = 1; });
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, [path] {
    if (captureWanted != 0) {
      captureWanted = 0;
      // The frame of the first window shown (the view), as the X server drew it.
      QRect frame;
      for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow() && frame.isNull()) {
          frame = window->frameGeometry();
        }
      }
      const bool saved =
          QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
      std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", path.toLocal8Bit().constData());
    }
  });
  timer->start(50);
}

}  // namespace

// The stand-in stores keep their catalogue cache in a temporary folder below
// this one (the test main gives the suites theirs).
namespace sorvik::testing {
const std::filesystem::path& sandboxFolder() {
  static const std::filesystem::path folder = std::filesystem::temp_directory_path();
  return folder;
}
}  // namespace sorvik::testing

int main(int argc, char** argv) {
  if (argc != 4) {
    return usage();
  }
  const std::string view = argv[1];
  const auto language = VornLanguage::fromRawValue(argv[2]);
  if (!language) {
    return usage();
  }
  QApplication app(argc, argv);
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Qt's own controls (scroll bars, fields) in the palette's dark colours, as
  // the application's shell sets them.
  const VornGroundStops stops = groundStops(palette);
  QPalette dark;
  dark.setColor(QPalette::Window, qColor(stops.middle));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, qColor(stops.bottomRight));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, qColor(stops.topLeft).darker(130));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Highlight, qColor(accentColor(palette)));
  dark.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 110));
  app.setPalette(dark);
  watchForCaptures(&app, QString::fromLocal8Bit(argv[3]));

  if (view == "screen") {
    // Only the screen as it stands (another program's windows).
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
  }
  if (view == "feedback" || view == "feedback-filled" || view == "feedback-sent") {
    // Something to paste: a small picture of a disk map on the clipboard.
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(20, 60, 50));
    {
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      const QColor colors[] = {QColor(62, 230, 168), QColor(255, 184, 77), QColor(169, 139, 255)};
      for (int ring = 0; ring < 3; ++ring) {
        painter.setBrush(colors[ring]);
        painter.setPen(Qt::NoPen);
        painter.drawPie(QRect(170 + ring * 40, 50 + ring * 40, 300 - ring * 80, 300 - ring * 80), ring * 1200,
                        3600 + ring * 900);
      }
    }
    QGuiApplication::clipboard()->setImage(picture);
    VornFeedbackSheetServices services = VornFeedbackSheetServices::system();
    services.submit = [](const VornFeedbackSubmission& submission, VornFeedbackService::Completion completion) {
      QTimer::singleShot(1000, qApp, [completion, count = static_cast<int64_t>(submission.screenshots.size()),
                                      language = submission.language] {
        completion(VornFeedbackReceipt{"VORN-FB-7Q2K", count,
                                       language == VornLanguage::tr ? "Teşekkürler! Geri bildiriminiz bize ulaştı."
                                                                    : "Thank you! Your feedback has been received."});
      });
    };
    VornFeedbackSheet sheet("Sorvik", VornAppVersion{SORVIK_PICTURE_APP_VERSION, SORVIK_PICTURE_APP_BUILD}, palette,
                            *language, std::nullopt,
                            [] { qApp->quit(); }, services);
    sheet.setWindowTitle("feedback");
    sheet.resize(640, 860);
    sheet.show();
    if (view != "feedback") {
      // What a user types and clicks, once the sheet is up.
      QTimer::singleShot(0, &sheet, [&sheet, turkish = *language == VornLanguage::tr, send = view == "feedback-sent"] {
        sheet.kindChips().front()->click();
        // Inserted as typing inserts it, so that the sheet hears the edit.
        sheet.emailField()->insert(QStringLiteral("ada@example.com"));
        sheet.nameField()->insert(QStringLiteral("Ada"));
        sheet.subjectField()->insert(turkish ? QStringLiteral("Disk haritası yüzde 90'da duruyor")
                                              : QStringLiteral("Disk map stops at 90 percent"));
        sheet.messageField()->setPlainText(
            turkish ? QStringLiteral("Ev klasörümü tararken yüzde 90'da duruyor ve harita gri kalıyor.")
                    : QStringLiteral("Scanning my home folder stops at 90 percent and the map stays grey."));
        sheet.pasteButton()->click();
        if (send) {
          sheet.sendButton()->click();
        }
      });
    }
    return app.exec();
  }

  aiSettingsTest::Stores stores;
  if (view == "settings-signed-in") {
    VornCreditAccountProfile profile;
    profile.availableMicros = 18'420'000;
    profile.email = "ada@example.com";
    // This application's spending against its caps, as the card's summary
    // and cap editor show it.
    VornAppBudgetStatus budget;
    budget.app = "Sorvik";
    budget.dailyLimitCredits = 50;
    budget.spentTodayCredits = 12.5;
    budget.monthlyLimitCredits = 500;
    budget.spentMonthCredits = 184.25;
    profile.currentAppBudget = budget;
    stores.signIn(profile);
  } else if (view != "settings-signed-out") {
    return usage();
  }
  VornAIConfigBinding config(VornAIConfig::make(VornAIProvider::openAI));
  VornAIUnifiedSettingsCallbacks callbacks;
  callbacks.onSaveAPIKey = [](const std::string&, const VornAIUnifiedSettingsCallbacks::KeyOutcome& done) {
    done(std::nullopt);
  };
  callbacks.onClearAPIKey = [](const VornAIUnifiedSettingsCallbacks::KeyOutcome& done) { done(std::nullopt); };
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
                                             qColor(accentColor(palette)), *language, stores.credits, stores.catalog);
  paddedLayout->addWidget(card);
  scroll->setWidget(padded);
  padded->setAutoFillBackground(false);  // setWidget turned it on: the ground shows through
  window.resize(780, 980);
  window.show();
  // The stand-in stores answer on this thread.
  QTimer pump;
  QObject::connect(&pump, &QTimer::timeout, [&stores] { stores.runtime->drain(); });
  pump.start(100);
  return app.exec();
}
