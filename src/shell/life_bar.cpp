/*
 * Builds the life bar with its countdown text, and on each refresh sets count, add button and
 * countdown from the player's current lives.
 */
#include "shell/life_bar.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/runtime.h"

namespace hv {

std::shared_ptr<LifeBar> LifeBar::create(const UiContext& ui, PlayerModule& player, Group* parent,
                                         std::function<void(Group& where)> openPopup) {
  auto bar = make<LifeBar>(parent, ui, player, StatusBarOptions{.openPopup = std::move(openPopup)});
  bar->name = "LifeBar";
  // Created with no parent and inserted after build; refresh() dereferences it, so it must exist
  // before the first refresh.
  bar->countdown_ =
      ui.runtime.display().embossedText(nullptr, {.text = "", .font = kNumberFont, .fontSize = 26});
  bar->countdown_->name = "countdown";
  bar->countdown_->x = kCountX;
  bar->countdown_->y = kCountdownY;
  bar->build("life_bar");
  bar->insert(bar->countdown_);
  return bar;
}

// Minutes don't roll over into hours: 1503 gives "+1 in 25:03", 3600 gives "+1 in 60:00".
std::string LifeBar::countdownText(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(seconds, 0);
  return fmt::format("+1 in {:02}:{:02}", seconds / 60, seconds % 60);
}

void LifeBar::refresh() {
  setCount(player().lives());
  const bool full = player().lives() >= player().maxLives();
  Button& add = addButton();
  add.setEnabled(!full);
  // The default effect takes the grey off again once a life is missing.
  if (add.background)
    add.background->fillEffect =
        full ? FillEffect{.kind = FillEffect::Kind::Desaturate, .intensity = 1} : FillEffect{};
  countdown_->isVisible = !full;
  if (!full) {
    const std::string text = countdownText(player().timeUntilNextLife());
    // Refreshes within the same second leave the text object untouched.
    if (text != countdown_->text()) countdown_->setText(text);
  }
}

}  // namespace hv
