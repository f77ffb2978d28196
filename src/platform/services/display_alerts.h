#pragma once
// Alerts drawn in the display tree, for the desktop: a modal layer on top of the stage (a dimmed
// screen that takes every touch, a panel with the title, the message and a row of buttons). The
// frame loop never waits for it: the choice arrives later, from the touch that makes it. Alerts
// shown while one is on screen wait their turn.
#include <deque>
#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/listener_list.h"
#include "platform/services/alerts.h"

namespace hv {

class Runtime;

class DisplayAlerts final : public Alerts {
 public:
  struct Style {
    std::string titleFont;  // family names of the fonts; empty: the default font
    std::string messageFont;
  };

  DisplayAlerts(Runtime& runtime, Style style = {});
  ~DisplayAlerts() override;
  DisplayAlerts(const DisplayAlerts&) = delete;
  DisplayAlerts& operator=(const DisplayAlerts&) = delete;

  void show(Alert alert) override;

  // The layer of the alert on screen (named "alert"; its buttons "alert_button_0", ...), or null.
  Group* layer() const { return layer_.get(); }
  // Alerts shown and not answered, the one on screen included.
  std::size_t pending() const { return queue_.size(); }

 private:
  void present();
  void choose(int button);

  Runtime& runtime_;
  Style style_;
  std::deque<Alert> queue_;  // the front one is on screen
  std::shared_ptr<Group> layer_;
  ScopedListener frameListener_;
};

}  // namespace hv
