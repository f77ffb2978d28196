#include "platform/json_reader.h"

#include <fmt/format.h>

namespace hv {

namespace {

struct TooDeep {};

}  // namespace

JsonRead readJson(std::string_view text, int maxDepth) {
  JsonRead result;
  // The callback sees each opening bracket with the depth it opens at; stopping there keeps a
  // hostile file from ever building (or later printing) a value deeper than the limit.
  auto guard = [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    result.value = nlohmann::json::parse(text.begin(), text.end(), guard);
  } catch (const TooDeep&) {
    result.error = fmt::format("nested deeper than {} levels", maxDepth);
  } catch (const nlohmann::json::out_of_range&) {
    result.error = "a number is too large";
  } catch (const nlohmann::json::exception& e) {
    // The library's text names the line and column; its "[json.exception...]" prefix is noise.
    std::string what = e.what();
    if (auto at = what.find("] "); what.starts_with("[json.exception") && at != std::string::npos) {
      what.erase(0, at + 2);
    }
    result.error = "not valid JSON (" + what + ")";
  } catch (const std::exception& e) {
    result.error = std::string("not readable as JSON (") + e.what() + ")";
  }
  if (!result.value && result.error.empty()) result.error = "not valid JSON";
  return result;
}

std::string jsonExcerpt(const nlohmann::json& value, std::size_t maxLength) {
  std::string text;
  try {
    text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "(unprintable value)";
  }
  if (text.size() > maxLength) {
    text.resize(maxLength);
    text += "...";
  }
  return text;
}

}  // namespace hv
