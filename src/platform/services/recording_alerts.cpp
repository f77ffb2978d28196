/*
 * Keeps shown alerts and their answered flags in two vectors that share an index, so both must
 * grow together.
 */
#include "platform/services/recording_alerts.h"

#include <algorithm>

namespace hv {

void RecordingAlerts::show(Alert alert) {
  if (alert.buttons.empty()) alert.buttons = {"OK"};
  calls_.push_back(std::move(alert));
  answered_.push_back(false);
}

std::size_t RecordingAlerts::openCount() const {
  return std::size_t(std::count(answered_.begin(), answered_.end(), false));
}

bool RecordingAlerts::answer(std::size_t call, int button) {
  if (call >= calls_.size() || answered_[call]) return false;
  if (button < 0 || std::size_t(button) >= calls_[call].buttons.size()) return false;
  // Set before the callback runs, so a nested answer to the same call returns false.
  answered_[call] = true;
  // A copy: the callback may show another alert, which grows the list.
  auto onChoice = calls_[call].onChoice;
  if (onChoice) onChoice(button);
  return true;
}

}  // namespace hv
