/*
 * Sends real HTTP requests through Net to a small server on the loopback address and checks what
 * comes back. A request hands over a callback, and the reply reaches it when the test calls
 * poll(), so the tests poll in a loop, most of them through the fixture's fetch() and pollUntil().
 * The server records what it received, which lets a test check the sent side as well as the reply.
 * The later tests cover cancelling, callbacks that start or cancel other requests, destruction
 * with requests pending, and when libcurl gets loaded.
 */
#include "platform/net.h"

#include "platform/curl_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform_services/http_test_server.h"
#include "platform_services/wav_file.h"

namespace hv {
namespace {

using test::HttpTestServer;

// GoogleTest builds a new fixture for each test, so the server's request list starts empty and the
// counts in the tests are exact. Members are destroyed in reverse order: net_ goes first, while
// the server and the directory it may still be using exist.
class NetTest : public ::testing::Test {
 protected:
  NetTest() : dir_("net_test") {}

  // Polls as a frame loop would until the condition holds; gives up after 10 s of wall time so a
  // broken transfer fails the test instead of hanging it.
  template <typename Condition>
  bool pollUntil(Condition done) {
    // The condition is tested before the clock and before the first poll, so one that already
    // holds returns true without polling. A steady clock is not moved by changes to the system
    // time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      net_.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Sends one request and waits for its reply.
  HttpReply fetch(HttpRequest request) {
    std::optional<HttpReply> reply;
    // Counts deliveries, because the optional alone could not tell one callback from two.
    int calls = 0;
    net_.request(std::move(request), [&](const HttpReply& r) {
      reply = r;
      ++calls;
    });
    EXPECT_TRUE(pollUntil([&] { return reply.has_value(); }));
    // One more poll after the reply arrived, so that a second delivery of the same reply would
    // raise calls to 2 and fail the check below.
    net_.poll();
    EXPECT_EQ(calls, 1);
    // After a timeout there is no reply; an empty one is returned so the calling test goes on to
    // its own checks instead of reading an empty optional.
    return reply.value_or(HttpReply{});
  }

  static std::string readFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, which fails any comparison with real content.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test::TempDir dir_;
  HttpTestServer server_;
  Net net_;
};

TEST_F(NetTest, GetDeliversStatusHeadersAndBody) {
  const HttpReply reply = fetch({.url = server_.url("/hello")});
  EXPECT_TRUE(reply.ok()) << reply.error;
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "hello");
  // Header lookup ignores case: this asks for "x-reply", the redirect test asks for "X-Reply", and
  // both must give the same value.
  EXPECT_EQ(reply.header("x-reply"), "yes");
  EXPECT_EQ(reply.header("Content-Length"), "5");
  EXPECT_FALSE(reply.header("X-Absent"));
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].method, "GET");
}

TEST_F(NetTest, PostSendsBodyAndHeaders) {
  const HttpReply reply = fetch({.method = "POST",
                                 .url = server_.url("/echo"),
                                 .headers = {{"X-Test", "key-123"}, {"Content-Type", "application/json"}},
                                 .body = R"({"score":4200})"});
  ASSERT_TRUE(reply.ok()) << reply.error;
  // The /echo page answers with the method, the X-Test header, the Content-Type header and the
  // body, each starting a new line.
  EXPECT_EQ(reply.body, "POST\nkey-123\napplication/json\n{\"score\":4200}");
  ASSERT_EQ(server_.requests().size(), 1u);
  // libcurl can add an Expect header to a POST on its own and then hold the body back until the
  // server agrees or a wait runs out. The recorded header names are looked up in lower case.
  EXPECT_FALSE(server_.requests()[0].headers.contains("expect")) << "no wait for 100 Continue";
}

TEST_F(NetTest, OtherMethodsAreSentByName) {
  for (const std::string method : {"PUT", "DELETE", "PATCH"}) {
    const HttpReply reply = fetch({.method = method, .url = server_.url("/echo"), .body = "x"});
    // The first line of the echo is the method as the server saw it, so cutting at the first
    // newline isolates it.
    EXPECT_EQ(reply.body.substr(0, reply.body.find('\n')), method);
  }
  // In HTTP a reply to HEAD carries no body even when its headers give a length, so a client that
  // waited for one would stall here.
  const HttpReply head = fetch({.method = "HEAD", .url = server_.url("/hello")});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
}

// The error text is for requests that got no answer. A 404 leaves it empty and keeps status and
// body, yet ok() is false, so a caller has to look at the status to tell the two kinds of failure
// apart.
TEST_F(NetTest, AnHttpErrorIsAnAnswerNotAFailure) {
  const HttpReply reply = fetch({.url = server_.url("/missing")});
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.error, "");
  EXPECT_EQ(reply.body, "no such page");
  EXPECT_FALSE(reply.ok());
}

TEST_F(NetTest, RedirectsAreFollowed) {
  const HttpReply reply = fetch({.url = server_.url("/redirect")});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "hello");
  EXPECT_EQ(reply.header("X-Reply"), "yes") << "headers are those of the last reply";
}

