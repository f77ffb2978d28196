#pragma once
// One row of the gem store: the pack's icon, "+" and its gems, the word "Gems", and a button with
// the pack's price ("BUY" while the store has given none).
#include <functional>
#include <memory>
#include <string>

#include "ui/buttons.h"

namespace hv {

struct GemPack;

struct GemPackRowOptions {
  std::string icon;
  int jewels = 0;
  std::string buttonText;
  std::function<void()> onBuy;
};

struct GemPackRow {
  std::shared_ptr<Group> group;
  std::shared_ptr<Button> button;
};

inline constexpr float kGemPackRowHeight = 190;

GemPackRow makeGemPackRow(const UiContext& ui, Group& parent, GemPackRowOptions options);
// A pack's row: the price on the button, or "BUY".
GemPackRow makeGemPackRow(const UiContext& ui, Group& parent, const GemPack& pack,
                          std::function<void()> onBuy);

}  // namespace hv
