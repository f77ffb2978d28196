/*
 * Lists the token offers in a scrolling frame and spends the player's tokens on them. buildBody()
 * makes the rows from tokenOffers(), and a row's position there is the index its button passes to
 * buy(). Dragging goes through scrollBy(), which moves the list and hides rows that leave the
 * frame. When the tokens don't reach, shortOfTokens() shrinks the window and opens the referral
 * popup inside this one; shrunk_ then blocks buying and the token bar's own way to that popup.
 */
#include "shell/offer_popup.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "platform/runtime.h"
#include "player/player_module.h"
#include "shell/referral_popup.h"
#include "shell/status_bar.h"

namespace hv {
namespace {

// Rows of one kind share a tint: the gem offers, the two life offers, the Bomb Pack.
Color rowTint(OfferEffect effect) {
  switch (effect) {
    case OfferEffect::Gems:
      return {0.55f, 0.80f, 0.95f, 0.35f};
    case OfferEffect::MaxLives:
    case OfferEffect::RechargeTime:
      return {0.95f, 0.55f, 0.55f, 0.35f};
    case OfferEffect::Bombs:
      return {0.70f, 0.90f, 0.50f, 0.35f};
  }
  return {1, 1, 1, 0.3f};
}

constexpr float kFrameWidth = 700;

}  // namespace

std::shared_ptr<OfferPopup> OfferPopup::create(const OfferPopupContext& context, Group& parent) {
  auto popup = make<OfferPopup>(&parent, context);
  popup->name = "OfferPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

OfferPopup::OfferPopup(const OfferPopupContext& context)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "short_title"}), context_(context) {}

OfferPopup::~OfferPopup() {
  // The bar's callback holds a plain pointer to this popup, so the bar must not outlast it.
  if (tokenBar_) tokenBar_->destroy();
}

void OfferPopup::buildBody() {
  setTitle("OFFERS");
  Display& display = ui().runtime.display();
  // The frame the list scrolls in.
  auto frame = display.roundedRect(&window(), 0, (kListTop + kListBottom) / 2, kFrameWidth + 20,
                                   kListBottom - kListTop + 20, 24);
  frame->name = "frame";
  frame->fill = {0.98f, 0.93f, 0.80f, 1};
  frame->stroke = {0.55f, 0.35f, 0.18f, 1};
  frame->strokeWidth = 6;
  list_ = display.group(&window());
  list_->name = "list";
  // The list follows a finger that went down on it (a buy button keeps its own touch) wherever
  // the finger goes, and settles on whole rows when it lifts.
  list_->setTouchListener([this](const TouchEvent& e) {
    TouchDispatcher& touches = ui().runtime.touches();
    switch (e.phase) {
      case TouchPhase::Began:
        dragFrom_ = e.y;
        touches.setFocus(list_, e.id);
        return true;
      case TouchPhase::Moved:
        // The list lies inside the scaled window, so the finger's distance is divided by that
        // scale. dragFrom_ advances with each move, so scrollBy() gets just the new step.
        scrollBy((e.y - dragFrom_) / kWindowScale);
        dragFrom_ = e.y;
        return true;
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        touches.clearFocus(e.id);
        // Passes on the distance to the nearest whole row. With rows 200 high and scroll_ at -250,
        // round(-1.25) is -1, the target is -200 and the step is +50.
        scrollBy(std::round(scroll_ / kRowHeight) * kRowHeight - scroll_);
        return true;
    }
    return true;
  });
  for (std::size_t i = 0; i < tokenOffers().size(); ++i) buildRow(i);
  // A step of zero moves nothing but sets the visibility of the new rows.
  scrollBy(0);

  // The popup holds the bar, so the bar gets a weak pointer back; a strong one could keep both
  // alive for good.
  std::weak_ptr<Group> self = std::static_pointer_cast<Group>(shared_from_this());
  tokenBar_ =
      TokenBar::create(ui(), context_.player, &window(),
                       {.popupGroup = self, .openPopup = [this](Group& where) { openReferral(where); }});
  tokenBar_->name = "tokenBar";
  tokenBar_->y = kTokenBarY;
  tokenBar_->xScale = tokenBar_->yScale = 1.4f;
  addText("Tokens", -270, kTokenBarY, 40, kMessageFont, kSubtitleColour).name = "tokensLabel";
  addText("Friends who join with your code earn you tokens.", 0, kTokenBarY + 100, 28).name = "tokensHint";
}