TEST_F(NetTest, ARefusedConnectionIsAFailureWithAReason) {
  int port = 0;
  {
    test::HttpTestServer closed;  // take a free port, then let it go
    port = std::stoi(closed.url("").substr(std::string("http://127.0.0.1:").size()));
  }
  const HttpReply reply = fetch({.url = "http://127.0.0.1:" + std::to_string(port) + "/hello"});
  EXPECT_EQ(reply.status, 0);
  EXPECT_FALSE(reply.error.empty());
  EXPECT_FALSE(reply.ok());
}

TEST_F(NetTest, ATimeoutIsAFailure) {
  // The limit of 200 ms is far below the 10 s of pollUntil(), so it is the request that gives up
  // and not the test helper.
  const HttpReply reply = fetch({.url = server_.url("/slow"), .timeoutMs = 200});
  EXPECT_EQ(reply.status, 0);
  EXPECT_NE(reply.error.find("timed out"), std::string::npos) << reply.error;
}

TEST_F(NetTest, DownloadsToAFile) {
  const auto file = dir_.path() / "picture.jpg";
  const HttpReply reply = fetch({.url = server_.url("/file"), .downloadTo = file});
  ASSERT_TRUE(reply.ok()) << reply.error;
  // The bytes go to the file in place of the reply's body, and no .part file may remain beside the
  // finished one.
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(readFile(file), HttpTestServer::fileContent());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "picture.jpg.part"));
}

// The text of an error page must not end up in the target. The first request has no file to start
// with and must not create one; the second finds an old picture and must leave its content alone.
TEST_F(NetTest, AFailedDownloadLeavesNoFileAndKeepsAnOldOne) {
  const auto file = dir_.path() / "friend.jpg";
  const HttpReply missing = fetch({.url = server_.url("/missing"), .downloadTo = file});
  EXPECT_EQ(missing.status, 404);
  EXPECT_FALSE(std::filesystem::exists(file));
  { std::ofstream(file) << "old picture"; }
  fetch({.url = server_.url("/missing"), .downloadTo = file});
  EXPECT_EQ(readFile(file), "old picture");
  EXPECT_TRUE(std::filesystem::directory_iterator(dir_.path()) != std::filesystem::directory_iterator());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "friend.jpg.part"));

  // The directory "no" does not exist, so the target cannot be created. The error names the file,
  // and the server's count stays at 2, the two /missing requests above.
  const HttpReply unwritable =
      fetch({.url = server_.url("/file"), .downloadTo = dir_.path() / "no" / "x.jpg"});
  EXPECT_NE(unwritable.error.find("x.jpg"), std::string::npos) << unwritable.error;
  EXPECT_TRUE(server_.requests().size() == 2u) << "nothing is sent when the target cannot be written";
}

TEST_F(NetTest, UploadsAFileAsTheBody) {
  const auto file = dir_.path() / "error.jpg";
  // The explicit length 2 keeps the zero byte, which would otherwise end the literal. With 0 and
  // 0xff at its end, the content shows up any handling as a C string or as text.
  const std::string content = HttpTestServer::fileContent().substr(0, 5000) + std::string("\0\xff", 2);
  { std::ofstream(file, std::ios::binary) << content; }
  const HttpReply reply = fetch({.method = "POST",
                                 .url = server_.url("/echo"),
                                 .headers = {{"Content-Type", "image/jpeg"}},
                                 .bodyFile = file});
  ASSERT_TRUE(reply.ok()) << reply.error;
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].body, content);
  EXPECT_EQ(server_.requests()[0].headers.at("content-type"), "image/jpeg");
}

TEST_F(NetTest, UploadsAMultipartForm) {
  const auto file = dir_.path() / "shot.jpg";
  { std::ofstream(file, std::ios::binary) << "JPEGDATA"; }
  // A form part takes its content either from a value or from a file; this form has one of each.
  const HttpReply reply = fetch({.method = "POST",
                                 .url = server_.url("/echo"),
                                 .form = {{.name = "note", .value = "crash"},
                                          {.name = "file", .file = file, .contentType = "image/jpeg"}}});
  ASSERT_TRUE(reply.ok()) << reply.error;
  // The list is kept in a local so that the reference taken into it below stays valid.
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  // The boundary is not known beforehand, so only the start of the header is compared: rfind with
  // position 0 matches nowhere but at the beginning.
  EXPECT_EQ(request.headers.at("content-type").rfind("multipart/form-data; boundary=", 0), 0u)
      << request.headers.at("content-type");
  // An empty line separates a part's headers from its content, hence the two line ends before
  // "crash".
  EXPECT_NE(request.body.find("name=\"note\"\r\n\r\ncrash"), std::string::npos);
  EXPECT_NE(request.body.find("filename=\"shot.jpg\""), std::string::npos);
  EXPECT_NE(request.body.find("JPEGDATA"), std::string::npos);
}

