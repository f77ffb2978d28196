#include "platform/services/social_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

#include "platform/log.h"
#include "platform/services/url_services.h"

namespace hv {
namespace {

constexpr std::size_t kMaxTokenLength = 512;
constexpr std::int64_t kMaxExpiresIn = 400LL * 24 * 3600;  // over a year is not a token we keep

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX and '+' decoded; nullopt for a broken escape.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must be there: in "%4" i + 2 equals the size, 2, so it is refused, while "%2F"
      // gives 2 * 16 + 15 = 47, a slash.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += char(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool isLoopbackOrHttps(std::string_view url) {
  if (url.starts_with("https://")) return url.size() > 8;
  if (!url.starts_with("http://")) return false;
  const std::string_view rest = url.substr(7);
  const auto hostEnd = rest.find_first_of(":/");
  const std::string_view host = rest.substr(0, hostEnd);
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

// A path of the graph: letters, digits, '_', '-' and '/' between parts, never "..".
bool isGraphPath(std::string_view path) {
  if (path.empty() || path.size() > 256 || path.front() == '/' || path.find("..") != std::string_view::npos)
    return false;
  // The path is appended to the base address without escaping, so characters such as '?', '#' and
  // '%' must stay out: "me/feed" passes, "me?x=1" does not.
  return std::all_of(path.begin(), path.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '/'; });
}

// A string goes in without the quotes that dump would add; the number 5 becomes the text 5.
std::string parameterText(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Makes 32 hex digits, eight from each draw, lowest four bits first: a draw of 0x1a adds
// "a1000000".
std::string randomState() {
  std::random_device device;
  std::string state;
  static constexpr char hex[] = "0123456789abcdef";
  while (state.size() < 32) {
    const unsigned value = device();
    for (int i = 0; i < 8; ++i) state += hex[(value >> (4 * i)) & 15];
  }
  return state;
}

// Gives a local refusal a JSON body, {"error":{"message":"not logged in"}} for one, so the
// listener has text to parse as with a reply.
SocialEvent failedRequest(std::string_view why) {
  return {.type = "request",
          .isError = true,
          .response = nlohmann::json({{"error", {{"message", std::string(why)}}}}).dump()};
}

}  // namespace

// The first check that fails returns with ok still false. For "GET
// /?state=ab&access_token=T&expires_in=60 HTTP/1.1" and the expected state "ab", the target is cut
// out between the two spaces, its query is split at '&', and the result holds the token T and 60
// seconds.
LoginRedirect readLoginRedirect(std::string_view request, std::string_view expectedState) {
  LoginRedirect out;
  if (request.size() > kMaxRedirectBytes) {
    out.error = "the login's answer is too long";
    return out;
  }
  const auto lineEnd = request.find("\r\n");
  const std::string_view line = request.substr(0, lineEnd);
  if (!line.starts_with("GET ")) {
    // poll tells a stray request from a failed login by the opening words "not the login's
    // answer", so the messages that share them must keep that start.
    out.error = "not the login's answer (no GET)";
    return out;
  }
  const std::string_view rest = line.substr(4);
  const auto space = rest.find(' ');
  if (space == std::string_view::npos || !rest.substr(space + 1).starts_with("HTTP/1.")) {
    out.error = "not the login's answer (no HTTP request line)";
    return out;
  }
  const std::string_view target = rest.substr(0, space);
  const auto question = target.find('?');
  // login gives the browser "/" as the redirect path, so a request for another path, or one
  // without a query, is not the answer.
  if (question == std::string_view::npos || target.substr(0, question) != "/") {
    out.error = "not the login's answer";
    return out;
  }
  std::string_view query = target.substr(question + 1);
  std::optional<std::string> state, token, expires, error;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    // A part without '=' is skipped. When a name is repeated, the last value stays.
    if (eq == std::string_view::npos) continue;
    const auto name = pair.substr(0, eq);
    // Decoded only after the split, so an escaped '&' or '=' stays part of the value.
    auto value = percentDecode(pair.substr(eq + 1));
    if (!value) {
      out.error = "the login's answer has a broken escape";
      return out;
    }
    if (name == "state")
      state = std::move(value);
    else if (name == "access_token")
      token = std::move(value);
    else if (name == "expires_in")
      expires = std::move(value);
    else if (name == "error")
      error = std::move(value);
  }
  if (!state) {
    out.error = "not the login's answer";
    return out;
  }
  // Compared before the error and the token are looked at, so an answer to another login can
  // neither put its text in the log nor supply a token. An empty expected state matches nothing,
  // not even an empty state parameter.
  if (expectedState.empty() || *state != expectedState) {
    out.error = "the login's answer is for another login (state differs)";
    return out;
  }
  if (error) {
    // The page's own word for it, printable and short, as it goes to the log; an empty one still
    // names the refusal.
    std::string said;
    for (const unsigned char c : error->substr(0, 64))
      if (std::isprint(c)) said += char(c);
    out.error = said.empty() ? "the login page turned the login down" : said;
    return out;
  }
  // The token later goes into an Authorization header, so spaces, line breaks and other
  // non-graphic characters are refused.
  if (!token || token->empty() || token->size() > kMaxTokenLength ||
      !std::all_of(token->begin(), token->end(), [](unsigned char c) { return std::isgraph(c); })) {
    out.error = "the login's answer has no usable token";
    return out;
  }
  std::int64_t seconds = 0;
  // A lifetime that is missing, overflows, is zero or negative, or exceeds 34,560,000 seconds (400
  // days) is refused.
  if (!expires || expires->empty() ||
      std::from_chars(expires->data(), expires->data() + expires->size(), seconds).ec != std::errc() ||
      seconds <= 0 || seconds > kMaxExpiresIn) {
    out.error = "the login's answer has no usable expiry";
    return out;
  }
  out.ok = true;
  out.token = std::move(*token);
  out.expiresIn = seconds;
  return out;
}

