/*
 * Builds backend requests, queues them under their ids and turns each HTTP answer into a
 * BackendReply. The public operations choose method, path, body and tag; send() adds the keys and
 * session token and hands the request to Net. deliver() later finds it in requestQueue_ by id,
 * reads the answer with readBackendReply() and runs the callback. Requests turned down locally go
 * through refuse() and come back along the same path, their reason kept in refusals_. init() has
 * to succeed before anything is sent. A session token found in a successful reply is stored and
 * joins later requests.
 */
#include "online/parse_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "platform/json_reader.h"
#include "platform/log.h"

namespace hv {
namespace {

// The backend's replies are a few levels deep (a query's results hold records with arrays).
constexpr int kMaxReplyDepth = 16;

// The lambda takes an unsigned char because tolower() is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Works byte by byte, the high four bits giving the first hex digit and the low four the second:
// "/" is 0x2F and becomes "%2F", and a two-byte UTF-8 character becomes two %XX groups.
std::string encodeAll(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Collapses a run of white space into one %20, with inRun marking that the run is already written:
// "a", two spaces and "b" give "a%20b".
std::string replaceWhiteSpace(std::string_view text) {
  std::string out;
  bool inRun = false;
  for (const unsigned char c : text) {
    if (std::isspace(c)) {
      if (!inRun) out += "%20";
      inRun = true;
    } else {
      out += char(c);
      inRun = false;
    }
  }
  return out;
}

// JSON text of a value; bytes that are not UTF-8 become U+FFFD instead of failing the request.
std::string toText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Strings go in bare, without JSON quotes. Other values go in as their JSON text, so an object
// such as `where` keeps its braces and quotes until encodeAll() escapes them.
std::string parameterValue(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : toText(value);
}

}  // namespace

std::string pathPart(std::string_view text) {
  return encodeAll(text);
}

std::string queryText(const nlohmann::json& parameters) {
  std::string out;
  // A null value, which is what an empty {} argument makes, gives empty text; getObjects() then
  // sends an address ending in a bare "?".
  if (!parameters.is_object()) return out;
  for (const auto& [name, value] : parameters.items()) {
    if (!out.empty()) out += '&';
    // Name and value are encoded before they are joined, so an "&" or "=" inside a value cannot
    // split it: {"limit": 10, "order": "a&b"} gives "limit=10&order=a%26b".
    out += encodeAll(name) + '=' + encodeAll(parameterValue(value));
  }
  return replaceWhiteSpace(out);
}

std::string uploadContentType(std::string_view filename) {
  const std::string name = lower(filename);
  if (name.ends_with(".txt")) return std::string(ParseClient::TEXT);
  if (name.ends_with(".jpg") || name.ends_with(".jpeg")) return std::string(ParseClient::JPG);
  if (name.ends_with(".png")) return std::string(ParseClient::PNG);
  // With an empty type send() leaves the Content-Type header out.
  return {};
}

bool isAllowedBackendUrl(std::string_view url) {
  const std::string text = lower(url);
  // The scheme alone is 8 characters, so at least one more has to follow.
  if (text.starts_with("https://")) return text.size() > 8;
  if (!text.starts_with("http://")) return false;
  std::string_view rest = std::string_view(text).substr(7);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.find('@') != std::string_view::npos) return false;  // no user part hiding the host
  std::string_view host = rest;
  if (host.starts_with("[")) {
    // The + 1 keeps the closing bracket, so "[::1]:1337" gives "[::1]". With no closing bracket
    // npos + 1 wraps to 0, and the loop below refuses the empty host at its first part.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8, written as four decimal parts.
  int parts = 0;
  std::size_t i = 0;
  while (i <= host.size()) {
    const std::size_t dot = std::min(host.find('.', i), host.size());
    const std::string_view part = host.substr(i, dot - i);
    // Has to come before stoi(), which throws on text that does not start with a number; three
    // digits also cannot overflow it.
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
    if (std::stoi(std::string(part)) > 255 || (parts == 0 && part != "127")) return false;
    ++parts;
    i = dot + 1;
  }
  // Short forms such as "127.1" arrive here with fewer than four parts and are refused.
  return parts == 4;
}

// Decides by status, after decoding the body once for both outcomes. A failure sets code and error
// and leaves response empty; a success sets response and leaves error empty. failed() and
// deliver() rely on that split.
std::optional<BackendReply> readBackendReply(long status, std::string_view body, std::string tag) {
  BackendReply reply;
  reply.requestType = std::move(tag);
  if (status <= 0) {
    reply.code = -1;
    reply.error = "The request timed out.";
    return reply;
  }
  if (status < 200) return std::nullopt;
  std::optional<nlohmann::json> decoded;
  std::string readError;
  // The size is tested before parsing, so an oversized body costs no decoding.
  if (body.size() > kMaxReplyBytes) {
    readError = fmt::format("the reply is larger than {} bytes", kMaxReplyBytes);
  } else {
    auto parsed = readJson(body, kMaxReplyDepth);
    if (parsed.value && parsed.value->is_object()) {
      decoded = std::move(parsed.value);
    } else {
      readError = parsed.value ? "the reply is not a JSON object" : parsed.error;
    }
  }
  if (status >= 400) {
    reply.requestType = std::string(ParseClient::ERROR);
    reply.code = status;
    if (decoded) {
      // An integer code in the body replaces the HTTP status: status 404 with {"code": 101} gives
      // 101, and without a code it stays 404.
      if (const auto c = decoded->find("code"); c != decoded->end() && c->is_number_integer())
        reply.code = c->get<long>();
      // The first member holding a string wins, so "message" is used only when "error" is absent
      // or of another type.
      for (const char* member : {"error", "message"}) {
        if (const auto e = decoded->find(member); e != decoded->end() && e->is_string()) {
          reply.error = e->get<std::string>();
          break;
        }
      }
    }
    if (!reply.error) reply.error = fmt::format("The backend answered with status {}.", status);
    return reply;
  }
  if (!decoded) {
    // A success whose body cannot be read is no success to a caller that needs what it holds.
    reply.requestType = std::string(ParseClient::ERROR);
    reply.code = status;
    reply.error = "The backend's reply could not be read: " + readError;
    return reply;
  }
  // Has to run before decoded is moved away on the next line. This is a copy, so response still
  // holds the array too.
  if (const auto r = decoded->find("results"); r != decoded->end() && r->is_array()) reply.results = *r;
  reply.response = std::move(decoded);
  return reply;
}

ParseClient::ParseClient(Net& net, std::filesystem::path temporaryDir)
    : net_(net), temporaryDir_(std::move(temporaryDir)), alive_(std::make_shared<bool>(true)) {}

ParseClient::~ParseClient() {
  *alive_ = false;
  // The flag is already false here. Callbacks held by Net share it through their own pointer, so
  // one that still runs sees it and leaves the client alone.
  for (const auto& pending : requestQueue_) net_.cancel(pending.requestId);
}

bool ParseClient::init(ParseSettings settings) {
  settings_ = std::move(settings);
  // Cleared first, so a later init() that fails also stops a client that was working.
  ready_ = false;
  if (settings_.baseUrl.empty() || settings_.appId.empty()) {
    log::line("Backend: no address or application id set; online requests fail at once");
    return false;
  }
  if (!isAllowedBackendUrl(settings_.baseUrl)) {
    log::line("Backend: the setting backendUrl is refused: it must be https (plain http only on loopback)");
    return false;
  }
  if (!settings_.pushServiceUrl.empty() && !isAllowedBackendUrl(settings_.pushServiceUrl)) {
    log::line("Backend: the push service address is refused: it must be https (plain http only on loopback)");
    // The empty address makes fanOutToAndroid() stop before its push. init() can still succeed,
    // because requests to the backend do not use this address.
    settings_.pushServiceUrl.clear();
  }
  // send() joins the base address and the path without adding a slash of its own.
  if (!settings_.baseUrl.ends_with('/')) settings_.baseUrl += '/';
  if (settings_.timeoutMs <= 0) settings_.timeoutMs = 15000;
  ready_ = true;
  return true;
}

RequestId ParseClient::send(std::string method, std::string path, std::string body, std::string tag,
                            Callback callback, std::optional<std::filesystem::path> bodyFile,
                            std::string contentType, bool withSession) {
  // A client that is not ready still returns a handle and fails through the callback with code -1,
  // so callers need no second error path.
  if (!ready_) return refuse(std::move(path), std::move(tag), "The request timed out.", std::move(callback));
  HttpRequest request{
      .method = std::move(method),
      .url = settings_.baseUrl + path,
      .headers = {{"X-Parse-Application-Id", settings_.appId}, {"X-Parse-REST-API-Key", settings_.apiKey}},
      .body = std::move(body),
      .bodyFile = std::move(bodyFile),
      .timeoutMs = settings_.timeoutMs,
      .connectTimeoutMs = std::min(settings_.timeoutMs, 10000),
      .followRedirects = false};
  // The token is read when the request is made; one that arrives later does not join requests
  // already handed to Net.
  if (withSession && sessionToken_) request.headers.push_back({"X-Parse-Session-Token", *sessionToken_});
  if (!contentType.empty()) request.headers.push_back({"Content-Type", std::move(contentType)});
  // Net answers only from a later poll(), so the handle is known before any reply arrives.
  auto handle = std::make_shared<RequestId>(0);
  const RequestId id =
      net_.request(std::move(request), [this, alive = alive_, handle](const HttpReply& reply) {
        if (*alive) deliver(*handle, reply);
      });
  *handle = id;
  // deliver() gets the tag, path and callback back from this entry, so it is added even when there
  // is no callback.
  requestQueue_.push_back({id, std::move(tag), std::move(path), std::move(callback)});
  return id;
}

// Gives a request that is never sent the same life as a real one: a handle, a queue entry and a
// failed reply through deliver(). The handle is filled after net_.refuse() returns, so the answer
// must not come from inside that call.
RequestId ParseClient::refuse(std::string path, std::string tag, std::string error, Callback callback) {
  auto handle = std::make_shared<RequestId>(0);
  const RequestId id = net_.refuse(error, [this, alive = alive_, handle](const HttpReply& reply) {
    if (*alive) deliver(*handle, reply);
  });
  *handle = id;
  // Moved only now, because net_.refuse() above still needed the text. The entry is how deliver()
  // knows that the id was refused here.
  refusals_.emplace(id, std::move(error));
  requestQueue_.push_back({id, std::move(tag), std::move(path), std::move(callback)});
  return id;
}

void ParseClient::deliver(RequestId id, const HttpReply& http) {
  const auto pending = std::find_if(requestQueue_.begin(), requestQueue_.end(),
                                    [id](const PendingRequest& p) { return p.requestId == id; });
  std::string tag;
  std::string path;
  Callback callback;
  // The fields are moved out and the entry erased before the callback runs: a callback may start
  // another request, and push_back() on a deque invalidates its iterators.
  if (pending != requestQueue_.end()) {
    tag = std::move(pending->requestType);
    path = std::move(pending->path);
    callback = std::move(pending->callback);
    requestQueue_.erase(pending);
  }
  std::optional<BackendReply> reply;
  if (const auto refused = refusals_.find(id); refused != refusals_.end()) {
    reply = BackendReply{
        .requestId = id, .requestType = std::string(ERROR), .code = -1, .error = refused->second};
    refusals_.erase(refused);
  } else {
    // A transport error counts as no answer, whatever the status: 0 gives code -1 and the general
    // timeout text. The log line below adds the actual cause when it differs.
    reply = readBackendReply(http.error.empty() ? http.status : 0, http.body, tag);
  }
  if (!reply) return;
  reply->requestId = id;
  // Only a success has a response, so a failed reply cannot change the token. It is stored before
  // the callback runs, which may therefore call updateUser() at once. A reply without a response
  // has an error set, and the log line relies on it.
  if (reply->response) {
    if (const auto t = reply->response->find("sessionToken"); t != reply->response->end() && t->is_string())
      sessionToken_ = t->get<std::string>();
  } else {
    // The address holds no secret; the body, which may, is not logged.
    log::line("Backend: {} failed: {}{}", path.substr(0, path.find('?')), *reply->error,
              http.error.empty() || http.error == *reply->error ? "" : " (" + http.error + ")");
  }
  // The request's own callback takes precedence; the dispatcher never hears a reply that had one.
  if (callback) {
    callback(*reply);
  } else if (dispatcher) {
    dispatcher(*reply);
  }
}

RequestId ParseClient::createObject(std::string_view className, const nlohmann::json& fields,
                                    Callback callback) {
  return send("POST", fmt::format("{}/{}", OBJECT, pathPart(className)), toText(fields), std::string(OBJECT),
              std::move(callback));
}

RequestId ParseClient::getObjects(std::string_view className, const nlohmann::json& query,
                                  Callback callback) {
  return send("GET", fmt::format("{}/{}?{}", OBJECT, pathPart(className), queryText(query)), {},
              std::string(OBJECT), std::move(callback));
}

RequestId ParseClient::updateObject(std::string_view className, std::string_view objectId,
                                    const nlohmann::json& fields, Callback callback) {
  return send("PUT", fmt::format("{}/{}/{}", OBJECT, pathPart(className), pathPart(objectId)), toText(fields),
              std::string(OBJECT), std::move(callback));
}

RequestId ParseClient::deleteObject(std::string_view className, std::string_view objectId,
                                    Callback callback) {
  // The body is an empty JSON object, in keeping with the JSON content type that send() sets by
  // default.
  return send("DELETE", fmt::format("{}/{}/{}", OBJECT, pathPart(className), pathPart(objectId)), "{}",
              std::string(OBJECT), std::move(callback));
}

RequestId ParseClient::linkObject(std::string_view className, std::string_view objectId,
                                  std::string_view field, std::string_view targetClass,
                                  std::string_view targetId, Callback callback) {
  // The field becomes a Parse pointer: linking "owner" to the object "u1" of class "_User" sends
  // {"owner": {"__type": "Pointer", "className": "_User", "objectId": "u1"}}.
  const nlohmann::json fields = {
      {std::string(field), {{"__type", "Pointer"}, {"className", targetClass}, {"objectId", targetId}}}};
  // Users live under their own path and need a session token, so this case takes on the refusal in
  // updateUser().
  if (className == USER) return updateUser(objectId, fields, std::move(callback));
  return updateObject(className, objectId, fields, std::move(callback));
}

RequestId ParseClient::createUser(const nlohmann::json& fields, Callback callback) {
  return send("POST", std::string(USER), toText(fields), std::string(USER), std::move(callback));
}

RequestId ParseClient::getUsers(const nlohmann::json& query, Callback callback) {
  // Carries the object tag, so a successful reply has the requestType "classes", not "users".
  return send("GET", fmt::format("{}?{}", USER, queryText(query)), {}, std::string(OBJECT),
              std::move(callback));
}

RequestId ParseClient::loginUser(const nlohmann::json& credentials, Callback callback) {
  // The credentials must be a JSON object: for another type contains() is false and value() below
  // throws. A missing user name or password is sent as empty text.
  if (credentials.contains("authData"))
    return send("POST", std::string(USER), toText(credentials), std::string(USER), std::move(callback));
  // The password travels in the body, never in an address (which servers and proxies log).
  const nlohmann::json body = {{"username", credentials.value("username", std::string())},
                               {"password", credentials.value("password", std::string())}};
  return send("POST", std::string(LOGIN), toText(body), std::string(LOGIN), std::move(callback));
}

RequestId ParseClient::updateUser(std::string_view userId, const nlohmann::json& fields, Callback callback) {
  const std::string path = fmt::format("{}/{}", USER, pathPart(userId));
  // Tested before send(), so a missing token is reported under its own reason even when the client
  // is not ready either.
  if (!sessionToken_)
    return refuse(path, std::string(USER), "User must be logged in first, sessionToken cannot be nil.",
                  std::move(callback));
  return send("PUT", path, toText(fields), std::string(USER), std::move(callback));
}

RequestId ParseClient::deleteUser(std::string_view userId, Callback callback) {
  const std::string path = fmt::format("{}/{}", USER, pathPart(userId));
  if (!sessionToken_)
    return refuse(path, std::string(USER), "User must be logged in first, sessionToken cannot be nil.",
                  std::move(callback));
  return send("DELETE", path, "{}", std::string(USER), std::move(callback));
}

RequestId ParseClient::appOpened(Callback callback) {
  return send("POST", fmt::format("{}/AppOpened", ANALYTICS), toText(nlohmann::json{{"at", ""}}),
              std::string(ANALYTICS), std::move(callback));
}

RequestId ParseClient::logEvent(std::string_view eventName, const nlohmann::json& dimensions,
                                Callback callback) {
  // Anything but an object is replaced by an empty one, so the body has the same shape for every
  // event.
  const nlohmann::json body = {
      {"dimensions", dimensions.is_object() ? dimensions : nlohmann::json::object()}};
  return send("POST", fmt::format("{}/{}", ANALYTICS, pathPart(eventName)), toText(body),
              std::string(ANALYTICS), std::move(callback));
}

RequestId ParseClient::createInstallation(const nlohmann::json& fields, Callback callback) {
  return send("POST", std::string(INSTALLATION), toText(fields), std::string(INSTALLATION),
              std::move(callback));
}

RequestId ParseClient::updateInstallation(std::string_view installationId, const nlohmann::json& fields,
                                          Callback callback) {
  return send("PUT", fmt::format("{}/{}", INSTALLATION, pathPart(installationId)), toText(fields),
              std::string(INSTALLATION), std::move(callback));
}

RequestId ParseClient::sendPush(const nlohmann::json& message, Callback callback) {
  // Reports nothing back, so a failure on the Android side does not reach this callback. The reply
  // to the request below carries the installation tag.
  fanOutToAndroid(message);
  return send("POST", std::string(PUSH), toText(message), std::string(INSTALLATION), std::move(callback));
}

void ParseClient::fanOutToAndroid(const nlohmann::json& message) {
  // The order matters: operator[] on a const JSON object requires the key to exist, so contains()
  // has to come first.
  if (!message.is_object() || !message.contains("where") || !message["where"].is_object()) return;
  // For the user "u1" the query becomes where={"isEnabled":true,"userID":"u1"}, percent-encoded by
  // queryText().
  const nlohmann::json where = {{"userID", message["where"].value("userID", nlohmann::json())},
                                {"isEnabled", true}};
  std::string alert;
  if (const auto data = message.find("data"); data != message.end() && data->is_object())
    alert = data->value("alert", std::string());
  // The lambda needs no alive flag of its own, because deliver() tests alive_ before it runs a
  // callback. The alert is captured by value since the message may be gone by then.
  getObjects("AndroidInstallation", {{"where", where}}, [this, alert](const BackendReply& reply) {
    if (reply.failed() || !reply.results) return;
    // Installations without a text playerID are skipped, and with none left no push is made.
    nlohmann::json playerIds = nlohmann::json::array();
    for (const auto& installation : *reply.results) {
      if (installation.is_object() && installation.contains("playerID") &&
          installation["playerID"].is_string())
        playerIds.push_back(installation["playerID"]);
    }
    // The address is empty both when none was set and when init() refused it.
    if (playerIds.empty() || settings_.pushServiceUrl.empty()) return;
    const nlohmann::json body = {{"app_id", settings_.pushServiceAppId},
                                 {"isAndroid", true},
                                 {"isIos", false},
                                 {"contents", {{"en", alert}}},
                                 {"include_player_ids", playerIds},
                                 {"filename", "icon.png"},
                                 {"included_segments", {"ALL"}}};
    // Outside the request list: its reply is not used.
    net_.request({.method = "POST",
                  .url = settings_.pushServiceUrl,
                  .headers = {{"Authorization", "Basic " + settings_.pushServiceCredential},
                              {"Content-Type", "application/json"},
                              {"Accept-Language", "en-US"}},
                  .body = toText(body),
                  .timeoutMs = settings_.timeoutMs,
                  .connectTimeoutMs = std::min(settings_.timeoutMs, 10000),
                  .followRedirects = false},
                 {});
  });
}

RequestId ParseClient::uploadFile(const UploadMeta& meta, Callback callback) {
  if (meta.filename.empty())
    return refuse(std::string(FILE), std::string(FILE), "A filename is required in the meta table",
                  std::move(callback));
  // With baseDir "/data" and filename "shots/Me.PNG" the file read is "/data/shots/Me.PNG", while
  // the request goes to "files/Me.PNG" as image/png.
  const std::filesystem::path dir = meta.baseDir.empty() ? temporaryDir_ : meta.baseDir;
  const std::string name = std::filesystem::path(meta.filename).filename().string();
  // No session token with a file.
  return send("POST", fmt::format("{}/{}", FILE, pathPart(name)), {}, std::string(FILE), std::move(callback),
              dir / meta.filename, uploadContentType(name), false);
}

RequestId ParseClient::callFunction(std::string_view name, const nlohmann::json& parameters,
                                    Callback callback) {
  // The parameters are the whole body, and the function's answer arrives undivided in the reply's
  // response.
  return send("POST", fmt::format("{}/{}", FUNCTION, pathPart(name)), toText(parameters),
              std::string(FUNCTION), std::move(callback));
}

std::string ParseClient::timestampToISODate(std::optional<std::int64_t> seconds) {
  const std::time_t t = seconds ? std::time_t(*seconds)
                                : std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // gmtime_r() fills this local value, unlike gmtime(), which shares one static buffer between
  // callers.
  std::tm utc{};
  gmtime_r(&t, &utc);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: 86399 seconds has year 70 and
  // month 0 and gives "1970-01-01T23:59:59Z".
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace hv