TEST_F(NetTest, AMissingUploadFileFailsWithItsName) {
  const HttpReply reply =
      fetch({.method = "POST", .url = server_.url("/echo"), .bodyFile = dir_.path() / "gone.jpg"});
  EXPECT_NE(reply.error.find("gone.jpg"), std::string::npos);
  // The file is found missing before anything is sent, so the server sees no request at all.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(NetTest, ACancelledRequestNeverCallsBack) {
  bool called = false;
  const RequestId id = net_.request({.url = server_.url("/slow")}, [&](const HttpReply&) { called = true; });
  // Waits until the server has the request, so that the cancel hits a transfer under way and not
  // one still to be sent.
  ASSERT_TRUE(pollUntil([&] { return !server_.requests().empty(); }));
  EXPECT_TRUE(net_.cancel(id));
  // The first cancel already removed the request, so its id is no longer known and the second
  // returns false.
  EXPECT_FALSE(net_.cancel(id));
  EXPECT_EQ(net_.pendingCount(), 0u);
  ASSERT_TRUE(pollUntil([&] { return server_.hangUps() == 1; })) << "the connection is closed";
  net_.poll();
  EXPECT_FALSE(called);
}

TEST_F(NetTest, ARequestCancelledBeforeItsReplyIsDeliveredNeverCallsBack) {
  bool called = false;
  // A failure known at once still waits for poll(); cancelling first drops it.
  const RequestId id =
      net_.request({.method = "POST", .url = server_.url("/echo"), .bodyFile = dir_.path() / "none"},
                   [&](const HttpReply&) { called = true; });
  // A request that has already failed still counts as pending until poll() hands over its reply.
  EXPECT_EQ(net_.pendingCount(), 1u);
  EXPECT_TRUE(net_.cancel(id));
  net_.poll();
  EXPECT_FALSE(called);
}

TEST_F(NetTest, CallbacksRunOnlyInsidePollAndMayCancelOrStartOthers) {
  std::vector<std::string> order;
  // Captured by reference, because the first callback is written before the second request has an
  // id. It is set in time, since neither callback runs before poll().
  RequestId second = 0;
  net_.request({.method = "POST", .url = "x", .bodyFile = dir_.path() / "none"}, [&](const HttpReply&) {
    order.push_back("first");
    net_.cancel(second);
    net_.request({.url = server_.url("/hello")},
                 [&](const HttpReply& r) { order.push_back("third " + r.body); });
  });
  second = net_.request({.method = "POST", .url = "x", .bodyFile = dir_.path() / "none2"},
                        [&](const HttpReply&) { order.push_back("second"); });
  EXPECT_TRUE(order.empty());
  // Both requests fail for want of their file. The first callback cancels the second request and
  // starts a third, so the list reaches two entries with "third hello". Had the cancel not worked,
  // "second" would appear in it.
  ASSERT_TRUE(pollUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "third hello"}));
  EXPECT_EQ(net_.pendingCount(), 0u);
}

TEST_F(NetTest, DestroyingNetDropsPendingRequestsQuietly) {
  bool called = false;
  {
    // The inner scope destroys this Net before the flag is read, and the flag outlives it, so a
    // callback made from the destructor would be noticed.
    Net net;
    net.request({.url = server_.url("/slow")}, [&](const HttpReply&) { called = true; });
    net.request({.url = server_.url("/hello")}, [&](const HttpReply&) { called = true; });
    net.poll();
  }
  EXPECT_FALSE(called);
}

// The process under ctest runs one test, so libcurl is mapped only if this test maps it.
TEST(NetLibraryTest, IsOpenedByTheFirstRequestAndNotBefore) {
  if (CurlLibrary::isMapped(CurlLibrary::kDefaultFile))
    GTEST_SKIP() << "another test in this process opened libcurl";
  HttpTestServer server;
  Net net;
  // Polling with nothing pending must not load the library either.
  net.poll();
  EXPECT_EQ(net.pendingCount(), 0u);
  EXPECT_FALSE(CurlLibrary::isMapped(CurlLibrary::kDefaultFile)) << "a Net that sent nothing maps no libcurl";

  std::optional<HttpReply> reply;
  net.request({.url = server.url("/hello")}, [&](const HttpReply& r) { reply = r; });
  // Checked before the next poll: it is request() that opens the library.
  EXPECT_TRUE(CurlLibrary::isMapped(CurlLibrary::kDefaultFile));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!reply && std::chrono::steady_clock::now() < deadline) {
    net.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
}

TEST(NetLibraryTest, AMissingLibraryFailsEveryRequestWithItsNameFromPoll) {
  // Neither the constructor nor request() reports the missing library. Each request gets its own
  // failed reply, and a single poll() delivers both.
  Net net("libharvora-no-such-curl.so.4");
  std::vector<HttpReply> replies;
  for (int i = 0; i < 2; ++i)
    net.request({.url = "http://127.0.0.1:9/"}, [&](const HttpReply& r) { replies.push_back(r); });
  EXPECT_TRUE(replies.empty()) << "callbacks run only inside poll";
  EXPECT_EQ(net.pendingCount(), 2u);
  net.poll();
  ASSERT_EQ(replies.size(), 2u);
  for (const auto& r : replies) {
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("cannot open the network library libharvora-no-such-curl.so.4"), std::string::npos)
        << r.error;
  }
}

}  // namespace
}  // namespace hv
