/*
 * Loads the player's switches from a JSON object and writes them back whole after a change.
 * field() is the one place that ties a key to its member: init(), changeValue() and find() go
 * through it, while toJson() lists the same keys again. A new switch needs both, or it would be
 * read but not saved, or saved but not read.
 */
#include "player/settings.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <utility>

#include "platform/json_reader.h"
#include "platform/log.h"

namespace hv {
namespace {

std::string shapeOfSettings(const nlohmann::json& value) {
  return value.is_object() ? std::string() : "not a JSON object";
}
}  // namespace

bool* SettingsModule::field(std::string_view name) {
  if (name == "sounds") return &sounds;
  if (name == "music") return &music;
  if (name == "notifications") return &notifications;
  if (name == "hints") return &hints;
  if (name == "tapToChain") return &tapToChain;
  if (name == "reducedMotion") return &reducedMotion;
  if (name == "largeText") return &largeText;
  if (name == "leftHanded") return &leftHanded;
  return nullptr;
}

const bool* SettingsModule::find(std::string_view name) const {
  // field() only takes addresses and writes nothing, so the cast is harmless; the result is const
  // again for the caller.
  return const_cast<SettingsModule*>(this)->field(name);
}

void SettingsModule::init() {
  const LoadResult loaded = files_.read(fileName, shapeOfSettings);
  if (!loaded.value) {
    // None: all switches on. Broken (and kept aside by Files): on, and written in the right form.
    if (loaded.broken) save();
    return;
  }
  const nlohmann::json& saved = *loaded.value;
  const std::string path = files_.documentsPath(fileName).string();
  bool sound = true;
  for (auto it = saved.begin(); it != saved.end(); ++it) {
    bool* target = field(it.key());
    if (!target) {
      // Held for toJson(), so that a save does not drop the key.
      extra_[it.key()] = it.value();
    } else if (it->is_boolean()) {
      *target = it->get<bool>();
    } else {
      log::line("{}: \"{}\" is not true or false ({}); it stays {}", path, it.key(), jsonExcerpt(*it, 40),
                *target ? "on" : "off");
      // The loop goes on, so one bad entry does not cost the switches after it.
      sound = false;
    }
  }
  // Copied aside before save() overwrites it; a file Files reports as unreadable is left
  // untouched.
  if (!sound && !loaded.unreadable) {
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
  // Starts from the unknown keys and adds the switches. The two cannot clash, as init() puts a key
  // in extra_ only when field() does not know it.
  nlohmann::json record = extra_;
  record["sounds"] = sounds;
  record["music"] = music;
  record["notifications"] = notifications;
  record["hints"] = hints;
  record["tapToChain"] = tapToChain;
  record["reducedMotion"] = reducedMotion;
  record["largeText"] = largeText;
  record["leftHanded"] = leftHanded;
  return record;
}

bool SettingsModule::save() const {
  return files_.save(fileName, toJson());
}

}  // namespace hv
