#pragma once
// The system's busy spinner, shown over everything while the game waits on something outside it
// (opening the store page, a login). The drawn one lives in the display tree.
#include <vector>

namespace hv {

class ActivityIndicator {
 public:
  virtual ~ActivityIndicator() = default;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isShowing() const = 0;
};

// Keeps the order of calls: true for show, false for hide.
class RecordingActivityIndicator final : public ActivityIndicator {
 public:
  void show() override {
    calls.push_back(true);
    showing_ = true;
  }
  void hide() override {
    calls.push_back(false);
    showing_ = false;
  }
  bool isShowing() const override { return showing_; }

  std::vector<bool> calls;

 private:
  bool showing_ = false;
};

}  // namespace hv
