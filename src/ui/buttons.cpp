#include "ui/buttons.h"

#include <algorithm>
#include <cmath>

#include "levels/level_catalogue.h"
#include "platform/runtime.h"
#include "player/score_table.h"

namespace hv {
namespace {

constexpr float kLitScale = 1.15f;
constexpr double kHighlightMs = 1000;
// The finger counts as on the button within 0.7 of its size from its centre, each way.
constexpr float kReach = 0.7f;

// The box of an object's content in its own (unscaled) space.
Bounds localBoundsOf(const DisplayObject& object) {
  const auto* group = dynamic_cast<const Group*>(&object);
  if (!group) return object.localBox();
  bool any = false;
  Bounds out;
  for (const auto& child : group->children()) {
    const Bounds b = localBoundsOf(*child);
    const Affine t = child->localTransform();
    for (Point corner :
         {Point{b.xMin, b.yMin}, Point{b.xMax, b.yMin}, Point{b.xMin, b.yMax}, Point{b.xMax, b.yMax}}) {
      const Point p = t.apply(corner);
      if (!any) {
        out = {p.x, p.y, p.x, p.y};
        any = true;
      }
      out.xMin = std::min(out.xMin, p.x);
      out.yMin = std::min(out.yMin, p.y);
      out.xMax = std::max(out.xMax, p.x);
      out.yMax = std::max(out.yMax, p.y);
    }
  }
  return out;
}

bool fingerNear(const DisplayObject& object, const TouchEvent& event) {
  const Bounds b = localBoundsOf(object);
  const Point p = object.contentToLocal({event.x, event.y});
  const float cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
  return std::abs(p.x - cx) <= kReach * b.width() && std::abs(p.y - cy) <= kReach * b.height();
}

void highlight(const UiContext& ui, DisplayObject& object, ButtonState& state, bool lit, bool sounds) {
  if (state.isHighlighted == lit) return;
  state.isHighlighted = lit;
  state.highlightTween.cancel();
  if (!state.startScale) state.startScale = object.xScale;
  const float scale = lit ? *state.startScale * kLitScale : *state.startScale;
  state.highlightTween =
      ui.runtime.tweens().to(object.shared_from_this(), {.time = kHighlightMs,
                                                         .ease = ui.viewOptions().bounce(ease::outJelly),
                                                         .xScale = scale,
                                                         .yScale = scale});
  if (lit && sounds && ui.playSound) ui.playSound("btn_press", 1.0f);
}

// The touch handling both kinds of button share; `act` runs when a lit button is released. A
// button answers only for the touch it holds: the later phases of any other touch pass it by.
bool handleTouch(const UiContext& ui, DisplayObject& object, ButtonState& state, const TouchEvent& event,
                 bool isNewButton, const std::function<void()>& act) {
  // The action may remove the button; it lives until the handler is done.
  auto keep = object.shared_from_this();
  auto& touches = ui.runtime.touches();
  if (event.phase == TouchPhase::Began) {
    // A second finger on a held button is claimed (by a newButton) but not taken.
    if (!state.isEnabled || state.isFocus) return isNewButton;
    touches.setFocus(keep, event.id);
    state.isFocus = true;
    state.touchId = event.id;
    highlight(ui, object, state, true, isNewButton);
    return true;
  }
  if (!state.isFocus || state.touchId != event.id) return false;
  if (event.phase == TouchPhase::Moved) {
    highlight(ui, object, state, fingerNear(object, event), isNewButton);
    return true;
  }
  touches.clearFocus(event.id);
  state.isFocus = false;
  const bool lit = state.isHighlighted;
  if (lit) highlight(ui, object, state, false, isNewButton);
  // A cancelled touch, or one on a button disabled while held, only darkens it.
  if (!lit || event.phase == TouchPhase::Cancelled || !state.isEnabled) return true;
  if (isNewButton && ui.playSound) ui.playSound("btn_release", 1.0f);
  if (act) act();
  return true;
}

}  // namespace

void Button::setHighlight(bool lit) {
  highlight(ui_, *this, state, lit, true);
}

std::shared_ptr<Button> newButton(const UiContext& ui, Group* parent, ButtonOptions options) {
  auto button = make<Button>(parent, ui);
  auto& display = ui.runtime.display();
  if (!options.background.empty()) button->background = display.image(button.get(), options.background).get();
  if (!options.icon.empty()) button->icon = display.imageFile(button.get(), options.icon).get();
  if (options.label) {
    auto label = display.embossedText(
        button.get(),
        {.text = options.label->text, .font = options.label->font, .fontSize = options.label->size});
    label->color = options.label->colour;
    button->label = label.get();
  }
  button->onRelease = std::move(options.onRelease);
  Button* self = button.get();  // the listener lives in the button, so it never outlives it
  button->setTouchListener([self](const TouchEvent& event) {
    return handleTouch(self->ui_, *self, self->state, event, true, [self] {
      if (self->onRelease) self->onRelease(*self);
    });
  });
  return button;
}

std::shared_ptr<ButtonState> CreateButton(const UiContext& ui, const std::shared_ptr<DisplayObject>& object,
                                          std::function<void(DisplayObject&)> releasedAction) {
  auto state = std::make_shared<ButtonState>();
  DisplayObject* self = object.get();
  object->setTouchListener([ui, self, state, action = std::move(releasedAction)](const TouchEvent& event) {
    return handleTouch(ui, *self, *state, event, false, [&] {
      if (action) action(*self);
    });
  });
  return state;
}

int GetStarsForLevel(const LevelCatalogue& catalogue, const Files& files, int level,
                     std::optional<std::int64_t> score) {
  const LevelDefinition* definition = catalogue.level(level);
  if (!definition) return 0;
  if (!score) {
    if (auto table = ScoreTable::load(files)) score = table->bestScore(level);
  }
  if (!score) return 0;
  return GetStarsForLevel(catalogue, level, *score);
}

int GetStarsForLevel(const LevelCatalogue& catalogue, int level, std::int64_t score) {
  const LevelDefinition* definition = catalogue.level(level);
  if (!definition) return 0;
  const auto& stars = definition->Stars;
  if (score >= stars[2]) return 3;
  if (score >= stars[1]) return 2;
  if (score >= stars[0]) return 1;
  return 0;
}

float DistanceBetweenPoints(float x1, float y1, float x2, float y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

}  // namespace hv
