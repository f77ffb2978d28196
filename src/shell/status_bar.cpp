/*
 * Builds the bar that gem and token counters share and keeps its number in step with the player
 * record. Each frame the listener calls the subclass's refresh(), which hands a figure to
 * setCount(). The constructor only stores its arguments; create() must call build() afterwards,
 * once a shared_ptr owns the bar.
 */
#include "shell/status_bar.h"

#include "platform/log.h"
#include "platform/runtime.h"

namespace hv {

StatusBar::StatusBar(const UiContext& ui, PlayerModule& player, StatusBarOptions options,
                     std::string popupName)
    : ui_(ui), player_(player), options_(std::move(options)), popupName_(std::move(popupName)) {}

StatusBar::~StatusBar() = default;

void StatusBar::build(const std::string& barFrame) {
  auto& display = ui_.runtime.display();
  display.image(this, barFrame)->name = "bar";
  count_ = display.embossedText(this, {.text = "", .font = kNumberFont, .fontSize = 34});
  count_->name = "count";
  count_->x = kCountX;
  add_ = newButton(ui_, this, {.background = "add_button", .onRelease = [this](Button&) { openPopup(); }});
  add_->name = "add";
  add_->x = kAddX;
  // Empty if taken in the constructor, before a shared_ptr owns the bar. The listener locks it so
  // that a tick after the bar's end does nothing.
  std::weak_ptr<DisplayObject> self = weak_from_this();
  frame_ = ui_.runtime.addFrameListener([this, self] {
    if (self.lock()) refresh();
  });
  refresh();
}

void StatusBar::setCount(int value) {
  // Runs every frame, so an unchanged count leaves the text alone. As shown_ starts at -1, a first
  // count of 0 is still drawn.
  if (value == shown_) return;
  shown_ = value;
  count_->setText(std::to_string(value));
}

void StatusBar::destroy() {
  frame_.cancel();
  removeSelf();
}

void StatusBar::openPopup() {
  // An expired popup group counts as none, and the parent takes its place.
  auto where = options_.popupGroup.lock();
  Group* group = where ? where.get() : parent();
  if (!group) return;
  if (!options_.openPopup) {
    log::line("{} is not part of the game yet", popupName_);
    return;
  }
  options_.openPopup(*group);
}

std::shared_ptr<JewelBar> JewelBar::create(const UiContext& ui, PlayerModule& player, Group* parent,
                                           StatusBarOptions options) {
  auto bar = make<JewelBar>(parent, ui, player, std::move(options));
  bar->name = "JewelBar";
  bar->build("jewel_bar");
  return bar;
}

std::shared_ptr<TokenBar> TokenBar::create(const UiContext& ui, PlayerModule& player, Group* parent,
                                           StatusBarOptions options) {
  auto bar = make<TokenBar>(parent, ui, player, std::move(options));
  bar->name = "TokenBar";
  bar->build("jewel_bar");
  return bar;
}

}  // namespace hv
