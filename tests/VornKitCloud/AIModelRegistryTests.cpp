// The model registry with an injected clock, a cache in a temporary folder
// and catalogue and local-model servers on 127.0.0.1.

#include "VornKit/Cloud/VornAI/VornAIModelCatalogStore.h"
#include "VornKit/Cloud/VornAI/VornAIModelRegistry.h"
#include "VornKit/Utilities/FileText.h"
#include "VornKit/Utilities/Iso8601.h"
#include "VornKitCloud/CatalogueFixtures.h"
#include "support/ScriptedHttpServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <deque>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using namespace catalogueFixtures;
using sorvik::testing::HttpConnection;
using sorvik::testing::RecordedRequest;
using sorvik::testing::ClosedLoopbackPort;
using sorvik::testing::ScriptedHttpServer;
using sorvik::testing::TemporaryFolder;

// A catalogue document as a server would send it (its own spacing, so a
// re-encoded copy would differ from the received bytes).
std::string documentText(const std::string& version, int64_t ttlSeconds, std::vector<json> models) {
  // Only these three keys are replaced and the rest of the fixture document stays as it is, so a
  // test can vary the version, the lifetime or the models without touching another key.
  json document = fullDocument();
  document["catalogVersion"] = version;
  document["ttlSeconds"] = ttlSeconds;
  document["models"] = std::move(models);
  return document.dump(1) + "\n";
}

// The default lifetime of 60 seconds lies below the registry's floor of 300, so tests that rely on
// it see checks fall due after five minutes. The two models carry different names on purpose: the
// discovery test finds the second one by its local name qwen2.5-coder, while its catalogue id is
// qwen-coder.
std::string standardDocument(const std::string& version, int64_t ttlSeconds = 60) {
  return documentText(version, ttlSeconds,
                      {modelJson("ollama/llama3.2", "ollama", "local", {"llama3.2:latest"}),
                       modelJson("qwen-coder", "ollama", "local", {"qwen2.5-coder"})});
}

// An unreadable file gives the text <missing>, so a comparison with expected contents fails with a
// visible value instead of reading an empty optional.
std::string fileText(const std::filesystem::path& path) {
  std::error_code error;
  return readWholeFile(path, error).value_or("<missing>");
}

// Serves one catalogue document with an entity tag, answering 304 when the
// request names the current tag.
class CatalogueServer {
 public:
  // The handler captures this and reads the answer fields at request time, so a later serve()
  // changes what the same running server sends.
  CatalogueServer()
      : server_([this](const RecordedRequest& request, HttpConnection& connection) { answer(request, connection); }) {}

  // The three values change under the lock that answer() also takes, so a request gets either the
  // whole old answer or the whole new one, never a new body with the old tag.
  void serve(int status, std::string body, std::optional<std::string> etag) {
    const std::lock_guard lock(lock_);
    status_ = status;
    body_ = std::move(body);
    etag_ = std::move(etag);
  }
  std::string url() const { return server_.url("/api/v1/ai/models.json"); }
  ScriptedHttpServer& server() { return server_; }

 private:
  void answer(const RecordedRequest& request, HttpConnection& connection) {
    const std::lock_guard lock(lock_);
    // The first operand is needed: without a tag, a request that names none would compare equal to
    // it, both being empty optionals, and would get 304 instead of the document. A match also wins
    // over status_ and body_, so a test that wants an error answer has to set a tag the registry
    // does not hold.
    if (etag_ && request.header("If-None-Match") == etag_) {
      connection.sendWhole(304, "");
      return;
    }
    std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "application/json"}};
    if (etag_) headers.emplace_back("ETag", *etag_);
    connection.sendWhole(status_, body_, headers);
  }

  std::mutex lock_;
  int status_ = 200;
  std::string body_;
  std::optional<std::string> etag_;
  // Declared last so that the lock and the answer fields exist before the server can call
  // answer(), and are destroyed only after it.
  ScriptedHttpServer server_;
};

// Holds what the registries of one test share: the cache folder, the shipped file and the clock. A
// registry made later in the same test reads the files an earlier one left behind, which is how
// the tests play a restart; time passes only when a test assigns now.
class AIModelRegistryTest : public ::testing::Test {
 protected:
  // The version shipped-1 is served by no test server, so seeing it in a result proves that the
  // shipped copy was used.
  AIModelRegistryTest() {
    shippedFile = folder.writeFile("shipped.json",
                                   documentText("shipped-1", 21600, {modelJson("shipped-model", "ollama", "local")}));
  }