// ---- no network ----

void UnavailableSocialService::login(std::string_view, SocialListener listener, std::vector<std::string>) {
  listener_ = std::move(listener);
  log::line("Social login: not available (no graph address is configured)");
  if (listener_) listener_({.type = "session", .phase = "loginFailed"});
}

void UnavailableSocialService::request(std::string_view, std::string_view, const nlohmann::json&) {
  // Before the first login there is no listener, and the refusal goes nowhere.
  if (listener_) listener_(failedRequest("not available"));
}

void UnavailableSocialService::showDialog(std::string_view, const nlohmann::json&) {
  log::line("Social dialog: not available (no graph address is configured)");
}

void UnavailableSocialService::logout() {
  if (listener_) listener_({.type = "session", .phase = "logout"});
}

// ---- the desktop's graph ----

GraphSocialService::GraphSocialService(Net& net, Options options)
    : net_(net), options_(std::move(options)), alive_(std::make_shared<bool>(true)) {
  // Paths are appended directly to the address, hence the closing slash. An empty address stays
  // empty and turns the service off without a log line.
  if (!options_.graphUrl.empty() && options_.graphUrl.back() != '/') options_.graphUrl += '/';
  ready_ = isLoopbackOrHttps(options_.graphUrl);
  if (!options_.graphUrl.empty() && !ready_)
    log::line("Social: graphUrl must be https, or http on a loopback address; the social login is off");
}

// Reply callbacks hold their own share of the flag, so one that runs later sees false and returns
// before it touches the destroyed object.
GraphSocialService::~GraphSocialService() {
  *alive_ = false;
  closeLogin();
}

void GraphSocialService::send(const SocialEvent& event) {
  if (listener_) listener_(event);
}

// The app id becomes part of the address, so only digits pass. The reply is ignored, and its
// callback holds no pointer to this object.
void GraphSocialService::publishInstall(std::string_view appId) {
  if (!ready_ || appId.empty() ||
      !std::all_of(appId.begin(), appId.end(), [](unsigned char c) { return std::isdigit(c); }))
    return;
  net_.request({.method = "POST",
                .url = options_.graphUrl + std::string(appId) + "/activities",
                .headers = {{"Content-Type", "application/json"}},
                .body = R"({"event":"MOBILE_APP_INSTALL"})",
                .timeoutMs = options_.requestTimeoutMs},
               [](const HttpReply&) {});
}

