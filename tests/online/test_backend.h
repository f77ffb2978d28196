#pragma once
// The real backend the online tests talk to: the one scripts/test.sh starts with
// scripts/backend.sh and names in HARVORA_TEST_BACKEND (its backend.env). Without it every online
// test is skipped with a line that says so; none passes without the server.
//
//   class MyTest : public test::OnlineTest {};
//   TEST_F(MyTest, X) { auto reply = waitFor([&](auto cb) { return parse.getObjects("Version", {}, cb); }); }
//
// The master key is used by the tests alone, to look at what the server stored.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "online/parse_client.h"
#include "platform/json_reader.h"
#include "platform/net.h"

namespace hv::test {

struct TestBackend {
  std::map<std::string, std::string> values;
  std::string baseUrl() const { return values.at("HARVORA_BASE_URL"); }
  std::string appId() const { return values.at("HARVORA_APP_ID"); }
  std::string restKey() const { return values.at("HARVORA_REST_KEY"); }
  std::string masterKey() const { return values.at("HARVORA_MASTER_KEY"); }
  std::string eventsLog() const { return values.at("HARVORA_EVENTS_LOG"); }
  std::string pushLog() const { return values.at("HARVORA_PUSH_LOG"); }
  int parsePid() const { return std::stoi(values.at("PARSE_PID")); }
  int port() const { return std::stoi(values.at("HARVORA_PARSE_PORT")); }

  // None when HARVORA_TEST_BACKEND is unset or its file cannot be read.
  static const TestBackend* find() {
    static const std::optional<TestBackend> backend = []() -> std::optional<TestBackend> {
      const char* file = std::getenv("HARVORA_TEST_BACKEND");
      if (!file || !*file) return std::nullopt;
      std::ifstream in(file);
      if (!in) return std::nullopt;
      TestBackend b;
      std::string line;
      while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) b.values[line.substr(0, eq)] = line.substr(eq + 1);
      }
      if (!b.values.contains("HARVORA_BASE_URL") || !b.values.contains("PARSE_PID")) return std::nullopt;
      return b;
    }();
    return backend ? &*backend : nullptr;
  }
};

inline constexpr const char* kNoBackend =
    "no test backend: these tests talk to a real Parse Server. Run them with `bash scripts/test.sh`, or "
    "start one with `scripts/backend.sh start DIR` and set HARVORA_TEST_BACKEND=DIR/backend.env";

// A name no other test (or earlier run) has used.
inline std::string uniqueName(std::string_view prefix) {
  static std::mt19937_64 random{std::random_device{}()};
  return std::string(prefix) + "-" + std::to_string(random() % 1000000000000ull);
}

// Polls `net` until `done()` or `timeoutMs` has passed; false on the time-out.
inline bool pumpUntil(Net& net, const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    net.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = TestBackend::find();
    if (!backend) GTEST_SKIP() << kNoBackend;
    ASSERT_TRUE(parse.init(settings()));
  }

  virtual ParseSettings settings() const {
    return {.baseUrl = backend->baseUrl(), .appId = backend->appId(), .apiKey = backend->restKey()};
  }

  // Sends one request through `parse` and waits for its reply.
  BackendReply waitFor(const std::function<RequestId(ParseClient::Callback)>& send) {
    std::optional<BackendReply> reply;
    send([&](const BackendReply& r) { reply = r; });
    EXPECT_TRUE(pumpUntil(net, [&] { return reply.has_value(); })) << "no reply within 20 s";
    return reply.value_or(BackendReply{.error = "no reply"});
  }

  // Keeps polling until every request of `parse` has been answered.
  void drain() {
    EXPECT_TRUE(pumpUntil(net, [&] { return parse.requestQueue().empty(); }));
  }

  // A request with the master key, for looking at what the server stored: {status, body}.
  std::pair<long, nlohmann::json> admin(const std::string& method, const std::string& path,
                                        const nlohmann::json& body = nullptr) {
    Net adminNet;
    std::optional<HttpReply> reply;
    HttpRequest request{.method = method,
                        .url = backend->baseUrl() + path,
                        .headers = {{"X-Parse-Application-Id", backend->appId()},
                                    {"X-Parse-Master-Key", backend->masterKey()},
                                    {"Content-Type", "application/json"}},
                        .body = body.is_null() ? std::string() : body.dump()};
    adminNet.request(request, [&](const HttpReply& r) { reply = r; });
    EXPECT_TRUE(pumpUntil(adminNet, [&] { return reply.has_value(); }));
    if (!reply) return {0, nullptr};
    auto parsed = readJson(reply->body);
    return {reply->status, parsed.value.value_or(nullptr)};
  }

  // Signs a fresh user up through `client` (the session token is then its own): the record's id.
  std::string signUp(ParseClient& client, const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json fields = {{"username", uniqueName("user")}, {"password", uniqueName("pw")}};
    fields.update(extra);
    std::optional<BackendReply> reply;
    client.createUser(fields, [&](const BackendReply& r) { reply = r; });
    EXPECT_TRUE(pumpUntil(net, [&] { return reply.has_value(); }));
    if (!reply || reply->failed()) {
      ADD_FAILURE() << "sign-up failed: " << (reply && reply->error ? *reply->error : "no reply");
      return {};
    }
    return reply->response->value("objectId", std::string());
  }

  const TestBackend* backend = nullptr;
  Net net;
  ParseClient parse{net};
};

}  // namespace hv::test
