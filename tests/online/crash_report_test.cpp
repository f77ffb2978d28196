// The backend half of the crash report, against the real server.
#include "online/crash_report.h"
#include "online/test_backend.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Tests find their report on the shared server by its message, so each message is made with
// uniqueName; a repeated one would break the check for a single result.
class CrashReportTest : public test::OnlineTest {
 protected:
  // The report whose message is `message`, as the server stored it (after every step ended).
  nlohmann::json stored(const std::string& message) {
    // Reports are sent asynchronously, so a query made before the queue has drained could miss the
    // report or its screenshot link.
    drain();
    auto [status, found] =
        admin("GET", "classes/Exceptions?" + queryText({{"where", {{"message", message}}}}));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(found["results"].size(), 1u) << found.dump();
    return found["results"].empty() ? nlohmann::json() : found["results"][0];
  }

  test::TempDir dir{"crash"};
  // The values come back under other names on the server: platformVersion as os_version and
  // appVersion as version.
  DeviceInfo device{.model = "iPhone",
                    .platformName = "iPhone OS",
                    .platformVersion = "8.1",
                    .appVersion = "1.1.0",
                    .deviceId = "device-1",
                    .architecture = "arm64"};
};

TEST_F(CrashReportTest, BeforeAnyLoginTheReportSaysNotLoggedInAndLinksItsScreenshot) {
  const std::string jpeg = "\xFF\xD8\xFF\xE0 the screen";
  test::writeText(dir.path() / "error.jpg", jpeg);
  OfflineAccount account;
  CrashReport crashes({.parse = parse, .device = device, .account = account});
  const auto message = test::uniqueName("attempt to index a nil value");
  crashes.reportException(message, dir.path() / "error.jpg");
  const auto report = stored(message);
  EXPECT_EQ(report["account_id"], "Not Logged In");
  EXPECT_EQ(report["device"], "iPhone");
  EXPECT_EQ(report["os_version"], "8.1");
  EXPECT_EQ(report["version"], "1.1.0");
  EXPECT_EQ(report["device_id"], "device-1");
  EXPECT_EQ(report["architecture"], "arm64");
  ASSERT_TRUE(report["screenshot"].is_string());
  // The stored name merely ends with the uploaded one, because the server puts a part of its own
  // in front.
  EXPECT_TRUE(report["screenshot"].get<std::string>().ends_with("_error.jpg"));
  std::optional<HttpReply> picture;
  // The link is fetched and its body compared byte for byte, which shows that the upload arrived
  // whole and that the report points to it.
  net.request({.url = report["screenshot"]}, [&](const HttpReply& r) { picture = r; });
  ASSERT_TRUE(test::pumpUntil(net, [&] { return picture.has_value(); }));
  EXPECT_EQ(picture->body, jpeg);
}

TEST_F(CrashReportTest, TheReplayOfTheAttemptGoesWithTheReport) {
  OfflineAccount account;
  const std::string replay = R"({"harvoraReplay": 1, "level": 7})";
  CrashReport crashes(
      {.parse = parse, .device = device, .account = account, .replay = [&] { return replay; }});
  const auto message = test::uniqueName("a crow in the wiring");
  crashes.reportException(message, {});
  EXPECT_EQ(stored(message)["replay"], replay);

  // Before any attempt there is none, and an outsized one is left out.
  for (const std::string& none : {std::string(), std::string(CrashReport::kMaxReplayLength + 1, 'x')}) {
    // One character over the limit is the smallest outsized replay. In both cases the field must
    // be absent from the report, not present and empty, and the report itself must still arrive.
    CrashReport without(
        {.parse = parse, .device = device, .account = account, .replay = [&] { return none; }});
    const auto other = test::uniqueName("no attempt yet");
    without.reportException(other, {});
    EXPECT_FALSE(stored(other).contains("replay"));
  }
}

TEST_F(CrashReportTest, ALoggedInPlayersReportNamesTheAccountAndAMissingScreenshotEndsItQuietly) {
  RecordingAccount account;
  account.loggedInTemp = true;
  account.user = "user-42";
  CrashReport crashes({.parse = parse, .device = device, .account = account});
  // The unique part comes before the long tail, so it survives when the message is cut to its
  // maximum length.
  const auto message = test::uniqueName("bad \xFF byte and a long tail") + std::string(10000, 'x');
  crashes.reportException(message, dir.path() / "missing.jpg");
  const auto prefix = message.substr(0, CrashReport::kMaxMessageLength);
  // The server holds the cut and repaired message, so the lookup takes the text from fields; the
  // original would match nothing.
  auto report = stored(crashes.fields(message)["message"].get<std::string>());
  EXPECT_EQ(report["account_id"], "user-42");
  EXPECT_FALSE(report.contains("screenshot"));
  // The single bad byte is replaced by U+FFFD, which takes 3 bytes in UTF-8, so the text grows by
  // 2. The cut comes before the repair, so the stored text may exceed the maximum by that much.
  EXPECT_EQ(report["message"].get<std::string>().size(), prefix.size() + 2) << "the bad byte became U+FFFD";
}

TEST_F(CrashReportTest, WithoutTheBackendNoReportIsMadeAndNothingFails) {
  ParseClient down(net);
  // Plain http passes init here because the address is loopback; the failure comes later, when the
  // request is sent.
  ASSERT_TRUE(down.init({.baseUrl = "http://127.0.0.1:9/1/", .appId = "x", .apiKey = "y"}));
  OfflineAccount account;
  CrashReport crashes({.parse = down, .device = device, .account = account});
  const auto message = test::uniqueName("offline crash");
  crashes.reportException(message, dir.path() / "error.jpg");
  // An emptied queue shows that the failed report was given up and not left waiting.
  EXPECT_TRUE(test::pumpUntil(net, [&] { return down.requestQueue().empty(); }));
  // This query goes to the running test server through admin, not through the client that is down,
  // and confirms that nothing arrived.
  auto [status, found] = admin("GET", "classes/Exceptions?" + queryText({{"where", {{"message", message}}}}));
  EXPECT_TRUE(found["results"].empty());
}

}  // namespace
}  // namespace hv