  // Makes a new registry over the same cache folder. Passing bundled replaces the shipped file,
  // for instance by a path that does not exist.
  std::shared_ptr<VornAIModelRegistry> registry(std::string address,
                                                std::optional<std::filesystem::path> bundled = std::nullopt) {
    VornAIModelRegistryEnvironment environment;
    // Reads now at the moment of the call, so moving the clock also affects registries made
    // before. The captured this means that a registry must not use its clock after the fixture is
    // gone.
    environment.clock = [this] { return now; };
    environment.bundledResource = bundled ? *bundled : shippedFile;
    return std::make_shared<VornAIModelRegistry>(cache(), std::move(address), VornHttpSession::makeCurl(), environment);
  }

  // Names the folder without creating it; a test that puts something there by plain filesystem
  // calls has to create it first.
  std::filesystem::path cache() const { return folder / "Velmora" / "AI"; }
  // Counts from start and not from now, so the expected texts do not shift when a test moves the
  // clock: at(300s) stays five minutes past ten.
  std::string at(std::chrono::seconds offset) const { return iso8601::formatSeconds(start + offset); }

  TemporaryFolder folder;
  std::filesystem::path shippedFile;
  const std::chrono::system_clock::time_point start = *iso8601::parse("2026-12-01T10:00:00Z");
  // Initialised from start and therefore declared after it, since members are initialised in the
  // order of their declaration.
  std::chrono::system_clock::time_point now = start;
  // Gives addresses on this machine that refuse a connection, for a catalogue or model server that
  // is down.
  ClosedLoopbackPort offline;
};

TEST_F(AIModelRegistryTest, CurrentDocumentComesFromTheCacheElseTheShippedCopyElseTheEmptyOne) {
  const std::string address = offline.url("/models.json");
  // A separate registry is made for most steps below, because one that has loaded a document keeps
  // it and would not notice the changed files.
  auto current = registry(address)->loadCurrent();
  EXPECT_EQ(current.document.catalogVersion, "shipped-1");
  // The shipped copy takes its version from the document and its source from the configured
  // address, but has no tag and no times, as nothing was downloaded.
  EXPECT_EQ(current.meta, (VornAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt, address, "shipped-1",
                                               VornAICatalogOrigin::bundled}));

  current = registry(address, folder / "no-such-resource.json")->loadCurrent();
  EXPECT_EQ(current.document.catalogVersion, "fallback");
  EXPECT_EQ(current.document.schemaVersion, 1);
  EXPECT_EQ(current.document.ttlSeconds, 21600);
  // The built-in empty document names the default address even though this registry was given
  // another one, and takes its update time from the injected clock.
  EXPECT_EQ(current.document.source, VornAIModelRegistry::defaultCatalogURL);
  EXPECT_EQ(current.document.updatedAt, "2026-12-01T10:00:00Z");
  EXPECT_TRUE(current.document.models.empty());

  // A cached document without models is never taken, nor its record.
  writeFileAtomically(cache() / "models.json", documentText("empty", 60, {}));
  writeFileAtomically(cache() / "sync-meta.json",
                      R"({"sourceUrl":"https://old.example","origin":"remote","etag":"x"})");
  current = registry(address)->loadCurrent();
  EXPECT_EQ(current.document.catalogVersion, "shipped-1");
  EXPECT_EQ(current.meta.origin, VornAICatalogOrigin::bundled);
  // The tag must go together with the document it described. If it were kept and sent, a 304 would
  // confirm a document the registry does not hold.
  EXPECT_FALSE(current.meta.etag);

  // A cached document without a record of its own.
  std::filesystem::remove(cache() / "sync-meta.json");
  writeFileAtomically(cache() / "models.json", standardDocument("cached-1"));
  const auto cachedRegistry = registry(address);
  current = cachedRegistry->loadCurrent();
  EXPECT_EQ(current.document.catalogVersion, "cached-1");
  EXPECT_EQ(current.meta, (VornAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt, address, "cached-1",
                                               VornAICatalogOrigin::localCache}));
  // Once held, the files are not read again.
  writeFileAtomically(cache() / "models.json", standardDocument("cached-2"));
  EXPECT_EQ(cachedRegistry->loadCurrent().document.catalogVersion, "cached-1");
}

