/*
 * Builds the pause window and decides how the level goes on from it. `resume` merely shrinks the
 * window away, while the restart and menu buttons go to `leave`, which either changes the scene
 * directly or first puts the exit warning in this popup's place. The level's cleanup function is
 * handed on to whichever of the two finally leaves. All ways out check `isClosing`, so the first
 * choice wins.
 */
#include "ingame/pause_menu_popup.h"

#include "ingame/lose_life_popup.h"
#include "platform/runtime.h"

namespace hv {

std::shared_ptr<PauseMenuPopup> PauseMenuPopup::create(const PopupContext& context, Group& parent,
                                                       PauseMenuParams params) {
  auto popup = make<PauseMenuPopup>(&parent, context, std::move(params));
  popup->name = "PauseMenuPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

PauseMenuPopup::PauseMenuPopup(const PopupContext& context, PauseMenuParams params)
    : PopupWindow(context.ui, {}), context_(context), params_(std::move(params)) {}

void PauseMenuPopup::buildBody() {
  setTitle("Level " + std::to_string(params_.Level));
  addText("PAUSED", 0, ribbonY() + 105, 64, kTitleFont, kSubtitleColour).name = "subtitle";
  addButton({.background = "menu_btn", .onRelease = [this](Button&) { leave(false); }}, -210, 20)->name =
      "menu_btn";
  addButton({.background = "restart", .onRelease = [this](Button&) { leave(true); }}, 0, 20)->name =
      "restart";
  // The settings popup opens over this one; without a way to open it the button stands greyed.
  auto settings = addButton({.background = "settings",
                             .onRelease =
                                 [this](Button&) {
                                   // The popup opens in this one's parent group, so nothing
                                   // happens once this popup has no parent or is closing.
                                   if (!isClosing() && parent() && context_.openSettings)
                                     context_.openSettings(*parent());
                                 }},
                            210, 20);
  settings->name = "settings";
  if (!context_.openSettings) {
    settings->setEnabled(false);
    if (settings->background) settings->background->fillEffect = {.kind = FillEffect::Kind::Greyscale};
  }

  resume_ = addButton({.background = "green_button",
                       .label = ButtonLabel{.text = "Resume", .size = 50},
                       .onRelease = [this](Button&) { resume(); }},
                      0, 215);
  resume_->name = "resume";
  // The resume button starts unseen at a tenth of its size and takes no presses until its tween
  // ends: 300 ms of delay plus 500 ms of growth, so 800 ms after the tween is started.
  resume_->alpha = 0;
  resume_->xScale = resume_->yScale = 0.1f;
  resume_->setEnabled(false);
  tween(resume_, {.time = kResumeGrowMs,
                  .delay = kResumeDelayMs,
                  .ease = ui().viewOptions().bounce(ease::outJelly),
                  .xScale = 1.f,
                  .yScale = 1.f,
                  .alpha = 1.f,
                  .onComplete = [this] {
                    // The player may have chosen another way out while the button grew; it then
                    // stays off.
                    if (!isClosing()) resume_->setEnabled(true);
                  }});
  closeButton().onRelease = [this](Button&) { resume(); };
}

void PauseMenuPopup::resume() {
  if (isClosing()) return;
  shrinkOut(250, 350, ease::outQuad, {});
}

void PauseMenuPopup::leave(bool showPlay) {
  if (isClosing()) return;
  if (params_.showWarning) {
    // The life is at stake: the exit warning decides, and spends it.
    auto context = context_;
    // The cleanup is passed along, not run here, because closing the warning must still let the
    // level go on.
    LoseLifeParams warning{params_.Level, showPlay, params_.CleanupFunction};
    // The callback captures copies and no `this`, so it does not depend on this popup still
    // existing. The parent is held weakly, so a waiting callback does not prolong its life.
    shrinkOut(250, 350, ease::outQuad,
              [context, warning, showPlay,
               parent = parent() ? parent()->weak_from_this() : std::weak_ptr<DisplayObject>{}] {
                auto group = std::dynamic_pointer_cast<Group>(parent.lock());
                // The parent group is gone, so there is nowhere to show the warning.
                if (!group) return;
                if (showPlay && context.ui.playSound) context.ui.playSound("moves", 1.0f);
                LoseLifePopup::create(context, *group, warning);
              });
    return;
  }
  leaveScene(params_.CleanupFunction, [this, showPlay] {
    if (context_.gotoLevelSelect) context_.gotoLevelSelect({.Level = params_.Level, .showPlay = showPlay});
  });
}

}  // namespace hv
