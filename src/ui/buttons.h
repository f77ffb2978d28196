#pragma once
// The game's buttons and small helpers shared by every screen:
//   newButton        a button group made of a sprite frame, an icon and an embossed label
//   CreateButton     turns any display object into a button that calls its releasedAction
//   GetStarsForLevel the stars (0..3) a score earns on a level
//   DistanceBetweenPoints
// A button lights up (grows 15% with a jelly ease) while the finger that went down on it is near
// it, and acts when that finger lifts while it is lit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/anim/tweens.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/text.h"
#include "ui/view_options.h"

namespace hv {

class Runtime;
struct LevelCatalogue;
class Files;

// What buttons need from the application: the runtime (display, tweens, touch focus) and the
// sound player (PlaySoundEffect); an empty sound player plays nothing. `view` gives the player's
// ways of seeing (large text, reduced motion); empty counts as the standard game.
struct UiContext {
  Runtime& runtime;
  std::function<void(std::string_view id, float volume)> playSound;
  std::function<ViewOptions()> view{};

  ViewOptions viewOptions() const { return view ? view() : ViewOptions{}; }
};

struct ButtonLabel {
  std::string text;
  std::string font = "GrilledCheeseBTNToasted";
  float size = 30;
  Color colour{1, 1, 1, 1};
};

class Button;

struct ButtonOptions {
  std::string background;  // a frame of the game's sprite sheet; empty: none
  std::string icon;        // a picture file; empty: none
  std::optional<ButtonLabel> label;
  std::function<void(Button&)> onRelease;
};

// The state every kind of button keeps while it is pressed.
struct ButtonState {
  bool isEnabled = true;
  bool isHighlighted = false;
  bool isFocus = false;             // this button holds a touch
  int touchId = 0;                  // which one, while isFocus
  std::optional<float> startScale;  // its scale when it was first lit
  ScopedTween highlightTween;
};

// A button made by newButton; its children are background, icon and label, each when asked for.
class Button : public Group {
 public:
  explicit Button(const UiContext& ui) : ui_(ui) {}

  ButtonState state;
  Image* background = nullptr;
  Image* icon = nullptr;
  Text* label = nullptr;
  std::function<void(Button&)> onRelease;

  bool isEnabled() const { return state.isEnabled; }
  void setEnabled(bool enabled) { state.isEnabled = enabled; }
  bool isHighlighted() const { return state.isHighlighted; }
  bool isFocus() const { return state.isFocus; }
  // Lights the button up or darkens it; lighting up plays "btn_press".
  void setHighlight(bool lit);

 private:
  friend std::shared_ptr<Button> newButton(const UiContext&, Group*, ButtonOptions);
  UiContext ui_;
};

std::shared_ptr<Button> newButton(const UiContext& ui, Group* parent, ButtonOptions options);

// Makes `object` a button: `releasedAction` runs with it when a press on it is released inside.
// Unlike newButton it is silent, and when disabled it lets touches through to what lies behind.
// The returned state (also kept by the object's touch listener) enables and disables it.
std::shared_ptr<ButtonState> CreateButton(const UiContext& ui, const std::shared_ptr<DisplayObject>& object,
                                          std::function<void(DisplayObject&)> releasedAction);

// 0..3: the stars a score earns on `level`; without a score, the level's best from
// "score_data.json" (read anew). A level the catalogue does not have earns 0.
int GetStarsForLevel(const LevelCatalogue& catalogue, const Files& files, int level,
                     std::optional<std::int64_t> score = std::nullopt);

// The stars a given score earns on `level`, without looking at the best-score file.
int GetStarsForLevel(const LevelCatalogue& catalogue, int level, std::int64_t score);

float DistanceBetweenPoints(float x1, float y1, float x2, float y2);

}  // namespace hv