TEST_F(AIModelRegistryTest, DownloadsRevalidatesWithTheTagAndRespectsFreshness) {
  CatalogueServer catalogue;
  const std::string first = standardDocument("v1");
  catalogue.serve(200, first, "\"e1\"");
  auto chat = registry(catalogue.url());

  // The shipped copy has no time of a last check, so an unforced call asks at once although its
  // lifetime is 21600 seconds.
  auto result = chat->syncIfNeeded(false);
  EXPECT_TRUE(result.updated);
  EXPECT_FALSE(result.storageFailure);
  // The quotation marks are part of the tag: it is stored as received and has to be sent back the
  // same way to match.
  const VornAIModelSyncMeta downloaded{"\"e1\"", at(0s), at(0s), catalogue.url(), "v1", VornAICatalogOrigin::remote};
  EXPECT_EQ(result.meta, downloaded);
  EXPECT_EQ(fileText(cache() / "models.json"), first);  // the bytes received
  const std::string metaText = fileText(cache() / "sync-meta.json");
  // Compares the parsed values, which ignores spacing; the layout of the file is checked
  // separately by the search for an indented key.
  EXPECT_EQ(json::parse(metaText), downloaded.encoded());
  EXPECT_NE(metaText.find("\n  \"catalogVersion\""), std::string::npos);  // pretty, keys sorted
  auto request = catalogue.server().requests().back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("Accept"), "application/json");
  EXPECT_EQ(request.header("User-Agent"), "VornKit-AICatalog/1.0");
  EXPECT_FALSE(request.header("If-None-Match"));
  EXPECT_FALSE(request.header("Authorization"));

  // A time-to-live of 60 seconds still counts as 300.
  now = start + 299s;
  EXPECT_FALSE(chat->syncIfNeeded(false).updated);
  EXPECT_EQ(catalogue.server().requestCount(), 1u);

  now = start + 300s;
  // Exactly 300 seconds after the check at 0 the document is no longer fresh, so the limit itself
  // counts as over. The tag still matches and the server answers 304: the time of the check moves
  // to 300, while the time of the sync and the stored document stay.
  result = chat->syncIfNeeded(false);
  EXPECT_FALSE(result.updated);
  EXPECT_EQ(catalogue.server().requests().back().header("If-None-Match"), "\"e1\"");
  EXPECT_EQ(result.meta.lastCheckedAt, at(300s));
  EXPECT_EQ(result.meta.lastSyncedAt, at(0s));
  EXPECT_EQ(result.meta.etag, "\"e1\"");
  // The record is written again after a 304 too; otherwise a restart would see the old check time
  // and ask again too early.
  EXPECT_EQ(json::parse(fileText(cache() / "sync-meta.json")), result.meta.encoded());
  EXPECT_EQ(fileText(cache() / "models.json"), first);

  // Forced: no tag, no freshness; an answer without a tag keeps the old one.
  catalogue.serve(200, standardDocument("v2"), std::nullopt);
  // One second after the last check an unforced call would not ask, so the request seen below
  // comes from forcing alone.
  now = start + 301s;
  result = chat->syncIfNeeded(true);
  EXPECT_TRUE(result.updated);
  EXPECT_FALSE(catalogue.server().requests().back().header("If-None-Match"));
  EXPECT_EQ(result.meta,
            (VornAIModelSyncMeta{"\"e1\"", at(301s), at(301s), catalogue.url(), "v2", VornAICatalogOrigin::remote}));

  // A later run starts from the stored pair.
  const auto restarted = registry(catalogue.url())->loadCurrent();
  EXPECT_EQ(restarted.document.catalogVersion, "v2");
  EXPECT_EQ(restarted.meta, result.meta);
}

