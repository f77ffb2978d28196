/*
 * Builds the window for a lost level and turns its buttons into a change of scene. `create` makes,
 * fills and opens the popup and then logs the loss. Every button ends in `leave`, which hands over
 * the level's cleanup and then asks for the map, so the buttons differ only in the flag that opens
 * the play popup.
 */
#include "ingame/level_failed_popup.h"

#include <nlohmann/json.hpp>

#include "platform/runtime.h"

namespace hv {

std::shared_ptr<LevelFailedPopup> LevelFailedPopup::create(const PopupContext& context, Group& parent,
                                                           LevelFailedParams params) {
  auto popup = make<LevelFailedPopup>(&parent, context, std::move(params));
  popup->name = "LevelFailedPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  if (context.logEvent) {
    // The fields come from the popup because `params` was moved into it above. The score is logged
    // in thousands: 12499 goes out as 12000 and 12500 as 13000.
    context.logEvent("Levels", {{"level", popup->params_.Level},
                                {"score", roundedToThousand(popup->params_.Score)},
                                {"completed", false}});
  }
  return popup;
}

LevelFailedPopup::LevelFailedPopup(const PopupContext& context, LevelFailedParams params)
    : PopupWindow(context.ui, {.window = "small_window", .ribbon = "short_title", .startScale = 0.4f}),
      context_(context),
      params_(std::move(params)) {}

void LevelFailedPopup::buildBody() {
  setTitle("Level " + std::to_string(params_.Level));
  addText("FAILED!", 0, ribbonY() + 95, 58, kTitleFont, Color{0.80f, 0.16f, 0.10f, 1}).name = "subtitle";
  auto life = ui().runtime.display().image(&window(), "lives_graphic");
  life->name = "lives_graphic";
  life->y = 15;
  addText("-1", 0, 15, 64, kNumberFont, {1, 1, 1, 1}).name = "lifeLost";
  addText("You lost a life!", 0, 130, 46).name = "message";
  addButton({.background = "restart", .onRelease = [this](Button&) { leave(true); }}, -110, 245)->name =
      "restart";
  addButton({.background = "menu_btn", .onRelease = [this](Button&) { leave(false); }}, 110, 245)->name =
      "menu_btn";
  closeButton().onRelease = [this](Button&) { leave(false); };
}

void LevelFailedPopup::leave(bool showPlay) {
  // A second press while the popup is already closing must not start another scene change.
  if (isClosing()) return;
  leaveScene(params_.CleanupFunction, [this, showPlay] {
    if (context_.gotoLevelSelect) context_.gotoLevelSelect({.Level = params_.Level, .showPlay = showPlay});
  });
}

}  // namespace hv