void GraphSocialService::login(std::string_view appId, SocialListener listener,
                               std::vector<std::string> permissions) {
  // Replaced before any check, so even an immediate refusal reaches the new listener.
  listener_ = std::move(listener);
  if (!ready_) {
    queued_.push_back({.type = "session", .phase = "loginFailed"});
    return;
  }
  // The held token is reused only when it covers every permission asked for and has more than 60
  // seconds left: with an expiry of 1000 it still serves at 939, but not at 940.
  const std::int64_t now = options_.nowSeconds ? options_.nowSeconds() : 0;
  const bool allAsked = std::all_of(permissions.begin(), permissions.end(), [&](const std::string& p) {
    return std::find(asked_.begin(), asked_.end(), p) != asked_.end();
  });
  // A session that stands and asks nothing new answers at once, as the phone's library does.
  if (!token_.empty() && expiry_ > now + 60 && allAsked) {
    queued_.push_back({.type = "session", .phase = "login", .token = token_, .expiration = expiry_});
    return;
  }
  // A login that is still waiting is dropped without an event of its own.
  closeLogin();
  // The page is asked for old and new permissions together: {a, b} held and {b, c} wanted gives a,
  // b, c. asked_ itself changes only when poll accepts a token, so a failed login leaves it as it
  // was.
  pendingPermissions_ = asked_;
  for (auto& p : permissions)
    if (std::find(pendingPermissions_.begin(), pendingPermissions_.end(), p) == pendingPermissions_.end())
      pendingPermissions_.push_back(p);

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname reads it back for the redirect address.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 4) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    log::line("Social login: cannot listen on 127.0.0.1 for the login's answer ({})", std::strerror(errno));
    if (fd >= 0) ::close(fd);
    queued_.push_back({.type = "session", .phase = "loginFailed"});
    return;
  }
  listenSocket_ = fd;
  state_ = randomState();
  received_.clear();
  loginStartedMs_ = options_.nowMs ? options_.nowMs() : 0;
  std::string scope;
  for (const auto& p : pendingPermissions_) scope += (scope.empty() ? "" : ",") + p;
  const std::string redirect = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  loginAddress_ = options_.graphUrl + "dialog/oauth?client_id=" + percentEncode(appId) +
                  "&redirect_uri=" + percentEncode(redirect) + "&state=" + state_ +
                  "&scope=" + percentEncode(scope);
  log::line("Social login: log in at {}", loginAddress_);
  // Not a failure: the socket goes on listening, so an address opened by hand still completes the
  // login.
  if (!options_.openUrl || !options_.openUrl(loginAddress_))
    log::line("Social login: no browser took the address; open it by hand to log in");
}

// Stops waiting without sending an event. With both descriptors at -1 a repeated call closes
// nothing, and waitingForLogin turns false; loginAddress_ is kept.
void GraphSocialService::closeLogin() {
  if (client_ >= 0) ::close(client_);
  if (listenSocket_ >= 0) ::close(listenSocket_);
  client_ = listenSocket_ = -1;
  state_.clear();
  received_.clear();
}

void GraphSocialService::endLogin(SocialEvent event) {
  closeLogin();
  queued_.push_back(std::move(event));
}

