#pragma once
// The one way outside JSON (save files, levels, tables, replies) becomes a value: it never throws,
// refuses nesting deeper than the formats need, and says in plain words what was wrong.
//
//   auto parsed = readJson(text);
//   if (!parsed.value) log::line("{}: {}", path, parsed.error);
//
// jsonExcerpt() gives a bounded text of a value for log lines, whatever its size.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// Deeper than any file of the game needs (a level is four levels deep, a sheet table five).
inline constexpr int kMaxJsonDepth = 64;

struct JsonRead {
  std::optional<nlohmann::json> value;
  std::string error;  // empty when value is set
};

// Parses `text` as one JSON document. Any fault (syntax, a number out of range, nesting deeper
// than `maxDepth`) gives no value and an error that names it.
JsonRead readJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// The value as compact JSON, cut to at most `maxLength` characters (with "..." when cut).
std::string jsonExcerpt(const nlohmann::json& value, std::size_t maxLength = 120);

}  // namespace hv