// The cache's files are the registry's own: a link at either name is
// replaced by the file downloaded, never written through, and what it led
// to stays as it was.
TEST_F(AIModelRegistryTest, ALinkAtACacheFilesNameIsReplacedNotWrittenThrough) {
  CatalogueServer catalogue;
  const std::string document = standardDocument("v1");
  catalogue.serve(200, document, "\"e1\"");
  // Both links lead to this one file, so writing through either of them would change its text.
  const std::filesystem::path elsewhere = folder.writeFile("elsewhere/notes.json", R"({"mine": true})");
  // The links are made before a registry has run, so nothing has created the folder yet.
  std::filesystem::create_directories(cache());
  for (const char* name : {"models.json", "sync-meta.json"}) {
    std::filesystem::create_symlink(elsewhere, cache() / name);
  }

  const auto result = registry(catalogue.url())->syncIfNeeded(false);
  EXPECT_TRUE(result.updated);
  EXPECT_FALSE(result.storageFailure);
  EXPECT_EQ(fileText(elsewhere), R"({"mine": true})");
  for (const char* name : {"models.json", "sync-meta.json"}) {
    // is_symlink looks at the entry itself and not at what it leads to, so a link that survived
    // would be seen even if its target had the right contents.
    EXPECT_FALSE(std::filesystem::is_symlink(cache() / name)) << name;
  }
  EXPECT_EQ(fileText(cache() / "models.json"), document);
}

