// The backend client against the real Parse Server that scripts/test.sh starts.
#include <fstream>
#include <thread>

#include "online/loopback_http.h"
#include "online/test_backend.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

using test::OnlineTest;

// Gathers the JSON values of a file that holds one per line. A line for which readJson gives no
// value is skipped instead of failing the test, and a file that cannot be opened gives an empty
// vector, since the first getline already fails.
std::vector<nlohmann::json> readJsonLines(const std::string& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (auto v = readJson(line).value) lines.push_back(*v);
  }
  return lines;
}

class ParseClientTest : public OnlineTest {};

TEST_F(ParseClientTest, AQueryWithoutParametersAsksForClassesVersionAndGetsResults) {
  std::optional<BackendReply> reply;
  parse.getObjects("Version", {}, [&](const BackendReply& r) { reply = r; });
  // The queue is read before net is pumped, while the request still waits in it. Once the reply
  // has come the queue is empty, as the last check shows, and front() would have nothing to refer
  // to.
  ASSERT_EQ(parse.requestQueue().size(), 1u);
  // An empty parameter list still leaves the question mark at the end of the path.
  EXPECT_EQ(parse.requestQueue().front().path, "classes/Version?");
  EXPECT_EQ(parse.requestQueue().front().requestType, "classes");
  ASSERT_TRUE(test::pumpUntil(net, [&] { return reply.has_value(); }));
  // The text after << is evaluated only when the check fails, so error is dereferenced only for a
  // failed reply. The same pattern is used throughout these tests.
  ASSERT_FALSE(reply->failed()) << *reply->error;
  EXPECT_EQ(reply->requestType, "classes");
  ASSERT_TRUE(reply->results.has_value());
  EXPECT_TRUE(reply->results->is_array());
  EXPECT_TRUE(parse.requestQueue().empty());
}

TEST_F(ParseClientTest, ASignUpCapturesTheSessionTokenAndALaterLogInReplacesIt) {
  EXPECT_FALSE(parse.sessionToken());
  const std::string user = test::uniqueName("first"), password = "pw one";
  // waitFor passes the lambda a callback to send with and gives back the reply that arrived there,
  // so the lines after it can rely on the request being finished.
  auto created = waitFor([&](auto cb) {
    return parse.createUser({{"username", user}, {"password", password}}, cb);
  });
  ASSERT_FALSE(created.failed()) << *created.error;
  EXPECT_EQ(created.requestType, "users");
  ASSERT_TRUE(parse.sessionToken());
  EXPECT_EQ(*parse.sessionToken(), created.response->at("sessionToken").get<std::string>());

  ParseClient other(net);
  ASSERT_TRUE(other.init(settings()));
  signUp(other);
  // A copy, taken before the log-in replaces the token, so that the last check has the old value
  // to compare with.
  const auto first = *parse.sessionToken();
  auto login = waitFor([&](auto cb) {
    return parse.loginUser({{"username", user}, {"password", password}}, cb);
  });
  ASSERT_FALSE(login.failed()) << *login.error;
  EXPECT_EQ(login.requestType, "login");
  // The log-in reaches the same user but opens a new session: objectId stays the same while the
  // token differs.
  EXPECT_EQ(login.response->at("objectId"), created.response->at("objectId"));
  EXPECT_NE(*parse.sessionToken(), first);
}

