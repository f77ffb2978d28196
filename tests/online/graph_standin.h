#pragma once
// The social graph's stand-in that scripts/backend.sh starts beside the test backend (its control
// API opened with --test, as scripts/test.sh does). Tests add players with friends, mint their
// tokens, decline permissions, and read what the game sent.
//
//   auto ada = test::addGraphPlayer("Ada");
//   auto bo = test::addGraphPlayer("Bo", {ada.id});      // friends both ways
//   // ada.token logs Ada in: {"authData": {"facebook": {"id": ada.id, "access_token": ada.token, ...}}}
//
// `browse` does what a person does in the browser: given the address the game's login opened, it
// picks the player on the login page, and the stand-in sends the "browser" back to the game's
// loopback listener with a fresh token.
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/test_backend.h"

namespace hv::test {

struct GraphPlayer {
  std::string id;
  std::string firstName;
  std::string email;
  std::string token;  // a token the stand-in issued for this player, with the usual permissions
};

inline const char* kNoGraph =
    "no graph stand-in with its control API: start the backend with `scripts/backend.sh start DIR --test`";

// The stand-in's address, when the test backend has one with its control API open.
inline std::optional<std::string> graphUrl() {
  const TestBackend* backend = TestBackend::find();
  if (!backend || !backend->values.contains("HARVORA_GRAPH_URL") ||
      backend->values.at("HARVORA_GRAPH_CONTROL") != "1")
    return std::nullopt;
  return backend->values.at("HARVORA_GRAPH_URL");
}

// One request to the stand-in, waited for: {status, body}.
inline std::pair<long, nlohmann::json> graphCall(const std::string& method, const std::string& path,
                                                 const nlohmann::json& body = nullptr) {
  const auto base = graphUrl();
  if (!base) return {0, nullptr};
  Net net;
  std::optional<HttpReply> reply;
  net.request({.method = method,
               .url = *base + path,
               .headers = {{"Content-Type", "application/json"}},
               .body = body.is_null() ? std::string() : body.dump()},
              [&](const HttpReply& r) { reply = r; });
  pumpUntil(net, [&] { return reply.has_value(); });
  if (!reply) return {0, nullptr};
  auto parsed = readJson(reply->body);
  return {reply->status, parsed.value.value_or(nullptr)};
}

// A new player (an id no one has) with these friends, and a token for them.
inline GraphPlayer addGraphPlayer(const std::string& firstName, const std::vector<std::string>& friends = {},
                                  bool installed = true) {
  static std::mt19937_64 random{std::random_device{}()};
  GraphPlayer player{.id = std::to_string(200000000000000ull + random() % 700000000000000ull),
                     .firstName = firstName,
                     .email = "player" + std::to_string(random() % 1000000000000ull) + "@harvora.test"};
  auto [status, made] = graphCall("POST", "control/users",
                                  {{"id", player.id},
                                   {"first_name", firstName},
                                   {"email", player.email},
                                   {"friends", friends},
                                   {"installed", installed}});
  EXPECT_EQ(status, 200) << made.dump();
  auto [tokenStatus, minted] = graphCall("POST", "control/token", {{"user_id", player.id}});
  EXPECT_EQ(tokenStatus, 200) << minted.dump();
  if (minted.is_object() && minted.contains("token")) player.token = minted["token"];
  return player;
}

inline void declinePermission(const std::string& playerId, const std::string& permission) {
  auto [status, body] =
      graphCall("POST", "control/decline", {{"user_id", playerId}, {"permission", permission}});
  EXPECT_EQ(status, 200) << body.dump();
}

// That player's graph requests are answered after `delayMs`, or fail: `fail` is "all", a path
// ("me/friends"), or empty for none.
inline void setGraphBehaviour(const std::string& playerId, int delayMs, const std::string& fail = {}) {
  nlohmann::json body = {{"user_id", playerId}, {"delay_ms", delayMs}, {"fail", nullptr}};
  if (!fail.empty()) body["fail"] = fail;
  auto [status, answer] = graphCall("POST", "control/behaviour", body);
  EXPECT_EQ(status, 200) << answer.dump();
}

// What the game sent (posts, photos, invitations, install notices), oldest first.
inline nlohmann::json graphRecords() {
  return graphCall("GET", "control/records").second.value("records", nlohmann::json::array());
}

// The query parameter `name` of an address, decoded; empty when it has none.
inline std::string queryValue(const std::string& url, const std::string& name) {
  const auto start = url.find("?");
  if (start == std::string::npos) return {};
  std::string rest = url.substr(start + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string pair = rest.substr(0, amp);
    rest = amp == std::string::npos ? std::string() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    if (eq == std::string::npos || pair.substr(0, eq) != name) continue;
    std::string out;
    const std::string value = pair.substr(eq + 1);
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '%' && i + 2 < value.size()) {
        out += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += value[i] == '+' ? ' ' : value[i];
      }
    }
    return out;
  }
  return {};
}

// The person at the browser: picks `playerId` on the login page the game opened at `loginAddress`.
// The stand-in's answer sends `net` on to the game's loopback listener; poll both until it is
// answered. An empty id presses "Cancel".
inline void browse(Net& net, const std::string& loginAddress, const std::string& playerId) {
  const auto base = graphUrl();
  if (!base) return;
  std::string form = "client_id=" + queryValue(loginAddress, "client_id");
  for (const char* field : {"redirect_uri", "state", "scope"}) {
    std::string value = queryValue(loginAddress, field), encoded;
    for (unsigned char c : value) {
      if (std::isalnum(c) || c == '-' || c == '.' || c == '_')
        encoded += char(c);
      else
        encoded += fmt::format("%{:02X}", c);
    }
    form += std::string("&") + field + "=" + encoded;
  }
  form += playerId.empty() ? "&error=access_denied" : "&user_id=" + playerId;
  // The page's form is posted, and its answer (303) sends the browser on with a GET.
  net.request({.method = "POST",
               .url = *base + "dialog/oauth/confirm",
               .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
               .body = form,
               .followRedirects = false},
              [&net](const HttpReply& reply) {
                const auto location = reply.header("Location");
                EXPECT_EQ(reply.status, 303);
                if (location) net.request({.url = *location}, [](const HttpReply&) {});
              });
}

}  // namespace hv::test
