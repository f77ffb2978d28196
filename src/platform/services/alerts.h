#pragma once
// Native alerts: a title, a message and buttons; the player's choice comes back by index.
//
//   alerts.show({.title = "Progress Not Saved", .message = text, .buttons = {"OK"},
//                .onChoice = [](int button) { ... }});  // 0 is the first button
//
// DisplayAlerts draws them in the display tree on the desktop; RecordingAlerts keeps them for
// tests, which answer them.
#include <functional>
#include <string>
#include <vector>

namespace hv {

struct Alert {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // none: one "OK"
  std::function<void(int button)> onChoice;
};

class Alerts {
 public:
  virtual ~Alerts() = default;
  // Shows the alert at once, or after every alert shown before it has been answered. Never waits.
  virtual void show(Alert alert) = 0;
};

}  // namespace hv
