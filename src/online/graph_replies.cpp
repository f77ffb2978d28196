/*
 * Decodes replies of the social graph in two layers. object() bounds and parses the text, and
 * idOf() and textOf() then check single fields, so the public readers add only the rules of their
 * own reply. Nothing is kept between calls.
 */
#include "online/graph_replies.h"

#include <algorithm>
#include <cctype>

#include "platform/json_reader.h"

namespace hv {
namespace {

constexpr int kMaxDepth = 8;

std::optional<nlohmann::json> object(std::string_view reply) {
  if (reply.size() > kMaxGraphReplyBytes) return std::nullopt;
  auto parsed = readJson(reply, kMaxDepth);
  if (!parsed.value || !parsed.value->is_object()) return std::nullopt;
  return std::move(parsed.value);
}

// An id is taken whole or not at all: "12_3" gives none, since a shortened id could name somebody
// else.
std::optional<std::string> idOf(const nlohmann::json& entry) {
  const auto id = entry.find("id");
  if (id == entry.end() || !id->is_string()) return std::nullopt;
  const auto& text = id->get_ref<const std::string&>();
  if (text.empty() || text.size() > kMaxGraphIdLength ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); }))
    return std::nullopt;
  return text;
}

std::optional<std::string> textOf(const nlohmann::json& entry, const char* field) {
  const auto value = entry.find(field);
  if (value == entry.end() || !value->is_string()) return std::nullopt;
  std::string text = value->get<std::string>();
  // Long text is shortened, not dropped as an id is: 300 bytes become the first 256.
  if (text.size() > kMaxGraphNameLength) text.resize(kMaxGraphNameLength);
  return text;
}

}  // namespace

std::optional<bool> readPermissionGranted(std::string_view reply, std::string_view permission) {
  const auto body = object(reply);
  if (!body) return std::nullopt;
  const auto data = body->find("data");
  // A readable object without the list means not granted; none is left for text that object()
  // turned down.
  if (data == body->end() || !data->is_array()) return false;
  for (const auto& entry : *data) {
    if (!entry.is_object()) continue;
    const auto name = entry.find("permission"), status = entry.find("status");
    if (name != entry.end() && status != entry.end() && name->is_string() && status->is_string() &&
        *name == permission && *status == "granted")
      return true;
  }
  return false;
}

std::optional<GraphMe> readGraphMe(std::string_view reply) {
  const auto body = object(reply);
  if (!body) return std::nullopt;
  GraphMe me;
  me.id = idOf(*body);
  // The name is read only beside a usable id, while the email stands on its own.
  if (me.id) me.firstName = textOf(*body, "first_name");
  me.email = textOf(*body, "email");
  return me;
}

std::optional<std::vector<std::string>> readGraphFriends(std::string_view reply) {
  const auto body = object(reply);
  if (!body) return std::nullopt;
  const auto data = body->find("data");
  if (data == body->end() || !data->is_array()) return std::nullopt;
  std::vector<std::string> ids;
  for (const auto& entry : *data) {
    // Counts the ids kept, not the entries seen, so skipped entries use up no room.
    if (ids.size() >= kMaxGraphFriends) break;
    if (!entry.is_object()) continue;
    if (auto id = idOf(entry)) ids.push_back(std::move(*id));
  }
  return ids;
}

}  // namespace hv
