/*
 * Shows the title and emblem of an area, with confetti and a button to post about it. The brag
 * button and the close button both end in closeWithConfetti(). Two hooks of the context are
 * optional: without particles there is no confetti, and without postToWall the button is grey and
 * brag() returns at once.
 */
#include "shell/new_area_popup.h"

#include "platform/particles/particle_description.h"
#include "platform/particles/particle_system.h"
#include "platform/runtime.h"

namespace hv {

std::shared_ptr<NewAreaPopup> NewAreaPopup::create(const MenuPopupContext& context, Group& parent,
                                                   NewAreaParams params) {
  auto popup = make<NewAreaPopup>(&parent, context, std::move(params));
  popup->name = "NewAreaPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

NewAreaPopup::NewAreaPopup(const MenuPopupContext& context, NewAreaParams params)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "long_title"}),
      context_(context),
      params_(std::move(params)) {}

BragPost NewAreaPopup::bragPost(const std::string& areaTitle, const std::string& facebookPage) {
  return {.name = "Harvora",
          .link = facebookPage,
          .description = "I just advanced to the " + areaTitle +
                         " levels in Harvora! Download Harvora for FREE on your mobile device and Dodar away "
                         "Rororos with me!"};
}

void NewAreaPopup::buildBody() {
  auto& display = ui().runtime.display();
  if (context_.particles) {
    // Above the dimming, behind the window.
    confetti_ =
        context_.particles->emitter(nullptr, ParticleDescription::load(display.resources(), kConfetti));
    confetti_->name = "confetti";
    confetti_->x = display.centerX();
    confetti_->y = 0;
    // The emitter is made without a parent and then placed just after the overlay, because child
    // order is drawing order.
    insert(indexOf(&overlay()) + 1, confetti_);
  }
  setTitle("AREA UNLOCKED!");
  // The title is also part of the file name: "Candy Cove" loads "graphics/Candy Cove_Title.png",
  // so it has to match the image files.
  auto name = display.imageFile(&window(), "graphics/" + params_.title + "_Title.png");
  name->name = "areaTitle";
  name->y = -250;
  auto icon = display.imageFile(&window(), "graphics/" + params_.title + "_Icon.png");
  icon->name = "areaIcon";
  icon->y = -20;
  addText("Congratulations!", 0, 190, 56).name = "congratulations";
  brag_ = addButton({.background = "ask_fb_btn",
                     .label = ButtonLabel{.text = "Brag to Friends!", .size = 38},
                     .onRelease = [this](Button&) { brag(); }},
                    0, 340);
  brag_->name = "brag";
  // The label keeps inside the button's face.
  if (brag_->label && brag_->background) {
    // With a background 400 wide the room is 320, and a label 380 wide at size 38 drops to 38 *
    // 320 / 380 = 32.
    const float room = brag_->background->width() * 0.8f;
    if (brag_->label->width() > room)
      brag_->label->setFontSize(brag_->label->fontSize() * room / brag_->label->width());
  }
  if (!context_.postToWall) {
    // Bragging waits until the game can post for the player.
    brag_->setEnabled(false);
    for (const auto& child : brag_->children()) child->fillEffect = {.kind = FillEffect::Kind::Greyscale};
  }
  closeButton().onRelease = [this](Button&) { closeWithConfetti(); };
}

void NewAreaPopup::brag() {
  if (isClosing() || !context_.postToWall) return;
  // The buttons go off before the post, so a second tap can't post twice. The popup then closes
  // without waiting for the outcome.
  setAllButtonsEnabled(false);
  context_.postToWall(bragPost(params_.title, context_.addresses.facebookPage));
  closeWithConfetti();
}

void NewAreaPopup::closeWithConfetti() {
  if (isClosing()) return;
  // The confetti is a child of the popup, not of the window, so it gets a fade of its own.
  if (confetti_) tween(confetti_, {.time = 300, .ease = ease::outQuad, .alpha = 0.0f});
  close();
}

}  // namespace hv