TEST_F(AIModelRegistryTest, FreshnessOfTheLastCheck) {
  CatalogueServer catalogue;
  catalogue.serve(200, standardDocument("v1"), "\"e1\"");
  struct Row {
    const char* name;
    int64_t ttlSeconds;
    std::string lastCheckedAt;
    bool asks;
  };
  // The clock stays at start, so the offsets are ages. With a lifetime of 60, an age of 299 is
  // below the floor of 300 and fresh, while 300 is over; with 21600 the same edge lies between
  // 21599 and 21600. A time in the future or one that cannot be read counts as stale, so a clock
  // set back or a damaged record cannot hold off the next check.
  const Row rows[] = {
      {"short life, just checked", 60, at(-299s), false},    {"short life, five minutes ago", 60, at(-300s), true},
      {"six hours, nearly over", 21600, at(-21599s), false}, {"six hours, over", 21600, at(-21600s), true},
      {"checked in the future", 21600, at(10s), true},       {"unreadable time", 21600, "yesterday", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeFileAtomically(cache() / "models.json", standardDocument("v1", row.ttlSeconds));
    // The sync time is 30000 seconds old, beyond the longest lifetime in the table, so the fresh
    // rows pass only if age is counted from the last check and not from the last sync.
    const VornAIModelSyncMeta meta{"\"e1\"",        at(-30000s), row.lastCheckedAt,
                                   catalogue.url(), "v1",        VornAICatalogOrigin::remote};
    writeFileAtomically(cache() / "sync-meta.json", meta.encoded().dump(2));
    // The server is shared by the rows, so only the difference in its count belongs to this row.
    const size_t before = catalogue.server().requestCount();
    const auto result = registry(catalogue.url())->syncIfNeeded(false);
    EXPECT_EQ(catalogue.server().requestCount() - before, row.asks ? 1u : 0u);
    // A row that asks gets 304 for its tag and records the present time; one that does not ask
    // keeps the stored text unchanged.
    EXPECT_EQ(result.meta.lastCheckedAt, row.asks ? at(0s) : row.lastCheckedAt);
  }
}

TEST_F(AIModelRegistryTest, FailedAnswersChangeNothing) {
  CatalogueServer catalogue;
  catalogue.serve(200, standardDocument("v1"), "\"e1\"");
  struct Row {
    const char* name;
    int status;
    std::string body;
  };
  // The first row sends a document that would be accepted with status 200, so only the status can
  // refuse it. The last one holds a model with nothing but an id, which makes the whole document
  // unusable, not just that model.
  const Row rows[] = {
      {"server error", 500, standardDocument("v2")},
      {"no models", 200, documentText("v2", 60, {})},
      {"not JSON", 200, "<html>maintenance</html>"},
      {"unreadable model", 200, documentText("v2", 60, {json{{"id", "half"}}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto chat = registry(catalogue.url());
    // The row before left the server with its failing answer, so the good document is put back and
    // fetched by force to give a known starting state.
    catalogue.serve(200, standardDocument("v1"), "\"e1\"");
    const auto before = chat->syncIfNeeded(true);
    const std::string models = fileText(cache() / "models.json");
    const std::string meta = fileText(cache() / "sync-meta.json");
    // The new tag is needed: with "e1" the server would answer 304 to the registry's request and
    // the failing answer would never be sent.
    catalogue.serve(row.status, row.body, "\"e2\"");
    // 1000 seconds exceed the floor of 300, so the unforced call below does ask.
    now += 1000s;
    const auto after = chat->syncIfNeeded(false);
    EXPECT_FALSE(before.catalogUnreachable);
    EXPECT_TRUE(after.catalogUnreachable);
    EXPECT_FALSE(after.updated);
    EXPECT_EQ(after.document, before.document);
    // The check time does not move either, so a failed check does not count as one and the next
    // unforced call may ask again.
    EXPECT_EQ(after.meta, before.meta);
    EXPECT_EQ(fileText(cache() / "models.json"), models);
    EXPECT_EQ(fileText(cache() / "sync-meta.json"), meta);
  }
}

// Without a connection the current document stays and the result says the
// catalogue could not be reached; a check skipped as still fresh says nothing.
TEST_F(AIModelRegistryTest, AnUnreachableCatalogueIsSaidAndTheCurrentOneStays) {
  auto chat = registry(offline.url("/models.json"));
  const auto forced = chat->syncIfNeeded(true);
  EXPECT_TRUE(forced.catalogUnreachable);
  EXPECT_FALSE(forced.updated);
  EXPECT_EQ(forced.document.catalogVersion, "shipped-1");

  CatalogueServer catalogue;
  catalogue.serve(200, standardDocument("v1", 3600), "\"e1\"");
  auto online = registry(catalogue.url());
  EXPECT_FALSE(online->syncIfNeeded(true).catalogUnreachable);
  // The clock has not moved since the forced call, so the lifetime of 3600 seconds has not begun
  // to run out.
  EXPECT_FALSE(online->syncIfNeeded(false).catalogUnreachable) << "fresh: not asked for";
}

TEST_F(AIModelRegistryTest, RecordNamesANewTagOnlyAfterItsDocumentWasStored) {
  CatalogueServer catalogue;
  catalogue.serve(200, standardDocument("v1"), "\"e1\"");
  auto chat = registry(catalogue.url());
  ASSERT_FALSE(chat->syncIfNeeded(false).storageFailure);
  const std::string record = fileText(cache() / "sync-meta.json");

  // The document can no longer be replaced: a folder stands in its place.
  std::filesystem::remove(cache() / "models.json");
  std::filesystem::create_directory(cache() / "models.json");
  catalogue.serve(200, standardDocument("v2"), "\"e2\"");
  const auto result = chat->syncIfNeeded(true);
  // The new document counts as taken even though it could not be stored; the failure is reported
  // beside it and does not undo the update.
  EXPECT_TRUE(result.updated);
  ASSERT_TRUE(result.storageFailure);
  EXPECT_NE(result.storageFailure->find("models.json"), std::string::npos);
  // Had the record named "e2" without its document on disk, a later run could send that tag, get
  // 304 and never receive v2.
  EXPECT_EQ(fileText(cache() / "sync-meta.json"), record);  // still names "e1"
}

TEST_F(AIModelRegistryTest, CatalogueComesOnlyOverHttpsOrFromThisMachine) {
  CatalogueServer catalogue;
  const std::string moved = catalogue.server().url("/moved.json");
  // The handler holds moved by reference, so moved is declared before this server and outlives it.
  ScriptedHttpServer redirecting([&](const RecordedRequest&, HttpConnection& connection) {
    connection.sendWhole(301, "", {{"Location", moved}});
  });
  // The target offers a document that would be accepted, so the shipped copy can remain only
  // because the redirect was not followed.
  catalogue.serve(200, standardDocument("v1"), std::nullopt);
  auto result = registry(redirecting.url("/models.json"))->syncIfNeeded(true);
  EXPECT_EQ(result.meta.origin, VornAICatalogOrigin::bundled);
  EXPECT_EQ(redirecting.requestCount(), 1u);
  EXPECT_EQ(catalogue.server().requestCount(), 0u);  // a plain-http redirect is not followed

  // Plain http to a host other than this machine ends the same way: nothing is updated and the
  // shipped document stays.
  result = registry("http://catalogue.example/models.json")->syncIfNeeded(true);
  EXPECT_FALSE(result.updated);
  EXPECT_EQ(result.document.catalogVersion, "shipped-1");
}

TEST_F(AIModelRegistryTest, CatalogueAddressResolution) {
  // Clears the variable for the whole test, so a value set on the machine running it cannot decide
  // the result.
  const sorvik::testing::ScopedEnvironment unset("VELMORA_AI_MODELS_URL", std::nullopt);
  VornUserDefaults defaults(folder / "settings.json");
  EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(std::nullopt, defaults), VornAIModelRegistry::defaultCatalogURL);
  // The stored address loses its outer spaces but keeps its closing slash, so it is trimmed and
  // not otherwise rewritten.
  defaults.set("com.velmora.aiModelsURL", " https://stored.example/models.json/ ");
  EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(std::nullopt, defaults), "https://stored.example/models.json/");
  {
    const sorvik::testing::ScopedEnvironment set("VELMORA_AI_MODELS_URL", "https://env.example/m.json");
    EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL(std::nullopt, defaults), "https://env.example/m.json");
    // A blank argument counts as none and falls through to the environment, which itself goes
    // before the stored setting; a real argument goes before both.
    EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL("  ", defaults), "https://env.example/m.json");
    EXPECT_EQ(VornAIModelRegistry::resolvedCatalogURL("https://o.example", defaults), "https://o.example");
  }
}

