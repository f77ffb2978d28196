// The backend's certificate is checked: an https server on loopback whose certificate no
// authority of the system signed is refused, the request ends as one with no answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "online/loopback_http.h"
#include "online/parse_client.h"
#include "online/test_backend.h"
#include "support/temp_dir.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawnp so that the
// child gets the environment of the test, PATH included.
extern char** environ;

namespace hv {
namespace {

// Starts command[0], looked up through PATH, with its output and errors sent to /dev/null. Without
// `background` it waits and returns the exit code, or -1 when the program could not be spawned or
// was ended by a signal. With `background` it returns 0 at once and the caller must end and reap
// the process.
int run(const std::vector<std::string>& command, pid_t* background = nullptr) {
  std::vector<char*> argv;
  // The pointers borrow the strings of `command`, which has to stay unchanged until the spawn. The
  // cast is there because posix_spawnp takes char* and not const char*.
  for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  if (background) {
    *background = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BackendTls, ACertificateNoAuthoritySignedIsRefused) {
  test::TempDir dir("tls");
  const auto key = (dir.path() / "key.pem").string(), cert = (dir.path() / "cert.pem").string();
  if (run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
           "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"}) != 0)
    GTEST_SKIP() << "openssl is not installed: no https server to test against";
  int port = 0;
  ::close(test::loopback::listenOnFreePort(port));
  pid_t server = 0;
  ASSERT_EQ(run({"openssl", "s_server", "-quiet", "-accept", std::to_string(port), "-cert", cert, "-key", key,
                 "-www"},
                &server),
            0);
  // Wait until it listens.
  for (int i = 0; i < 200; ++i) {
    // At most 200 tries with 20 ms between them, so about 4 s of waiting for a slow start.
    const int fd = test::loopback::connectTo(port);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  Net net;
  ParseClient parse(net);
  ASSERT_TRUE(parse.init(
      {.baseUrl = "https://127.0.0.1:" + std::to_string(port) + "/1/", .appId = "a", .apiKey = "k"}));
  std::optional<BackendReply> reply;
  parse.getObjects("Version", {}, [&](const BackendReply& r) { reply = r; });
  EXPECT_TRUE(test::pumpUntil(net, [&] { return reply.has_value(); }));
  // The server answers any request that gets through with a page; a refused certificate gets none.
  std::optional<HttpReply> plain;
  // This one goes through Net directly: a BackendReply carries just the time-out text, while the
  // HttpReply keeps the transport's own error, which has to mention the certificate.
  net.request({.url = "https://127.0.0.1:" + std::to_string(port) + "/"},
              [&](const HttpReply& r) { plain = r; });
  EXPECT_TRUE(test::pumpUntil(net, [&] { return plain.has_value(); }));
  ::kill(server, SIGTERM);
  // The server is ended and reaped before the assertions below, because a failing ASSERT leaves
  // the test at once and would leave it running.
  waitpid(server, nullptr, 0);

  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->code, -1);
  EXPECT_EQ(reply->error, "The request timed out.");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 0);
  EXPECT_NE(plain->error.find("certificate"), std::string::npos) << plain->error;
}

}  // namespace
}  // namespace hv
