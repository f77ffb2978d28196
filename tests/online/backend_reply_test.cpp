// What the client makes of replies and addresses, without a server.
#include <gtest/gtest.h>

#include "online/parse_client.h"

namespace hv {
namespace {

// Each row runs one status and body through readBackendReply. A reply counts as failed exactly
// when it carries no response.
TEST(BackendReply, IsBuiltByStatus) {
  struct Case {
    long status;
    std::string body;
    std::string tag;
    std::optional<long> code;
    std::optional<std::string> error;
    bool hasResponse;
  };
  // The code in the body wins over the HTTP status, so the 404 row gives 101, while the 403 row
  // has no code in its body and falls back to 403. The error text comes from "error", then
  // "message", then a sentence with the status. Under status 200, a body that is cut short, nested
  // too deep or not a JSON object still fails, with 200 as its code. Status 0 becomes code -1 and
  // keeps the caller's tag.
  const std::vector<Case> cases = {
      {0, "", "classes", -1, "The request timed out.", false},
      {201, R"({"objectId":"a","sessionToken":"t"})", "users", std::nullopt, std::nullopt, true},
      {302, R"({})", "classes", std::nullopt, std::nullopt, true},
      {404, R"({"code":101,"error":"invalid login parameters"})", "ERROR", 101, "invalid login parameters",
       false},
      {403, R"({"error":"unauthorized"})", "ERROR", 403, "unauthorized", false},
      {500, R"({"code":1,"message":"Internal server error."})", "ERROR", 1, "Internal server error.", false},
      {502, "<html>bad gateway</html>", "ERROR", 502, "The backend answered with status 502.", false},
      {200, "<html>not json</html>", "ERROR", 200, std::nullopt, false},
      {200, R"({"objectId":"a", "cut)", "ERROR", 200, std::nullopt, false},
      {200, "[1,2]", "ERROR", 200, std::nullopt, false},
      {200, std::string(100, '[') + std::string(100, ']'), "ERROR", 200, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto reply = readBackendReply(c.status, c.body, c.status == 201 ? "users" : "classes");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->requestType, c.tag);
    EXPECT_EQ(reply->code, c.code);
    // Rows without an error text leave it unchecked, which covers the successes and the unusable
    // bodies under status 200.
    if (c.error) {
      EXPECT_EQ(reply->error, c.error);
    }
    EXPECT_EQ(reply->failed(), !c.hasResponse);
    EXPECT_EQ(reply->response.has_value(), c.hasResponse);
  }
  EXPECT_FALSE(readBackendReply(100, "", "classes")) << "an interim answer is not delivered";
  const auto query = readBackendReply(200, R"({"results":[{"objectId":"a"}]})", "classes");
  ASSERT_TRUE(query->results);
  EXPECT_EQ(query->results->size(), 1u);
  // A single object is a valid response but has no results list, so callers must test results
  // before using it.
  EXPECT_FALSE(readBackendReply(200, R"({"objectId":"a"})", "classes")->results);
}

TEST(BackendReply, AReplyTooLargeIsRefused) {
  // The text is valid JSON and 8 bytes over the limit, 6 before the filler and 2 after it, so size
  // is the one reason to refuse it.
  const std::string huge = "{\"a\":\"" + std::string(kMaxReplyBytes, 'x') + "\"}";
  const auto reply = readBackendReply(200, huge, "classes");
  EXPECT_TRUE(reply->failed());
}

TEST(BackendAddress, HttpsAnywhereAndPlainHttpOnlyOnLoopback) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://api.example.com/1/", true},
      {"HTTPS://api.example.com/1/", true},
      {"http://127.0.0.1:1337/1/", true},
      {"http://127.1.2.3/1/", true},
      {"http://localhost:8080/1/", true},
      {"http://[::1]:1337/1/", true},
      {"http://api.example.com/1/", false},
      {"http://10.0.0.1/1/", false},
      {"http://127.0.0.1.example.com/1/", false},
      {"http://localhost.example.com/", false},
      {"http://127.0.0.1@example.com/1/", false},
      {"http://128.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"", false},
      {"https://", false},
      {"http://127.0.0.256/", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(isAllowedBackendUrl(url), allowed) << url;
}

TEST(BackendAddress, AClientWithARefusedAddressSendsNothingAndFailsEveryRequest) {
  Net net;
  ParseClient parse(net);
  EXPECT_FALSE(parse.init({.baseUrl = "http://api.example.com/1/", .appId = "id", .apiKey = "key"}));
  std::optional<BackendReply> reply;
  parse.getObjects("Version", {}, [&](const BackendReply& r) { reply = r; });
  // The refusal reaches the callback by way of the poll, with the same code -1 as a timeout, so
  // callers need no separate path for a client that failed to start.
  net.poll();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->code, -1);
  EXPECT_TRUE(reply->failed());
}

TEST(BackendQuery, EveryValueIsPercentEncodedAndTheWhereIsItsJsonText) {
  EXPECT_EQ(queryText(nlohmann::json::object()), "");
  EXPECT_EQ(queryText({{"limit", 10}}), "limit=10");
  // A space becomes %20 rather than "+", and a real "+" becomes %2B, so the two cannot be
  // confused.
  EXPECT_EQ(queryText({{"username", "a b+c&d"}}), "username=a%20b%2Bc%26d");
  EXPECT_EQ(queryText({{"where", {{"to", "x y"}}}}), "where=%7B%22to%22%3A%22x%20y%22%7D");
  // The slash is encoded as well, so a value stays one path segment and cannot lead to another
  // resource.
  EXPECT_EQ(pathPart("../users/x"), "..%2Fusers%2Fx");
  EXPECT_EQ(pathPart("Login Popup"), "Login%20Popup");
}

TEST(BackendUpload, TheContentTypeFollowsTheExtension) {
  // The extension is matched without regard to case. An unlisted or absent extension gives an
  // empty type instead of a general one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"error.jpg", "image/jpeg"}, {"A.JPEG", "image/jpeg"}, {"shot.png", "image/png"},
      {"notes.txt", "text/plain"}, {"page.html", ""},        {"noext", ""}};
  for (const auto& [name, type] : cases) EXPECT_EQ(uploadContentType(name), type) << name;
}

TEST(BackendDates, SecondsBecomeUtcIsoText) {
  EXPECT_EQ(ParseClient::timestampToISODate(0), "1970-01-01T00:00:00Z");
  // The first number is midnight UTC on 25 December 2014, and 3723 seconds are 1 hour, 2 minutes
  // and 3 seconds.
  EXPECT_EQ(ParseClient::timestampToISODate(1419465600 + 3723), "2014-12-25T01:02:03Z");
  // Without an argument just the length is checked: 10 characters of date, the T, 8 of time and
  // the Z make 20.
  EXPECT_EQ(ParseClient::timestampToISODate().size(), 20u);
}

}  // namespace
}  // namespace hv