void GraphSocialService::poll() {
  if (listenSocket_ >= 0) {
    // Takes one connection at a time. The call does not block: when nobody has connected it
    // returns -1, and a later poll tries again.
    if (client_ < 0) client_ = ::accept4(listenSocket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client_ >= 0) {
      char buffer[2048];
      // Reads what has come so far; received_ carries an unfinished request over to the next poll.
      // The size check inside the loop keeps it to at most 8192 + 2048 bytes.
      for (;;) {
        const auto got = ::recv(client_, buffer, sizeof buffer, 0);
        if (got > 0) {
          received_.append(buffer, std::size_t(got));
          if (received_.size() > kMaxRedirectBytes) break;
          continue;
        }
        // Zero means the other side closed. The blank line added here makes the check below treat
        // the request as complete; when there is merely no data yet, nothing is added and the next
        // poll reads on.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
          received_ += "\r\n\r\n";  // the browser hung up: take what came
        }
        break;
      }
      if (received_.size() > kMaxRedirectBytes || received_.find("\r\n\r\n") != std::string::npos) {
        const LoginRedirect answer = readLoginRedirect(received_, state_);
        // A stray request, such as one for the site's icon, gets a 404 and the login goes on
        // waiting. Any other refusal ends the login.
        const bool notOurs = !answer.ok && answer.error.starts_with("not the login's answer");
        const std::string page = answer.ok ? "You are logged in. You can go back to Harvora now."
                                           : "The login did not succeed. Go back to Harvora and try again.";
        const std::string body = "<!doctype html><p>" + page + "</p>\n";
        const std::string reply = std::string(notOurs ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                                  "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body;
        (void)!::send(client_, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(client_);
        // Reset so that the next poll can accept another connection if the login is still open.
        client_ = -1;
        received_.clear();
        if (answer.ok) {
          const std::int64_t now = options_.nowSeconds ? options_.nowSeconds() : 0;
          // Stored before the event is queued, so a listener that calls request on hearing "login"
          // finds the token. The lifetime becomes a point in time: 3600 seconds received at 1000
          // expire at 4600.
          token_ = answer.token;
          expiry_ = now + answer.expiresIn;
          asked_ = pendingPermissions_;
          endLogin({.type = "session", .phase = "login", .token = token_, .expiration = expiry_});
        } else if (!notOurs) {
          log::line("Social login: refused the answer: {}", answer.error);
          endLogin({.type = "session", .phase = "loginFailed"});
        }
      }
    }
    // The socket is tested again because endLogin above may have closed it. Without a nowMs clock
    // a login does not time out.
    if (listenSocket_ >= 0 && options_.nowMs &&
        options_.nowMs() - loginStartedMs_ > options_.loginTimeoutMs) {
      log::line("Social login: no answer from the browser in time");
      endLogin({.type = "session", .phase = "loginFailed"});
    }
  }
  // The queue is emptied before sending because a listener may call login or request, which append
  // to it. Such events wait for the next poll.
  auto events = std::move(queued_);
  queued_.clear();
  for (const auto& event : events) send(event);
}

void GraphSocialService::request(std::string_view path, std::string_view method,
                                 const nlohmann::json& parameters) {
  // Refusals are queued rather than sent, so the listener is not called from inside this call.
  if (!ready_ || token_.empty()) return queued_.push_back(failedRequest("not logged in"));
  if (!isGraphPath(path)) return queued_.push_back(failedRequest("not a graph path"));
  const std::string verb = method.empty() ? "GET" : std::string(method);
  if (verb != "GET" && verb != "POST" && verb != "DELETE")
    return queued_.push_back(failedRequest("not a graph method"));
  HttpRequest http{.method = verb,
                   .url = options_.graphUrl + std::string(path),
                   .headers = {{"Authorization", "Bearer " + token_}},
                   .timeoutMs = options_.requestTimeoutMs};
  // A GET carries its parameters in the address, {"limit": 5} adding "?limit=5". The other methods
  // send them as a JSON body, "{}" when they are not an object.
  if (verb == "GET") {
    std::string query;
    if (parameters.is_object())
      for (const auto& [name, value] : parameters.items())
        query +=
            (query.empty() ? "?" : "&") + percentEncode(name) + "=" + percentEncode(parameterText(value));
    http.url += query;
  } else {
    http.headers.push_back({"Content-Type", "application/json"});
    http.body = parameters.is_object() ? parameters.dump() : "{}";
  }
  auto alive = alive_;
  // The reply goes to the listener set when it arrives, which may not be the one set when the
  // request was made. The flag has to be tested before any member is used.
  net_.request(std::move(http), [this, alive](const HttpReply& reply) {
    if (!*alive) return;
    SocialEvent event{.type = "request", .isError = !reply.ok()};
    // A status of 0 or a body over 1 MiB leaves response unset, and the oversized body counts as
    // an error even if the reply was ok.
    if (reply.status != 0 && reply.body.size() <= kMaxReplyBytes) event.response = reply.body;
    if (reply.body.size() > kMaxReplyBytes) event.isError = true;
    send(event);
  });
}

void GraphSocialService::showDialog(std::string_view action, const nlohmann::json& parameters) {
  // The desktop has no dialog of the network's own: the invitation goes straight to the graph,
  // which picks the friends the filter names.
  request(action, "POST", parameters);
}

// Purely local: nothing is sent to the graph. Clearing asked_ makes the next login ask for its own
// permissions only, and a login still waiting is dropped.
void GraphSocialService::logout() {
  token_.clear();
  expiry_ = 0;
  asked_.clear();
  closeLogin();
  queued_.push_back({.type = "session", .phase = "logout"});
}

// ---- for tests ----

void RecordingSocialService::login(std::string_view appId, SocialListener listener,
                                   std::vector<std::string> permissions) {
  listener_ = std::move(listener);
  logins.push_back({std::string(appId), std::move(permissions)});
}

void RecordingSocialService::request(std::string_view path, std::string_view method,
                                     const nlohmann::json& parameters) {
  // An empty method is kept as "GET", the same default GraphSocialService applies.
  requests.push_back({std::string(path), method.empty() ? "GET" : std::string(method), parameters});
}

void RecordingSocialService::showDialog(std::string_view action, const nlohmann::json& parameters) {
  // Dialogs share the Request type, with the method left empty.
  dialogs.push_back({std::string(action), "", parameters});
}

void RecordingSocialService::emit(const SocialEvent& event) const {
  if (listener_) listener_(event);
}

}  // namespace hv
