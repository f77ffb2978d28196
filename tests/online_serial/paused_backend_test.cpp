// A backend that stops answering in the middle of a request (its process paused with SIGSTOP):
// the request ends at its time-out with the timed-out reply, and the next one, once the backend
// is back, goes through. Runs alone: no other test may wait on the paused server.
#include <signal.h>

#include "online/test_backend.h"

namespace hv {
namespace {

class PausedBackendTest : public test::OnlineTest {
 protected:
  ParseSettings settings() const override {
    auto s = OnlineTest::settings();
    s.timeoutMs = 1500;
    return s;
  }
  void TearDown() override {
    if (backend) ::kill(backend->parsePid(), SIGCONT);
  }
};

TEST_F(PausedBackendTest, ARequestToAPausedBackendTimesOutAndTheNextOneWorksAgain) {
  ASSERT_EQ(::kill(backend->parsePid(), SIGSTOP), 0);
  const auto began = std::chrono::steady_clock::now();
  auto reply = waitFor([&](auto cb) { return parse.getObjects("Version", {}, cb); });
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_EQ(::kill(backend->parsePid(), SIGCONT), 0);
  EXPECT_EQ(reply.code, -1);
  EXPECT_EQ(reply.error, "The request timed out.");
  EXPECT_EQ(reply.requestType, "classes");
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  EXPECT_LT(took, std::chrono::seconds(10));

  auto again = waitFor([&](auto cb) { return parse.getObjects("Version", {}, cb); });
  EXPECT_FALSE(again.failed()) << *again.error;
}

}  // namespace
}  // namespace hv
