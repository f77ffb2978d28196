#pragma once
// What the menu popups of the shell (settings, about, new area, basic) need from the
// application. Everything outside the game comes in as a hook; an empty hook leaves its button
// greyed and idle.
#include <functional>
#include <memory>
#include <string>

#include "platform/device.h"
#include "ui/buttons.h"

namespace hv {

class MusicManager;
class Shape;
class ParticleSystem;
class SettingsModule;

// Addresses of the outside world; they come from the build's configuration.
struct MenuAddresses {
  std::string supportMail;   // where feedback mail goes
  std::string website;       // the maker's web site
  std::string facebookPage;  // the game's page, linked from a brag post
};

// A post on the player's wall.
struct BragPost {
  std::string name;
  std::string link;
  std::string description;
};

struct MenuPopupContext {
  UiContext ui;
  SettingsModule& settings;
  MusicManager* backgroundMusic = nullptr;  // muted and unmuted by the music switch
  ParticleSystem* particles = nullptr;      // the new area's confetti; none: no confetti
  DeviceInfo device{};                      // the facts of the feedback mail
  std::string accountId{};                  // the online account, empty while there is none
  MenuAddresses addresses{};
  // Opens a web or "mailto:" address in the system's browser or mail composer.
  std::function<void(const std::string& address)> openAddress{};
  // The notifications switch changed: on schedules the reminders and registers the device for
  // pushes, off cancels every pending notification and removes the registration.
  std::function<void(bool on)> notificationsSwitched{};
  // Posts on the player's wall (logging in first when needed); none: bragging waits for it.
  std::function<void(const BragPost&)> postToWall{};
  // The online account's Facebook login and logout; none: "Connect" stays greyed and idle.
  using Done = std::function<void()>;
  std::function<bool()> isLoggedIn{};
  std::function<void(Done success, Done failure)> login{};
  std::function<void(Done success, Done failure)> logout{};
  // Fills a circle with the logged-in player's own picture; none: the Logout row shows none.
  std::function<void(const std::shared_ptr<Shape>&)> fillPlayerPicture{};
};

}  // namespace hv
