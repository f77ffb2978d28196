/*
 * Shows a fraction of the full bar by sliding a mask across its picture. setValue() starts the
 * slide and brightens the fill, and the slide's completion fades the glow out again through
 * brighten(0). The slide and the glow are separate tweens, so either can be replaced without the
 * other.
 */
#include "ui/progress_bar.h"

#include <algorithm>

namespace hv {

std::shared_ptr<CVProgressBar> CVProgressBar::create(Display& display, Tweens& tweens, Group* parent) {
  auto bar = std::make_shared<CVProgressBar>(tweens);
  if (parent) parent->insert(bar);
  bar->empty_ = display.image(bar.get(), "progressbar_empty");
  bar->fill_ = display.image(bar.get(), "progressbar_full");
  bar->fill_->mask = display.mask("graphics/progressbar_mask.png");
  bar->fill_->maskX = bar->maskXFor(0);
  return bar;
}

CVProgressBar::~CVProgressBar() = default;

// For a bar 200 wide, 0.25 gives -150, 0 gives -200 and 1 gives 0.
float CVProgressBar::maskXFor(float fraction) const {
  // The mask's window is as wide as the bar: moved left by the unfilled share, it shows the rest.
  return (std::clamp(fraction, 0.f, 1.f) - 1) * fill_->width();
}

void CVProgressBar::brighten(float to, double ms) {
  glow_.cancel();
  // Starts from the exposure now showing, so a glow cut short does not jump.
  const float from = fill_->fillEffect.kind == FillEffect::Kind::Exposure ? fill_->fillEffect.exposure : 0;
  fill_->fillEffect.kind = FillEffect::Kind::Exposure;
  std::weak_ptr<DisplayObject> weak = fill_;
  glow_ = tweens_.value(
      from, to,
      {.time = ms,
       .onComplete =
           [weak, to] {
             // The effect is dropped only after a fade to 0; a brightened fill keeps it.
             if (auto f = weak.lock(); f && to == 0) f->fillEffect = {};
           }},
      [weak](float v) {
        if (auto f = weak.lock()) f->fillEffect.exposure = v;
      },
      weak);
}

void CVProgressBar::setValue(float fraction, double ms) {
  if (currentPercentage_ >= 1 && fraction > 1) return;
  fraction = std::min(fraction, 1.f);
  // A slide still running has already started the glow, so only the slide is replaced.
  if (slide_.isActive())
    slide_.cancel();
  else
    brighten(kBrightExposure, ms / 2);
  std::weak_ptr<DisplayObject> self = weak_from_this();
  slide_ = tweens_.to(
      fill_, {.time = ms, .ease = ease::outQuad, .maskX = maskXFor(fraction), .onComplete = [this, self, ms] {
                if (self.lock()) brighten(0, ms / 2);
              }});
  currentPercentage_ = fraction;
}

}  // namespace hv
