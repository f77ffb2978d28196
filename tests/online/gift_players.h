#pragma once
// Players with a Facebook identity on the real backend, for the gift tests: each has its own
// client (its own session), a backend user made through the identity log-in, and a GiftService.
// Each player is a new player of the graph stand-in, whose token the backend's identity check
// takes; how a player logs in lives here alone.
#include <memory>
#include <string>

#include "online/gift_service.h"
#include "online/graph_standin.h"
#include "online/test_backend.h"
#include "platform/device_clock.h"
#include "support/temp_dir.h"

namespace hv::test {

struct GiftPlayer {
  GiftPlayer(Net& net, const ParseSettings& settings, std::string firstName)
      : name(std::move(firstName)), parse(net) {
    const GraphPlayer graph = addGraphPlayer(name);
    fbID = graph.id;
    token = graph.token;
    parse.init(settings);
  }
  std::string name, fbID, token, userID;
  ParseClient parse;
  TempDir dir{"gift-player"};
  Files files{{.resourceDir = dir.path(), .documentsDir = dir.path(), .temporaryDir = dir.path() / "tmp"}};
  ManualDeviceClock clock{1'900'000'000};
  std::vector<std::pair<std::string, int>> granted;  // (collection, seed)
  bool grantSaves = true;
  int nextSeed = 0;  // 0: drawn at random
  std::unique_ptr<GiftService> gifts;

  void makeService() {
    gifts = std::make_unique<GiftService>(
        GiftService::Context{.parse = parse,
                             .files = files,
                             .userID = [this]() -> std::optional<std::string> { return userID; },
                             .name = [this] { return name; },
                             .hooks = {.clock = &clock,
                                       .random = [this](std::int64_t m, std::int64_t n) -> std::int64_t {
                                         return nextSeed ? nextSeed : (m + n) / 2;
                                       },
                                       .grant =
                                           [this](const std::string& collection, int seed) {
                                             if (!grantSaves) return false;
                                             for (const auto& g : granted)
                                               if (g.first == collection) return true;  // noted already: once
                                             granted.emplace_back(collection, seed);
                                             return true;
                                           }}});
  }
};

// Logs `player` in through the Facebook identity (the backend makes the user at the first log-in)
// and writes the fields a Facebook login writes; then gives it its GiftService.
inline void logInWithFacebook(Net& net, GiftPlayer& player) {
  std::optional<BackendReply> reply;
  player.parse.loginUser({{"authData",
                           {{"facebook",
                             {{"id", player.fbID},
                              {"access_token", player.token},
                              {"expiration_date", ParseClient::timestampToISODate(2'000'000'000)}}}}}},
                         [&](const BackendReply& r) { reply = r; });
  ASSERT_TRUE(pumpUntil(net, [&] { return reply.has_value(); }));
  ASSERT_FALSE(reply->failed()) << reply->error.value_or("");
  player.userID = reply->response->value("objectId", std::string());
  ASSERT_FALSE(player.userID.empty());
  reply.reset();
  player.parse.updateUser(player.userID, {{"name", player.name}, {"facebookID", player.fbID}},
                          [&](const BackendReply& r) { reply = r; });
  ASSERT_TRUE(pumpUntil(net, [&] { return reply.has_value(); }));
  ASSERT_FALSE(reply->failed()) << reply->error.value_or("");
  // An iOS device of the player, so the backend delivers (and records) the pushes to it.
  reply.reset();
  player.parse.createInstallation({{"deviceToken", uniqueName("token")},
                                   {"deviceType", "ios"},
                                   {"userID", player.userID},
                                   {"channels", {"enabled"}}},
                                  [&](const BackendReply& r) { reply = r; });
  ASSERT_TRUE(pumpUntil(net, [&] { return reply.has_value(); }));
  ASSERT_FALSE(reply->failed()) << reply->error.value_or("");
  player.makeService();
}

}  // namespace hv::test