// Values with blanks, quotes and the characters that break a query or an address.
TEST_F(ParseClientTest, EveryQueryValueAndTheLogInArriveAsWritten) {
  // Put into a query unescaped, & would end the value, # would cut off the rest of the address, %
  // would start an escape and + could be read as a blank. "1+1=2 & 3", for example, would arrive
  // shortened at its &.
  for (const std::string odd : {"a b", "say \"hi\"", "1+1=2 & 3", "100% #1", "tab\there", "slash/and?q"}) {
    SCOPED_TRACE(odd);
    // The odd text goes into the user name and the password too, so the log-in has to carry it as
    // well. An unescaped & in " pw&x=1" would end the password early and begin a parameter x.
    const std::string user = test::uniqueName(odd), password = odd + " pw&x=1";
    ParseClient client(net);
    ASSERT_TRUE(client.init(settings()));
    auto created = waitFor([&](auto cb) {
      return client.createUser({{"username", user}, {"password", password}, {"name", odd}}, cb);
    });
    ASSERT_FALSE(created.failed()) << *created.error;
    const auto id = created.response->at("objectId").get<std::string>();

    auto login = waitFor([&](auto cb) {
      // The log-in goes through parse and not through the client that signed up, so it depends on
      // the name and password alone and not on a session client already holds.
      return parse.loginUser({{"username", user}, {"password", password}}, cb);
    });
    ASSERT_FALSE(login.failed()) << *login.error;
    EXPECT_EQ(login.response->at("objectId"), id);

    auto found = waitFor([&](auto cb) {
      // The name is the same in each run, so objectId narrows the match to this round's user. The
      // limit of 5 leaves room for surplus matches, which makes the check for exactly one result
      // meaningful.
      return parse.getUsers({{"where", {{"name", odd}, {"objectId", id}}}, {"limit", 5}}, cb);
    });
    ASSERT_FALSE(found.failed()) << *found.error;
    ASSERT_EQ(found.results->size(), 1u);
    EXPECT_EQ(found.results->at(0).at("name"), odd);
  }
}

TEST_F(ParseClientTest, TheThreeKindsOfWhereTheGameSends) {
  const std::string tag = test::uniqueName("fb");
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    // A client of its own for each user keeps the sessions apart and leaves parse without one for
    // the queries below.
    ParseClient client(net);
    ASSERT_TRUE(client.init(settings()));
    ids.push_back(signUp(client, {{"name", tag}}));
  }
  // The users share the name tag but get tag0, tag1 and tag2 as facebookID, in the order of ids.
  // That is why a search for tag1 must give ids[1].
  for (std::size_t i = 0; i < ids.size(); ++i)
    admin("PUT", "users/" + ids[i], {{"facebookID", tag + std::to_string(i)}});
  auto one = waitFor([&](auto cb) { return parse.getUsers({{"where", {{"facebookID", tag + "1"}}}}, cb); });
  ASSERT_EQ(one.results->size(), 1u);
  EXPECT_EQ(one.results->at(0).at("objectId"), ids[1]);
  // Both fields have to match. The name alone would find all three users; together with tag2 only
  // the last one is left.
  auto both = waitFor([&](auto cb) {
    return parse.getUsers({{"where", {{"facebookID", tag + "2"}, {"name", tag}}}}, cb);
  });
  ASSERT_EQ(both.results->size(), 1u);
  // $in matches a field equal to one of the listed values. Two of the three exist and "none"
  // belongs to nobody, so two users come back and the unknown value is no error.
  auto some = waitFor([&](auto cb) {
    return parse.getUsers({{"where", {{"facebookID", {{"$in", {tag + "0", tag + "2", "none"}}}}}}}, cb);
  });
  EXPECT_EQ(some.results->size(), 2u);
}

