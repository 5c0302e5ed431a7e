/*
 * Checks how the text printed by the `docker` tool becomes a disk report, and how failures of the
 * tool reach the caller. The parsers are tested directly on strings, without a process. The
 * service tests run a small shell script in the tool's place, which logs its arguments and then
 * prints, fails or hangs as the test asks. Two ways of failing run through them: inspect puts the
 * cause into its report, while prune throws it from the future's get().
 */
#include "SorvikCore/VadUdara/DockerDiskService.h"

#include "VornKit/System/VornProcessError.h"

#include "support/FileFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <system_error>

namespace sorvik {
namespace {

using namespace std::chrono_literals;
using sorvik::testing::contentsOf;
using sorvik::testing::TemporaryFolder;

// `bytes` is the exact result expected, after unit scaling and rounding.
struct SizeCase {
  std::string name;
  std::string text;
  int64_t bytes;
};

class DockerSizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DockerSizeTextTest, Bytes) {
  EXPECT_EQ(DockerDiskService::parseDockerSizeBytes(GetParam().text), GetParam().bytes);
}

// Units with an "i" count in steps of 1024, the others in steps of 1000, in either letter case:
// "12.5MiB" is 12.5 * 1,048,576 = 13,107,200 and "3k" is 3,000. Reading stops at the first space
// after the number, which drops "(50%)" but also the unit of "1.5 GB"; 1.5 bytes then round to 2.
// Text with no valid number gives 0, and a value too large for the type stays at INT64_MAX instead
// of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DockerSizeTextTest,
    ::testing::Values(SizeCase{"ReclaimableWithShare", "1.2GB (50%)", 1'200'000'000},
                      SizeCase{"DecimalKilo", "512kB", 512'000},
                      SizeCase{"BinaryMebi", "12.5MiB", 13'107'200},
                      SizeCase{"SpaceBeforeUnitReadsTheNumberAlone", "1.5 GB", 2},
                      SizeCase{"NotAvailable", "N/A", 0},
                      SizeCase{"ZeroBytes", "0B", 0},
                      SizeCase{"PlainBytes", "738B", 738},
                      SizeCase{"BareUnitLetters", "3k", 3'000},
                      SizeCase{"GibiAnyCase", "2GIB", 2'147'483'648},
                      SizeCase{"Tera", "1.5TB", 1'500'000'000'000},
                      SizeCase{"Tebi", "1TiB", 1'099'511'627'776},
                      SizeCase{"HalfRoundsAwayFromZero", "2.5", 3},
                      SizeCase{"DigitsAfterTheUnitAreDropped", "1.5GB2", 1'500'000'000},
                      SizeCase{"UnknownUnitCountsAsBytes", "7parsecs", 7},
                      SizeCase{"TwoPointsAreNoNumber", "1.2.3GB", 0},
                      SizeCase{"LeadingSpaces", "   4MB (10%)", 4'000'000},
                      SizeCase{"Empty", "", 0},
                      SizeCase{"BeyondSixtyFourBits", "99999999999TB", INT64_MAX}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// A bad line costs only itself: the lines after it are still read.
TEST(DockerSystemDFTest, OneCategoryPerObjectLineInOrder) {
  // Five lines must leave no category: the empty one, the plain text, the array, the object
  // without a type and the one whose type is a number. Lines may end in CR LF or in the Unicode
  // line separator, written here as the bytes E2 80 A8, and may have spaces around them.
  const std::string output =
      "{\"Active\":\"2\",\"Reclaimable\":\"1.2GB (50%)\",\"Size\":\"2.4GB\",\"TotalCount\":\"5\","
      "\"Type\":\"Images\"}\r\n"
      "\n"
      "   {\"Active\":1,\"Reclaimable\":\"0B (0%)\",\"Size\":\"12.5MiB\",\"TotalCount\":5,\"Type\":\"Containers\"}  \n"
      "not json at all\n"
      "[\"an\", \"array\"]\n"
      "{\"Size\":\"1GB\",\"TotalCount\":1}\n"
      "{\"Type\":7}\n"
      "{\"Type\":\"Local Volumes\",\"TotalCount\":\"many\"}\xE2\x80\xA8"
      "{\"Type\":\"Build Cache\",\"TotalCount\":3.0,\"Active\":\"+1\",\"Size\":\"512kB\",\"Reclaimable\":\"N/A\"}\n";
  const std::vector<DockerDiskCategory> categories = DockerDiskService::parseSystemDFJSONLines(output);
  // The type fills the first two fields. Counts are accepted as numbers or as text, so 3.0 gives 3
  // and "+1" gives 1, while "many" gives 0. A missing size is shown as "0B", but a "N/A" that was
  // sent is kept as text and counts 0 bytes.
  const std::vector<DockerDiskCategory> expected{
      {"Images", "Images", 5, 2, "2.4GB", "1.2GB (50%)", 2'400'000'000, 1'200'000'000},
      {"Containers", "Containers", 5, 1, "12.5MiB", "0B (0%)", 13'107'200, 0},
      {"Local Volumes", "Local Volumes", 0, 0, "0B", "0B", 0, 0},
      {"Build Cache", "Build Cache", 3, 1, "512kB", "N/A", 512'000, 0},
  };
  EXPECT_EQ(categories, expected);

  // A report without categories adds up to zero, so callers need no special case for it.
  DockerDiskReport report;
  EXPECT_EQ(report.totalSizeBytes(), 0);
  EXPECT_EQ(report.totalReclaimableBytes(), 0);
  report.categories = categories;
  EXPECT_EQ(report.totalSizeBytes(), 2'400'000'000 + 13'107'200 + 512'000);
  EXPECT_EQ(report.totalReclaimableBytes(), 1'200'000'000);
}

// A stand-in for the `docker` tool: a shell script that appends its
// arguments to a log beside it, then does what the test asks.
class FakeDocker {
 public:
  // The arguments are logged before the body runs, so a call is on record even if the body fails
  // or hangs. "$*" joins them with spaces, one line per call, and the script's exit status is the
  // body's. The log path stands in single quotes and so must not contain one.
  explicit FakeDocker(const std::string& body) {
    const std::string script = "#!/bin/sh\necho \"$*\" >> '" + (folder / "calls.log").string() + "'\n" + body + "\n";
    path_ = folder.writeFile("bin/docker", script);
    // A written file has to be made executable before it can be started as a program.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string calls() const { return contentsOf(folder / "calls.log"); }

  // Both settings get the same limit, so a test need not know which one applies to its call. The
  // service is handed just the path; the FakeDocker must stay alive while the service is used.
  DockerDiskService service(std::chrono::milliseconds limit = 60s) const {
    return DockerDiskService(path_, DockerDiskSettings{limit, limit});
  }

 private:
  TemporaryFolder folder;
  std::filesystem::path path_;
};

// Placed between single quotes in the scripts below, so the text must not contain a single quote.
constexpr const char* jsonLines =
    "{\"Active\":\"1\",\"Reclaimable\":\"1.2GB (50%)\",\"Size\":\"2.4GB\",\"TotalCount\":\"3\",\"Type\":\"Images\"}\n"
    "{\"Active\":\"0\",\"Reclaimable\":\"0B\",\"Size\":\"0B\",\"TotalCount\":\"0\",\"Type\":\"Containers\"}\n";

TEST(DockerDiskServiceTest, InspectReadsTheJsonLinesOfSystemDf) {
  // The text is passed as an argument of '%s' because the "%" in "(50%)" would be taken for a
  // conversion if it stood in the format itself.
  const FakeDocker docker(std::string("printf '%s' '") + jsonLines + "'");
  const DockerDiskReport report = docker.service().inspect().get();
  EXPECT_TRUE(report.isDockerInstalled);
  EXPECT_TRUE(report.isDaemonRunning);
  EXPECT_EQ(report.diagnosticMessage, std::nullopt);
  EXPECT_EQ(report.categories, DockerDiskService::parseSystemDFJSONLines(jsonLines));
  EXPECT_EQ(report.categories.size(), 2u);
  // One logged line also proves that a single run of the tool is enough for a report.
  EXPECT_EQ(docker.calls(), "system df --format {{json .}}\n");
}

// The default limit lets a case leave out its last value.
struct FailedInspectCase {
  std::string name;
  std::optional<std::string> body;  // nothing: no tool at all
  bool installed;
  vorn::VornBilingualText message;  // English and Turkish: read in the language shown, also after a switch
  // Short only for the tool that hangs: a busy machine may take a while to
  // start the others.
  std::chrono::milliseconds limit = 60s;
};

class DockerInspectFailureTest : public ::testing::TestWithParam<FailedInspectCase> {};

TEST_P(DockerInspectFailureTest, IsDescribedInTheReport) {
  const FailedInspectCase& testCase = GetParam();
  // Lives outside the `if` because the script must still exist when inspect runs; it stays empty
  // for the case without a tool.
  std::optional<FakeDocker> fake;
  if (testCase.body) {
    fake.emplace(*testCase.body);
  }
  // The path is wrapped in an optional so that both branches of the conditional have a common
  // type.
  const DockerDiskService service(fake ? std::optional(fake->path()) : std::nullopt,
                                  DockerDiskSettings{testCase.limit, testCase.limit});
  const DockerDiskReport report = service.inspect().get();
  EXPECT_EQ(report.isDockerInstalled, testCase.installed);
  EXPECT_FALSE(report.isDaemonRunning);
  EXPECT_TRUE(report.categories.empty());
  EXPECT_EQ(report.diagnosticMessage, testCase.message);
}

// The two daemon failures both exit with 1, so the text on stderr is what tells them apart. The
// hanging tool first prints a valid line, and the report must still have no categories: output
// from before the time limit is not used. `exec` turns the shell itself into the sleep, so there
// is no child left behind when the process is stopped. The 300 ms limit appears in the message as
// 0.3 seconds.
INSTANTIATE_TEST_SUITE_P(
    Failures, DockerInspectFailureTest,
    ::testing::Values(
        FailedInspectCase{"NoTool", std::nullopt, false,
                          {"Docker CLI not detected on this computer.", "Bu bilgisayarda Docker CLI bulunamadı."}},
        FailedInspectCase{"DaemonNotRunning",
                          "echo 'Cannot connect to the Docker daemon at unix:///var/run/docker.sock.' >&2; exit 1",
                          true,
                          {"Docker is installed but the daemon is not running.",
                           "Docker kurulu ancak servis çalışmıyor."}},
        FailedInspectCase{"SocketRefused",
                          "echo 'permission denied while trying to connect to the Docker daemon socket at "
                          "unix:///var/run/docker.sock' >&2; exit 1",
                          true,
                          {"Docker is installed but this account may not use its daemon.",
                           "Docker kurulu ancak bu hesap servisini kullanamıyor."}},
        FailedInspectCase{"HangsPastTheLimit", "printf '{\"Type\":\"Images\"}\\n'; exec sleep 60", true,
                          {"Docker did not answer within 0.3 seconds.", "Docker 0.3 saniye içinde yanıt vermedi."},
                          300ms}),
    [](const ::testing::TestParamInfo<FailedInspectCase>& info) { return info.param.name; });

TEST(DockerDiskServiceTest, ToolThatCannotStartIsDescribedOrThrown) {
  TemporaryFolder folder;
  // The literal is split because "E" is a hex digit and would otherwise be read as part of the \x
  // escape. The file may be executed but has no usable content, so the failure comes from starting
  // it.
  const auto broken = folder.writeFile("docker", "\x7f" "ELF not really");
  std::filesystem::permissions(broken, std::filesystem::perms::owner_all);
  const DockerDiskService service(broken);

  const DockerDiskReport report = service.inspect().get();
  EXPECT_TRUE(report.isDockerInstalled);
  EXPECT_FALSE(report.isDaemonRunning);
  // Stops the test here if there is no message, since the lines below dereference it.
  ASSERT_TRUE(report.diagnosticMessage.has_value());
  EXPECT_TRUE(report.diagnosticMessage->english.starts_with("Docker could not be started: "))
      << report.diagnosticMessage->english;
  // The system's reason is the same in both texts.
  EXPECT_EQ(report.diagnosticMessage->turkish,
            "Docker başlatılamadı: " + report.diagnosticMessage->english.substr(
                                           std::string_view("Docker could not be started: ").size()));
  // The same file makes prune throw the system's error, where inspect only described it.
  EXPECT_THROW(service.prune(DockerPruneTarget::buildCache).get(), std::system_error);
}

TEST(DockerDiskServiceTest, PruneRunsTheLocatedToolAndTrimsItsOutput) {
  // The first argument picks the answer: "system" gives the JSON lines, anything else a prune text
  // with blank space at both ends. The doubled backslashes reach the shell as \n, which its printf
  // turns into line breaks.
  const FakeDocker docker("case \"$1\" in\n"
                          "  system) printf '%s' '" + std::string(jsonLines) + "' ;;\n"
                          "  *) printf '\\n  Deleted build cache objects:\\nabc\\n\\n"
                          "Total reclaimed space: 1.2GB\\n\\n' ;;\n"
                          "esac");
  const DockerDiskService service = docker.service();
  // Only the ends are trimmed; the blank line in the middle stays.
  EXPECT_EQ(service.prune(DockerPruneTarget::buildCache).get(),
            "Deleted build cache objects:\nabc\n\nTotal reclaimed space: 1.2GB");
  EXPECT_EQ(service.prune(DockerPruneTarget::danglingImages).get().substr(0, 7), "Deleted");
  EXPECT_TRUE(service.inspect().get().isDaemonRunning);
  // One file ran all three.
  EXPECT_EQ(docker.calls(), "builder prune -f\nimage prune -f\nsystem df --format {{json .}}\n");
}

TEST(DockerDiskServiceTest, PruneFailuresCarryTheirCause) {
  // The inner catch checks the details, then `throw;` passes the same exception on so that
  // EXPECT_THROW can check its type. Without the rethrow the statement would end normally and the
  // test would fail. The two blocks below work the same way.
  EXPECT_THROW(
      {
        try {
          DockerDiskService(std::nullopt).prune(DockerPruneTarget::buildCache).get();
        } catch (const vorn::VornProcessError& error) {
          EXPECT_EQ(error.kind(), vorn::VornProcessError::Kind::binaryNotFound);
          EXPECT_EQ(error.toolName(), "docker");
          throw;
        }
      },
      vorn::VornProcessError);

  // What the tool wrote to stderr becomes the description, without the line break that echo adds.
  const FakeDocker failing("echo 'Error response from daemon: a prune operation is already running' >&2; exit 1");
  EXPECT_THROW(
      {
        try {
          failing.service().prune(DockerPruneTarget::danglingImages).get();
        } catch (const vorn::VornProcessError& error) {
          EXPECT_EQ(error.kind(), vorn::VornProcessError::Kind::nonZeroExit);
          EXPECT_EQ(error.exitCode(), 1);
          EXPECT_EQ(error.localizedDescription(vorn::VornLanguage::en),
                    "Error response from daemon: a prune operation is already running");
          throw;
        }
      },
      vorn::VornProcessError);

  // The script never ends within the limit, so the time limit has to end the wait; 250 ms is shown
  // as 0.25 seconds in both languages.
  const FakeDocker hanging("exec sleep 60");
  EXPECT_THROW(
      {
        try {
          hanging.service(250ms).prune(DockerPruneTarget::buildCache).get();
        } catch (const DockerTimeLimitError& error) {
          EXPECT_EQ(error.localizedDescription(vorn::VornLanguage::en),
                    "Docker did not finish within 0.25 seconds.");
          EXPECT_EQ(error.localizedDescription(vorn::VornLanguage::tr),
                    "Docker 0.25 saniye içinde işini bitirmedi.");
          throw;
        }
      },
      DockerTimeLimitError);
}

}  // namespace
}  // namespace sorvik
