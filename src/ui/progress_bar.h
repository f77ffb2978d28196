#pragma once
// A horizontal progress bar: the full bar over the empty one, masked so that only the filled share
// of it shows. It is built empty; setValue slides the fill, brightening it while it moves.
#include <memory>

#include "platform/anim/tweens.h"
#include "platform/display/display.h"

namespace hv {

class CVProgressBar : public Group {
 public:
  static constexpr double kDefaultMs = 500;
  // How bright the fill gets while it moves (exposure stops).
  static constexpr float kBrightExposure = 0.3f;

  static std::shared_ptr<CVProgressBar> create(Display& display, Tweens& tweens, Group* parent);
  explicit CVProgressBar(Tweens& tweens) : tweens_(tweens) {}
  ~CVProgressBar() override;

  // Fills `fraction` (0..1; more counts as 1) of the bar over `ms` with an ease-out. A full bar
  // ignores further values above 1; a new value replaces a running fill without brightening again.
  void setValue(float fraction, double ms = kDefaultMs);

  float currentPercentage() const { return currentPercentage_; }
  bool isFilling() const { return slide_.isActive(); }
  Image& fill() const { return *fill_; }
  // The fill's mask offset that shows `fraction` of the bar.
  float maskXFor(float fraction) const;

 private:
  void brighten(float to, double ms);

  Tweens& tweens_;
  std::shared_ptr<Image> empty_;
  std::shared_ptr<Image> fill_;
  float currentPercentage_ = 0;
  ScopedTween slide_;
  ScopedTween glow_;
};

}  // namespace hv