TEST_F(ParseClientTest, AnErrorStatusGivesAnErrorReplyWithTheBackendsCodeAndText) {
  struct Case {
    const char* what;
    std::function<RequestId(ParseClient&, ParseClient::Callback)> send;
    long code;
    // Left empty where the exact wording is not pinned down; the loop then only asks for a text
    // that is not empty.
    std::string error;
  };
  const std::vector<Case> cases = {
      {"unknown device user",
       [](ParseClient& p, auto cb) {
         // This case and the next share code 101, so only the error text tells a refused log-in
         // from a missing object.
         return p.loginUser({{"username", test::uniqueName("none")}, {"password", "x"}}, cb);
       },
       101, "invalid login parameters"},
      {"missing object",
       [](ParseClient& p, auto cb) {
         return p.updateObject("Exceptions", "nosuchid00", {{"screenshot", "x"}}, cb);
       },
       101, "Object not found."},
      {"a class no one may create",
       [](ParseClient& p, auto cb) {
         return p.createObject("MadeUp", {{"a", 1}}, cb);
       },
       119, ""},
      {"a where that is not JSON",
       [](ParseClient& p, auto cb) {
         // where is a plain string here and not a JSON object, so the parameters can be built
         // although the text inside them does not parse.
         return p.getObjects("Version", {{"where", "{nope"}}, cb);
       },
       107, ""},
      {"unknown cloud function",
       [](ParseClient& p, auto cb) { return p.callFunction("nope", nlohmann::json::object(), cb); }, 141, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto reply = waitFor([&](auto cb) { return c.send(parse, cb); });
    // A failed reply carries "ERROR" in place of the request's own type, and both response and
    // results stay unset. Callbacks therefore have to look at failed() before they dereference
    // either.
    EXPECT_EQ(reply.requestType, "ERROR");
    EXPECT_FALSE(reply.response);
    EXPECT_FALSE(reply.results);
    EXPECT_EQ(reply.code, c.code);
    ASSERT_TRUE(reply.error);
    if (!c.error.empty()) {
      EXPECT_EQ(*reply.error, c.error);
    }
    EXPECT_FALSE(reply.error->empty());
  }
}

TEST_F(ParseClientTest, AWrongRestKeyIsAFailureEvenWithoutACodeInTheBody) {
  ParseClient wrong(net);
  // Address and application id are the right ones, so the key is the only reason left for the
  // refusal.
  ASSERT_TRUE(wrong.init({.baseUrl = backend->baseUrl(), .appId = backend->appId(), .apiKey = "wrong"}));
  auto reply = waitFor([&](auto cb) { return wrong.getObjects("Version", {}, cb); });
  EXPECT_EQ(reply.requestType, "ERROR");
  // With no code in the body the HTTP status takes its place: 403 here, where the cases above give
  // Parse codes such as 101.
  EXPECT_EQ(reply.code, 403);
  // error is an optional; an unset one compares unequal to the text, so this also checks that it
  // is there.
  EXPECT_EQ(reply.error, "unauthorized");
}

TEST_F(ParseClientTest, UpdatesAndDeletesOfTheUserNeedASessionAndAreRefusedBeforeSending) {
  // The first round updates and the second deletes. parse has not signed up or logged in here, so
  // both meet the missing session.
  for (bool remove : {false, true}) {
    std::optional<BackendReply> reply;
    auto cb = [&](const BackendReply& r) { reply = r; };
    remove ? parse.deleteUser("someone", cb) : parse.updateUser("someone", {{"currency", 1}}, cb);
    // The refusal comes through the callback like a server's reply, so net is pumped until it has
    // arrived.
    ASSERT_TRUE(test::pumpUntil(net, [&] { return reply.has_value(); }));
    EXPECT_EQ(reply->error, "User must be logged in first, sessionToken cannot be nil.");
  }
  auto upload = waitFor([&](auto cb) { return parse.uploadFile({.filename = ""}, cb); });
  EXPECT_EQ(upload.error, "A filename is required in the meta table");
}

TEST_F(ParseClientTest, RepliesOfRequestsWithoutACallbackAreDroppedOrGoToTheDispatcher) {
  // The marker travels in the dimensions of each event and later picks this test's events out of a
  // log that may hold others.
  const std::string marker = test::uniqueName("dropped");
  parse.appOpened();
  parse.logEvent("Login Popup", {{"Button", "No Thanks"}, {"marker", marker}});
  parse.logEvent("LoginPopup", {{"Button", "Connect"}, {"marker", marker}});
  // These requests have to finish while no dispatcher is set. Otherwise their replies would reach
  // it as well, and the count of one below would be wrong.
  drain();
  std::vector<BackendReply> dispatched;
  parse.dispatcher = [&](const BackendReply& r) { dispatched.push_back(r); };
  parse.logEvent("Levels", {{"level", 3}, {"score", 2000}, {"completed", true}, {"marker", marker}});
  drain();
  ASSERT_EQ(dispatched.size(), 1u);
  EXPECT_EQ(dispatched[0].name, "parseRequest");
  EXPECT_EQ(dispatched[0].requestType, "events");
  EXPECT_FALSE(dispatched[0].failed());

  // The server heard each event by the name it was sent with, blank included.
  std::vector<std::string> names;
  for (auto line : readJsonLines(backend->eventsLog())) {  // a copy: a missing member reads as null
    const auto dims = line["body"]["dimensions"];
    // is_object() has to come first, because value() throws on a null. Events without dimensions
    // or with another marker are passed over.
    if (dims.is_object() && dims.value("marker", "") == marker) names.push_back(line["event"]);
  }
  // The vectors compare in order, so the events must also be logged in the order they were sent.
  // The one from appOpened is not listed, as it was given no marker.
  EXPECT_EQ(names, (std::vector<std::string>{"Login Popup", "LoginPopup", "Levels"}));
}

TEST_F(ParseClientTest, UploadsGoUnderTheFileNameWithoutFoldersAndTheTypeOfItsExtension) {
  test::TempDir dir("upload");
  std::filesystem::create_directories(dir.path() / "dir" / "sub");
  // The length is given because the text holds a zero byte, at which a plain literal would end: 4
  // bytes, then 12 for " jpeg bytes ", then 2 make 18.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0 jpeg bytes \x00\x01", 18);
  const std::string png = "\x89PNG\r\n\x1a\n png bytes";
  test::writeText(dir.path() / "error.jpg", jpeg);
  test::writeText(dir.path() / "dir" / "sub" / "shot.png", png);
  ParseClient client(net, dir.path());  // error.jpg is found in the temporary directory
  ASSERT_TRUE(client.init(settings()));
  struct Case {
    UploadMeta meta;
    // name starts with an underscore because the server puts a prefix of its own before the file
    // name. The stored name is compared by its ending, and the path in the request by the part
    // after the underscore.
    std::string name, type, bytes;
  };
  for (const auto& c :
       {Case{{.filename = "error.jpg"}, "_error.jpg", "image/jpeg", jpeg},
        Case{{.filename = "dir/sub/shot.png", .baseDir = dir.path()}, "_shot.png", "image/png", png}}) {
    SCOPED_TRACE(c.meta.filename);
    std::optional<BackendReply> reply;
    // Sent without waitFor, so that the path can be read from the queue before net is pumped. For
    // "dir/sub/shot.png" it is "files/shot.png".
    client.uploadFile(c.meta, [&](const BackendReply& r) { reply = r; });
    EXPECT_EQ(client.requestQueue().back().path, "files/" + c.name.substr(1));
    ASSERT_TRUE(test::pumpUntil(net, [&] { return reply.has_value(); }));
    ASSERT_FALSE(reply->failed()) << *reply->error;
    EXPECT_EQ(reply->requestType, "files");
    EXPECT_TRUE(reply->response->at("name").get<std::string>().ends_with(c.name));
    std::optional<HttpReply> download;
    // Fetches the file from the address the server gave, to compare the stored bytes with those
    // written to disk.
    net.request({.url = reply->response->at("url")}, [&](const HttpReply& r) { download = r; });
    ASSERT_TRUE(test::pumpUntil(net, [&] { return download.has_value(); }));
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, c.bytes);
    // Only the start is compared, so parameters after the type do no harm. A missing header
    // becomes an empty text and fails the check.
    EXPECT_EQ(download->header("Content-Type").value_or("").substr(0, c.type.size()), c.type);
  }
}

