#pragma once
// The game's one way to its backend (`parse`): Parse's REST interface over Net. Each operation
// sends one request and returns its handle at once; its callback, when given, later gets one
// BackendReply, from inside Net::poll(). Nothing is retried, cached or kept for later.
//
//   ParseClient parse(net);
//   parse.init({.baseUrl = "https://api.example/1/", .appId = id, .apiKey = key});
//   parse.getObjects("Version", {}, [](const BackendReply& r) { if (!r.failed()) use(*r.results); });
//
// The backend must be https; plain http is taken only for a loopback address (the local backend
// of scripts/backend.sh). Keys, passwords and the session token never reach the log, and never go
// into an address: the log-in is a POST. Every request gives up after `timeoutMs`.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/net.h"

namespace hv {

// The one record every request delivers.
struct BackendReply {
  std::string name = "parseRequest";
  RequestId requestId = 0;
  std::string requestType;                 // the request's tag; "ERROR" for a failed reply
  std::optional<nlohmann::json> response;  // on success: the decoded body, an object
  std::optional<nlohmann::json> results;   // on success: the body's `results` array, when it has one
  std::optional<long> code;                // on failure: the backend's code; -1: no answer came
  std::optional<std::string> error;        // on failure: why, in the backend's words or ours

  bool failed() const { return error.has_value(); }
};

struct ParseSettings {
  std::string baseUrl;  // ends with the API version path "1/"
  std::string appId;
  std::string apiKey;
  std::string pushServiceUrl;         // the Android push service's notifications address
  std::string pushServiceAppId;       // its application id
  std::string pushServiceCredential;  // the credential of its Basic authorization (secret)
  int timeoutMs = 15000;              // the longest any request may take
};

// What uploadFile sends: baseDir / filename, under the name filename has without its folders.
struct UploadMeta {
  std::string filename;
  std::filesystem::path baseDir;  // empty: the temporary directory given to the client
};

// Builds the reply of a request from what the HTTP layer got: `status` 0 when no answer came.
// Bounded: a body larger than kMaxReplyBytes, or nested deeper than the backend's replies are,
// is a failed reply. None for a status below 200 that is not 0 (an interim answer).
std::optional<BackendReply> readBackendReply(long status, std::string_view body, std::string tag);
inline constexpr std::size_t kMaxReplyBytes = 8u << 20;

// A query's text: every parameter as name=value, percent-encoded (`where` as its JSON text), joined
// by "&"; white space anywhere else in the address becomes %20.
std::string queryText(const nlohmann::json& parameters);
// Every byte of a path part outside A-Z a-z 0-9 - . _ ~ as %XX, so no id or name from outside can
// reach another path.
std::string pathPart(std::string_view text);
// The content type of an upload, by its lower-cased extension: text/plain, image/jpeg, image/png;
// empty for any other.
std::string uploadContentType(std::string_view filename);
// http(s)://host... where host is loopback (127.x.x.x, localhost, [::1]); https is always allowed.
bool isAllowedBackendUrl(std::string_view url);

class ParseClient {
 public:
  using Callback = std::function<void(const BackendReply&)>;

  static constexpr std::string_view OBJECT = "classes", USER = "users", LOGIN = "login", ANALYTICS = "events",
                                    INSTALLATION = "installations", FILE = "files", PUSH = "push",
                                    FUNCTION = "functions", USER_CLASS = "_User", ERROR = "ERROR";
  static constexpr std::string_view TEXT = "text/plain", PNG = "image/png", JPG = "image/jpeg";

  // One request under way.
  struct PendingRequest {
    RequestId requestId = 0;
    std::string requestType;
    std::string path;  // below the base address; holds no secret
    Callback callback;
  };

  ParseClient(Net& net, std::filesystem::path temporaryDir = {});
  ~ParseClient();
  ParseClient(const ParseClient&) = delete;
  ParseClient& operator=(const ParseClient&) = delete;

  // Takes the addresses and keys. False (and one log line naming the setting) when the backend or
  // push address is neither https nor loopback: such a client refuses every request.
  bool init(ParseSettings settings);
  bool isReady() const { return ready_; }

  RequestId createObject(std::string_view className, const nlohmann::json& fields, Callback callback = {});
  RequestId getObjects(std::string_view className, const nlohmann::json& query, Callback callback = {});
  RequestId updateObject(std::string_view className, std::string_view objectId, const nlohmann::json& fields,
                         Callback callback = {});
  RequestId deleteObject(std::string_view className, std::string_view objectId, Callback callback = {});
  RequestId linkObject(std::string_view className, std::string_view objectId, std::string_view field,
                       std::string_view targetClass, std::string_view targetId, Callback callback = {});
  RequestId createUser(const nlohmann::json& fields, Callback callback = {});
  RequestId getUsers(const nlohmann::json& query, Callback callback = {});
  // With `authData`: the identity log-in (POST users); else user name and password (POST login).
  RequestId loginUser(const nlohmann::json& credentials, Callback callback = {});
  // Both need a session token; without one they are refused with "User must be logged in first,
  // sessionToken cannot be nil.".
  RequestId updateUser(std::string_view userId, const nlohmann::json& fields, Callback callback = {});
  RequestId deleteUser(std::string_view userId, Callback callback = {});
  RequestId appOpened(Callback callback = {});
  RequestId logEvent(std::string_view eventName, const nlohmann::json& dimensions = nlohmann::json::object(),
                     Callback callback = {});
  RequestId createInstallation(const nlohmann::json& fields, Callback callback = {});
  RequestId updateInstallation(std::string_view installationId, const nlohmann::json& fields,
                               Callback callback = {});
  // {where: {userID}, data: {alert}}: first to the user's enabled Android devices through the push
  // service, then, without waiting, to the backend for the iOS ones; the callback gets the latter.
  RequestId sendPush(const nlohmann::json& message, Callback callback = {});
  // Without a file name it is refused with "A filename is required in the meta table".
  RequestId uploadFile(const UploadMeta& meta, Callback callback = {});
  // A cloud function of the backend (the balance changes go through one).
  RequestId callFunction(std::string_view name, const nlohmann::json& parameters, Callback callback = {});

  // Seconds since the epoch (now when none) as UTC "YYYY-MM-DDTHH:MM:SSZ".
  static std::string timestampToISODate(std::optional<std::int64_t> seconds = std::nullopt);

  const std::optional<std::string>& sessionToken() const { return sessionToken_; }
  const std::deque<PendingRequest>& requestQueue() const { return requestQueue_; }
  // Gets the replies of requests made without a callback; none is set in the game, so they drop.
  Callback dispatcher;

 private:
  RequestId send(std::string method, std::string path, std::string body, std::string tag, Callback callback,
                 std::optional<std::filesystem::path> bodyFile = {},
                 std::string contentType = "application/json", bool withSession = true);
  RequestId refuse(std::string path, std::string tag, std::string error, Callback callback);
  void deliver(RequestId id, const HttpReply& reply);
  void fanOutToAndroid(const nlohmann::json& message);

  Net& net_;
  std::filesystem::path temporaryDir_;
  ParseSettings settings_;
  bool ready_ = false;
  std::optional<std::string> sessionToken_;
  std::deque<PendingRequest> requestQueue_;
  std::map<RequestId, std::string> refusals_;  // refused before sending: the reason
  std::shared_ptr<bool> alive_;                // replies that arrive after the client is gone are dropped
};

}  // namespace hv
