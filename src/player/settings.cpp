#include "player/settings.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <utility>

#include "platform/log.h"

namespace hv {
namespace {
constexpr std::array<std::string_view, 4> kFields = {"sounds", "music", "notifications", "hints"};

// A short rendering of an unsound value for the log line that names it.
std::string shortDump(const nlohmann::json& value) {
  std::string text = value.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}
}  // namespace

bool* SettingsModule::field(std::string_view name) {
  if (name == "sounds") return &sounds;
  if (name == "music") return &music;
  if (name == "notifications") return &notifications;
  if (name == "hints") return &hints;
  return nullptr;
}

void SettingsModule::init() {
  const std::optional<nlohmann::json> saved = files_.load(fileName);
  if (!saved) return;  // none, or unreadable and already kept aside by Files: all switches on
  const std::string path = files_.documentsPath(fileName).string();
  bool sound = true;
  if (!saved->is_object()) {
    log::line("{}: not a JSON object; every setting stays on", path);
    sound = false;
  } else {
    for (std::string_view name : kFields) {
      auto it = saved->find(std::string(name));
      if (it == saved->end()) continue;
      if (it->is_boolean()) {
        *field(name) = it->get<bool>();
      } else {
        log::line("{}: \"{}\" is not true or false ({}); it stays {}", path, name, shortDump(*it),
                  *field(name) ? "on" : "off");
        sound = false;
      }
    }
  }
  if (!sound) {
    if (auto aside = files_.keepAside(fileName))
      log::line("{}: the file as found is kept as {}", path, aside->string());
    save();
  }
}

bool SettingsModule::changeValue(std::string_view name, bool value) {
  bool* target = field(name);
  if (!target) {
    log::line("Settings: there is no setting \"{}\"; nothing is changed", name);
    return false;
  }
  *target = value;
  return save();
}

nlohmann::json SettingsModule::toJson() const {
  return {{"sounds", sounds}, {"music", music}, {"notifications", notifications}, {"hints", hints}};
}

bool SettingsModule::save() const {
  return files_.save(fileName, toJson());
}

}  // namespace hv