// The returned handler owns its copy of the body, as it is called after this function has
// returned. It gives the same answer for whatever path is asked, so tests check the requested
// paths from the recorded requests.
ScriptedHttpServer::Handler answering(std::string body) {
  return [body = std::move(body)](const RecordedRequest&, HttpConnection& connection) {
    connection.sendWhole(200, body, {{"Content-Type", "application/json"}});
  };
}

// The sizes cover a whole number, a text and a fraction. The last three entries have no name, an
// empty name or are not objects, and have to be skipped without losing the ones before them.
const char* const ollamaTags = R"({"models":[
  {"name":"llama3.2","size":2019393189},
  {"name":"qwen2.5-coder","size":"large"},
  {"name":"mystery:7b","size":1.5e9},
  {"size":5},{"name":""},"junk"]})";
const char* const lmStudioModels = R"({"object":"list","data":[{"id":"local-model"},{"id":"qwen2.5-coder"},{}]})";

TEST_F(AIModelRegistryTest, DiscoveryMatchesLocalModelsToTheCatalogue) {
  writeFileAtomically(cache() / "models.json", standardDocument("v1"));
  ScriptedHttpServer ollama(answering(ollamaTags));
  ScriptedHttpServer lmStudio(answering(lmStudioModels));
  // The catalogue address is offline, so matching works from the cached document alone.
  const auto chat = registry(offline.url());
  // Both addresses end in a slash, which must not be doubled when the path is added: /v1/ becomes
  // /v1/models.
  const auto found = chat->discoverLocalModels(ollama.url("/"), lmStudio.url("/v1/"));
  EXPECT_EQ(ollama.requests().at(0).target, "/api/tags");
  EXPECT_EQ(lmStudio.requests().at(0).target, "/v1/models");

  const auto catalogue = chat->loadCurrent().document;
  // The first server's models come before the second's, in the order listed. A matched model takes
  // its title from the catalogue, an unmatched one its own name with the server's in brackets. The
  // size "large" is dropped but its model stays, and 1.5e9 becomes 1500000000. qwen2.5-coder
  // appears once for either server, as the id begins with the provider.
  const std::vector<VornAIDiscoveredLocalModel> expected{
      {"ollama/llama3.2", "ollama", "llama3.2", "Model ollama/llama3.2", 2019393189,
       *catalogue.model("llama3.2:latest")},
      {"ollama/qwen2.5-coder", "ollama", "qwen2.5-coder", "Model qwen-coder", std::nullopt,
       *catalogue.model("qwen-coder")},
      {"ollama/mystery:7b", "ollama", "mystery:7b", "mystery:7b (Ollama)", 1500000000, std::nullopt},
      {"lmstudio/local-model", "lmstudio", "local-model", "local-model (LM Studio)", std::nullopt, std::nullopt},
      {"lmstudio/qwen2.5-coder", "lmstudio", "qwen2.5-coder", "Model qwen-coder", std::nullopt,
       *catalogue.model("qwen-coder")},
  };
  EXPECT_EQ(found, expected);
}

