#pragma once
// The player's switches (`settings`), kept in "settings_data.json" as one JSON object with the
// keys "sounds", "music", "notifications" and "hints", and the ways of playing "tapToChain",
// "reducedMotion", "largeText" and "leftHanded", each true or false.
//
//   SettingsModule settings(files);
//   settings.init();                      // before anything reads a switch
//   if (settings.hints) ...               // callers read the switches directly
//   settings.changeValue("music", false);  // sets and saves
//
// The four first switches are on, the ways of playing off, until the file says otherwise.
#include <nlohmann/json_fwd.hpp>

#include <string_view>

#include "platform/files.h"

namespace hv {

class SettingsModule {
 public:
  static constexpr std::string_view fileName = "settings_data.json";

  explicit SettingsModule(const Files& files) : files_(files) {}

  // Takes every switch the file holds as true or false; a missing key keeps its default, and keys
  // the game does not know are kept and written back. A file with a switch of another kind is kept
  // aside (the sound switches are still read) and written again in the right form.
  void init();
  // Sets the named switch and saves; false (with a log line naming it) for an unknown name, or
  // when the file could not be written (the switch is set in memory either way).
  bool changeValue(std::string_view field, bool value);
  // Writes the switches; false when the file could not be written.
  bool save() const;

  // The file's contents for the switches as they are now.
  nlohmann::json toJson() const;
  // The named switch ("sounds", "tapToChain", …); null for a name the game does not know.
  const bool* find(std::string_view name) const;

  bool sounds = true;         // sound effects play only while on
  bool music = true;          // the music is muted while off
  bool notifications = true;  // retention reminders and the push registration
  bool hints = true;          // the game scene shows move hints only while on
  // Ways of playing, all off in the standard game.
  bool tapToChain = false;     // chains are tapped piece by piece instead of dragged
  bool reducedMotion = false;  // shakes, bounces and flashes cut, fewer particles
  bool largeText = false;      // popups and the HUD's labels in a larger type
  bool leftHanded = false;     // the HUD's pause button and the booster bar mirrored

 private:
  bool* field(std::string_view name);

  const Files& files_;
  nlohmann::json extra_ = nlohmann::json::object();  // keys the game does not know, kept as found
};

}  // namespace hv