TEST_F(ParseClientTest, APushReachesTheUsersAndroidDevicesThroughThePushServiceAndTheRestThroughTheBackend) {
  test::RecordingHttpServer pushService;
  auto withPush = settings();
  withPush.pushServiceUrl = pushService.url("/api/v1/notifications");
  withPush.pushServiceAppId = "5eb5a37e-b458-11e3-ac11-000c2940e62c";
  withPush.pushServiceCredential = "cHNnfW9dRIZ9aRCoAKZzXFCqanSiVUdoFm9qTXBqm8BhVT5lxPa=";

  // Three clients on one net, each with a session of its own, so sender and receivers are
  // different users.
  ParseClient sender(net), friendA(net), friendB(net);
  for (auto* c : {&sender, &friendA, &friendB}) ASSERT_TRUE(c->init(withPush));
  signUp(sender);
  const std::string a = signUp(friendA), b = signUp(friendB);
  // Friend B has two enabled Android devices and one switched off; friend A has none.
  for (auto [player, enabled] : {std::pair{"player-1", true}, {"player-2", true}, {"player-off", false}}) {
    auto made = waitFor([&](auto cb) {
      return friendB.createObject("AndroidInstallation",
                                  {{"userID", b}, {"playerID", player}, {"isEnabled", enabled}}, cb);
    });
    ASSERT_FALSE(made.failed()) << *made.error;
  }
  auto installed = waitFor([&](auto cb) {
    return friendA.createInstallation({{"deviceToken", test::uniqueName("token")},
                                       {"deviceType", "ios"},
                                       {"userID", a},
                                       {"channels", {"enabled"}}},
                                      cb);
  });
  ASSERT_FALSE(installed.failed()) << *installed.error;

  auto toA = waitFor([&](auto cb) {
    return sender.sendPush({{"where", {{"userID", a}}}, {"data", {{"alert", "hi A"}}}}, cb);
  });
  EXPECT_FALSE(toA.failed()) << *toA.error;
  EXPECT_EQ(toA.requestType, "installations");
  // The first push is finished completely before the second starts, so a request it wrongly made
  // to the push service would be counted below.
  EXPECT_TRUE(test::pumpUntil(net, [&] { return sender.requestQueue().empty(); }));
  auto toB = waitFor([&](auto cb) {
    return sender.sendPush({{"where", {{"userID", b}}}, {"data", {{"alert", "hi B"}}}}, cb);
  });
  EXPECT_FALSE(toB.failed()) << *toB.error;
  ASSERT_TRUE(test::pumpUntil(net, [&] { return !pushService.requests().empty(); }));
  net.poll();
  // The wait above ends with the first recorded request. The pause gives a surplus one time to
  // arrive before the count is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const auto sent = pushService.requests();
  ASSERT_EQ(sent.size(), 1u) << "only friend B has Android devices";
  EXPECT_TRUE(sent[0].head.starts_with("POST /api/v1/notifications "));
  EXPECT_TRUE(sent[0].hasHeader("Authorization: Basic " + withPush.pushServiceCredential));
  EXPECT_TRUE(sent[0].hasHeader("Accept-Language: en-US"));
  const auto body = readJson(sent[0].body).value.value_or(nullptr);
  // Two bare strings in braces make a JSON array, so the order counts too; player-off must be
  // missing because it is not enabled. The nested braces of the next check make an object instead.
  EXPECT_EQ(body["include_player_ids"], (nlohmann::json{"player-1", "player-2"}));
  EXPECT_EQ(body["contents"], (nlohmann::json{{"en", "hi B"}}));
  EXPECT_EQ(body["app_id"], withPush.pushServiceAppId);
  EXPECT_EQ(body["isAndroid"], true);
  EXPECT_EQ(body["isIos"], false);
  EXPECT_EQ(body["filename"], "icon.png");
  EXPECT_EQ(body["included_segments"], (nlohmann::json{"ALL"}));

  // The backend delivered the push to friend A's iOS device.
  bool delivered = false;
  // The line must name friend A's id, so pushes to other users do not count. The single token is
  // that of the one installation made above.
  for (auto line : readJsonLines(backend->pushLog()))
    delivered |=
        line["where"]["userID"] == a && line["data"]["alert"] == "hi A" && line["deviceTokens"].size() == 1;
  EXPECT_TRUE(delivered);
}

TEST_F(ParseClientTest, LinkingPointsAnObjectAtAUser) {
  // Signs parse itself up, so the following requests run in the session of the user the object
  // will point at.
  const std::string me = signUp(parse);
  auto made = waitFor([&](auto cb) {
    return parse.createObject(
        "Transactions", {{"productId", "x.pack1"}, {"deviceId", "d"}, {"device", "1"}, {"verified", true}},
        cb);
  });
  ASSERT_FALSE(made.failed()) << *made.error;
  const auto id = made.response->at("objectId").get<std::string>();
  auto linked =
      waitFor([&](auto cb) { return parse.linkObject("Transactions", id, "user", "_User", me, cb); });
  ASSERT_FALSE(linked.failed()) << *linked.error;
  // Read as admin, because a client's query on Transactions is refused, as security_test.cpp
  // checks.
  auto [status, stored] = admin("GET", "classes/Transactions/" + id);
  EXPECT_EQ(status, 200);
  // A reference is stored as a Pointer object with the class and id of its target, not as the bare
  // id.
  EXPECT_EQ(stored["user"],
            (nlohmann::json{{"__type", "Pointer"}, {"className", "_User"}, {"objectId", me}}));
}

}  // namespace
}  // namespace hv
