#pragma once
// Alerts for tests: every call is kept, and the test answers them in its own time.
//
//   RecordingAlerts alerts;
//   ... code under test calls alerts.show(...) ...
//   ASSERT_EQ(alerts.calls().size(), 1u);
//   alerts.answer(0, 0);  // the first alert, its first button
#include <cstddef>
#include <vector>

#include "platform/services/alerts.h"

namespace hv {

class RecordingAlerts final : public Alerts {
 public:
  void show(Alert alert) override;

  const std::vector<Alert>& calls() const { return calls_; }
  // Alerts shown and not answered yet.
  std::size_t openCount() const;
  bool isAnswered(std::size_t call) const { return answered_.at(call); }
  // Answers call `call` with button `button`, as the player would; false (and nothing happens)
  // when that call does not exist, is answered already, or has no such button.
  bool answer(std::size_t call, int button);

 private:
  std::vector<Alert> calls_;
  std::vector<bool> answered_;
};

}  // namespace hv
