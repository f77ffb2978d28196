/*
 * Puts a dimmed, touch-catching layer with a spinner on the stage and takes it away again. The
 * layer pointer doubles as the shown state, so show() and hide() can each be repeated without
 * effect.
 */
#include "ui/screen_activity_indicator.h"

#include "platform/runtime.h"
#include "ui/activity_indicator.h"

namespace hv {

ScreenActivityIndicator::ScreenActivityIndicator(Runtime& runtime, ParticleSystem& particles)
    : runtime_(runtime), particles_(particles) {}

ScreenActivityIndicator::~ScreenActivityIndicator() {
  // Otherwise the layer could stay on the stage and go on taking touches.
  hide();
}

void ScreenActivityIndicator::show() {
  // Calls are not counted: one hide() ends any number of shows.
  if (layer_) return;
  Display& display = runtime_.display();
  layer_ = display.group(&runtime_.stage());
  layer_->name = "activity";
  auto dim = display.rect(layer_.get(), display.centerX(), display.centerY(), display.contentWidth(),
                          display.contentHeight());
  dim->fill = {0, 0, 0, 1};
  dim->alpha = 0.3f;
  dim->isHitTestable = true;
  dim->setTouchListener([](const TouchEvent&) { return true; });
  spinner_ = CVActivityIndicator::create(particles_, display.resources(), layer_.get());
  spinner_->x = display.centerX();
  spinner_->y = display.centerY();
  spinner_->start();
}

void ScreenActivityIndicator::hide() {
  if (!layer_) return;
  if (spinner_) spinner_->stop();
  spinner_.reset();
  layer_->removeSelf();
  layer_.reset();
}

}  // namespace hv