TEST_F(AIModelRegistryTest, DiscoveryWithOneServerDown) {
  ScriptedHttpServer ollama(answering(ollamaTags));
  ScriptedHttpServer lmStudio(answering(lmStudioModels));
  // The error body holds a usable entry for both kinds of server, so an empty result shows that
  // the status was respected and not that the body could not be read.
  ScriptedHttpServer failing([](const RecordedRequest&, HttpConnection& connection) {
    connection.sendWhole(500, R"({"models":[{"name":"ghost"}],"data":[{"id":"ghost"}]})");
  });
  const auto chat = registry(offline.url());
  const auto ids = [](const std::vector<VornAIDiscoveredLocalModel>& models) {
    std::vector<std::string> list;
    for (const auto& model : models) list.push_back(model.id);
    return list;
  };
  EXPECT_EQ(ids(chat->discoverLocalModels(offline.url(), lmStudio.url("/v1"))),
            (std::vector<std::string>{"lmstudio/local-model", "lmstudio/qwen2.5-coder"}));
  EXPECT_EQ(ids(chat->discoverLocalModels(ollama.url(), offline.url("/v1"))),
            (std::vector<std::string>{"ollama/llama3.2", "ollama/qwen2.5-coder", "ollama/mystery:7b"}));
  EXPECT_TRUE(chat->discoverLocalModels(failing.url(), failing.url("/v1")).empty());
}

// Runs the store's background and main-thread work when the test says so.
class SteppedRuntime final : public VornCreditsStoreRuntime {
 public:
  void postToMain(Job job) override { main_.push_back(std::move(job)); }
  void runInBackground(Job job) override { background_.push_back(std::move(job)); }
  // Timers are dropped and both clocks stand still at their epoch, so nothing runs in the store
  // except what runAll() takes from the queues.
  uint64_t schedule(std::chrono::milliseconds, Job) override { return 0; }
  void cancelScheduled(uint64_t) override {}
  std::chrono::system_clock::time_point now() const override { return {}; }
  std::chrono::steady_clock::time_point steadyNow() const override { return {}; }

  size_t pendingBackground() const { return background_.size(); }
  // Runs jobs until both queues are empty, including those that jobs add on the way. Waiting
  // background work goes before main-thread work, so the order is the same on each run.
  void runAll() {
    while (!background_.empty() || !main_.empty()) {
      auto& queue = background_.empty() ? main_ : background_;
      // The job is taken out of the queue before it runs, because it may add to the same queue
      // while running.
      auto job = std::move(queue.front());
      queue.pop_front();
      job();
    }
  }

 private:
  std::deque<Job> background_;
  std::deque<Job> main_;
};

TEST_F(AIModelRegistryTest, StoreRunsOneRefreshAtATimeAndPublishesEachResult) {
  CatalogueServer catalogue;
  catalogue.serve(200, standardDocument("v1"), "\"e1\"");
  ScriptedHttpServer ollama(answering(ollamaTags));
  auto runtime = std::make_shared<SteppedRuntime>();
  // The second model server is offline, so the three models expected below come from the first one
  // alone.
  const auto store =
      VornAIModelCatalogStore::make(registry(catalogue.url()), runtime, {ollama.url(), offline.url("/v1")});
  // Before anything runs: the shipped document under the default address.
  EXPECT_EQ(store->document().catalogVersion, "shipped-1");
  // Until the first refresh the record shows the default address, not the one this registry was
  // given, and no version, although the shipped document is already visible.
  EXPECT_EQ(store->meta(), (VornAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt,
                                                std::string(VornAIModelRegistry::defaultCatalogURL), std::nullopt,
                                                VornAICatalogOrigin::bundled}));
  int changes = 0;
  store->addObserver([&] { ++changes; });

  int finished = 0;
  store->refresh(false, true, [&] { ++finished; });
  EXPECT_TRUE(store->isSyncing());
  // The first refresh is only queued at this point, yet it already counts as running. The second
  // call therefore adds no work and calls its completion straight away, which gives one finished
  // call and one waiting job; the first completion follows in runAll().
  store->refresh(true, true, [&] { ++finished; });  // returns at once
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(runtime->pendingBackground(), 1u);
  runtime->runAll();
  EXPECT_EQ(finished, 2);
  EXPECT_FALSE(store->isSyncing());
  EXPECT_EQ(catalogue.server().requestCount(), 1u);
  EXPECT_EQ(store->document().catalogVersion, "v1");
  EXPECT_EQ(store->meta().origin, VornAICatalogOrigin::remote);
  EXPECT_EQ(store->discoveredLocalModels().size(), 3u);
  // A lower bound, so further notifications do not break the test.
  EXPECT_GE(changes, 4);

  // Without discovery the list found before stays.
  store->refresh(false, false);
  runtime->runAll();
  EXPECT_EQ(store->discoveredLocalModels().size(), 3u);
  EXPECT_EQ(ollama.requestCount(), 1u);
}

}  // namespace
}  // namespace vorn