void OfferPopup::buildRow(std::size_t index) {
  const TokenOffer& offer = tokenOffers()[index];
  Display& display = ui().runtime.display();
  auto row = display.group(list_.get());
  row->name = offer.title;
  auto back = display.roundedRect(row.get(), 0, 0, kFrameWidth - 20, kRowHeight - 24, 20);
  back->name = "tint";
  back->fill = rowTint(offer.effect);
  auto icon = display.image(row.get(), offer.icon);
  icon->name = "icon";
  icon->x = -250;
  // Scales the longer side to 140 and keeps the proportions: an icon of 280 by 200 gets 0.5 and
  // shows as 140 by 100. An icon without size is left as it is, which avoids a division by zero.
  const float side = std::max(icon->width(), icon->height());
  if (side > 0) icon->xScale = icon->yScale = 140 / side;
  auto title = display.embossedText(row.get(), {.text = offer.title, .font = kMessageFont, .fontSize = 40});
  title->name = "title";
  title->color = kSubtitleColour;
  title->x = 40;
  title->y = -70;
  auto description =
      display.embossedText(row.get(), {.text = offerDescription(offer, context_.player.maxLives()),
                                       .font = kMessageFont,
                                       .fontSize = 30,
                                       .width = 500});
  description->name = "description";
  description->color = kTextColour;
  description->x = 50;
  description->y = -10;
  auto button = newButton(ui(), row.get(),
                          {.background = "green_button",
                           .label = ButtonLabel{.text = std::to_string(offer.cost), .size = 44},
                           .onRelease = [this, index](Button&) { buy(index); }});
  button->name = "buy";
  button->x = 60;
  button->y = 70;
  button->xScale = button->yScale = 0.6f;
  auto jewel = display.image(row.get(), "jewel");
  jewel->name = "jewel";
  jewel->x = 60 - 60;
  jewel->y = 70;
  jewel->xScale = jewel->yScale = 0.4f;
  // Moves the number right to make room for the jewel. In a button scaled by 0.6, 25 counts as 15
  // of the row's units, which puts the label at 75 and leaves the jewel at 0.
  button->label->x = 25;
  // Rows are placed by their centre, so the first lies half a row below kListTop.
  row->y = kListTop + kRowHeight / 2 + kRowHeight * float(index);
  rows_.push_back(row);
}

float OfferPopup::scrollRoom() const {
  // Zero when the rows fit the frame, otherwise the overhang: five rows of 200 in a frame of 800
  // leave 200.
  return std::max(0.f, kRowHeight * float(rows_.size()) - (kListBottom - kListTop));
}

void OfferPopup::scrollBy(float dy) {
  scroll_ = std::clamp(scroll_ + dy, -scrollRoom(), 0.f);
  list_->y = scroll_;
  // A row shows while it lies wholly inside the frame; the frame has no mask.
  for (const auto& row : rows_) {
    const float y = row->y + scroll_;
    // The one unit of slack at each end keeps float rounding from hiding a row that lies exactly
    // at the edge.
    row->isVisible = y >= kListTop + kRowHeight / 2 - 1 && y <= kListBottom - kRowHeight / 2 + 1;
  }
}

void OfferPopup::buy(std::size_t index) {
  if (isClosing() || shrunk_ || index >= tokenOffers().size()) return;
  const TokenOffer& offer = tokenOffers()[index];
  PlayerModule& player = context_.player;
  if (player.tokens() < offer.cost) {
    shortOfTokens();
    return;
  }
  player.useTokens(offer.cost);
  nlohmann::json copy;
  switch (offer.effect) {
    case OfferEffect::Gems:
      player.addCurrency(offer.amount);
      if (ui().playSound) ui().playSound("gem", 1.0f);
      copy = {{"currency", player.currency()}};
      break;
    case OfferEffect::MaxLives:
      player.increaseMaxLives();
      copy = {{"tokens", player.tokens()}};
      break;
    case OfferEffect::RechargeTime:
      player.decreaseRechargeTime(offer.amount);
      copy = {{"tokens", player.tokens()}};
      break;
    case OfferEffect::Bombs:
      for (int i = 0; i < offer.amount; ++i) player.addBooster("Bomb");
      break;
  }
  // The backend hook, when set, takes the place of the account update, so the two are not both
  // called for one purchase.
  if (context_.buyOnBackend)
    context_.buyOnBackend(offer.id);
  else if (!copy.is_null())
    context_.account.updateUser(copy);
}

void OfferPopup::shortOfTokens() {
  // The offers give way to the ways of earning tokens; this popup's overlay stays as their dimming
  // and goes with them.
  shrunk_ = true;
  setAllButtonsEnabled(false);
  // Only the window shrinks. The popup itself has to live on because the referral popup becomes
  // its child, and the callback handed to that child is what closes this one.
  tween(window().shared_from_this(),
        {.time = kShrinkMs,
         .ease = ui().viewOptions().bounceIn(ease::inElastic),
         .xScale = 0.001f,
         .yScale = 0.001f,
         .alpha = 0.0f,
         .onComplete = guard(
             [this] { referral_ = ReferralPopup::create(context_, *this, guard([this] { close(); })); })});
}

void OfferPopup::openReferral(Group& where) {
  if (isClosing() || shrunk_) return;
  // This way in comes from the token bar: the offers stay up, so no closing callback is passed.
  referral_ = ReferralPopup::create(context_, where);
}

}  // namespace hv
