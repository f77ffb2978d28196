/*
 * Keeps a scrolling list of friend rows for popups derived from it. A derived popup calls
 * buildList() first, then addRow() for each row, and removeRow() when one is used up. rows_ is the
 * shared state: its size gives the next row's position and the scroll range, so placeList() must
 * run after every change to it.
 */
#include "shell/friend_list_popup.h"

#include <algorithm>

#include "platform/display/display.h"
#include "platform/runtime.h"
#include "shell/cv_scroll_view.h"
#include "ui/display_picture.h"

namespace hv {
namespace {
constexpr float kPictureSide = 120, kButtonScale = 0.55f;
}

FriendListPopup::FriendListPopup(const SocialContext& context, PopupStyle style)
    : PopupWindow(context.ui, style), context_(context) {}

FriendListPopup::~FriendListPopup() {
  // There is no list to clean up if buildList() never ran.
  if (list_) list_->cleanUp();
}

void FriendListPopup::buildList() {
  Display& display = ui().runtime.display();
  window_ = display.group(&window());
  window_->name = "listWindow";
  window_->y = kListY - kListHeight / 2;  // the list's top edge
  window_->x = -kListWidth / 2;
  window_->mask = display.mask("graphics/mailbox_mask.png");
  // The group's origin is the list's top left corner, so the mask is shifted by half the list's
  // size, 350 and 320, to be centred over it.
  window_->maskX = kListWidth / 2;
  window_->maskY = kListHeight / 2;
  list_ = CVScrollView::create(ui().runtime, window_.get(), {.viewportWidth = kListWidth});
  list_->name = "list";
  list_->horizontalScrollDisabled = true;
  auto frame = display.image(&window(), "mailbox_scroll");
  frame->name = "listFrame";
  frame->y = kListY;
  invite_ = addButton({.background = "ask_fb_btn",
                       .label = ButtonLabel{.text = "Invite Friends!", .size = 38},
                       .onRelease = [this](Button&) { context_.account.inviteFriendsFromFacebook(); }},
                      0, kInviteY);
  invite_->name = "invite";
  placeList();
}

// Needs the list from buildList(). The returned reference points into a vector, so a later
// addRow() or removeRow() can invalidate it; copy the row to keep it.
FriendListPopup::Row& FriendListPopup::addRow(const std::string& frame, const AppFriend& person,
                                              const std::string& text, const std::string& buttonText,
                                              std::string kind, std::string id,
                                              std::function<void(const std::string& id)> onPress) {
  Display& display = ui().runtime.display();
  auto row = display.group(list_.get());
  row->name = kind + "Row";
  row->x = kListWidth / 2;
  // Rows are placed by their centre, using the count before this one is added: the first lies at
  // 10 + 95 = 105, the second at 295.
  row->y = kRowMargin + kRowSpacing / 2 + kRowSpacing * float(rows_.size());
  display.image(row.get(), frame)->name = "bar";
  auto square = display.roundedRect(row.get(), -kListWidth / 2 + 90, 0, kPictureSide, kPictureSide, 18);
  square->name = "picture";
  if (context_.pictures) {
    AddDisplayPictureFill(*context_.pictures, square, person.fbID);
  } else {
    auto placeholder = display.imageFile(row.get(), FriendPictures::kPlaceholder);
    placeholder->x = square->x;
    // The longer side is scaled to the picture's side, keeping the proportions: a placeholder of
    // 240 by 200 gets 0.5. An image without size is left alone, which avoids dividing by zero.
    const float side = std::max(placeholder->width(), placeholder->height());
    if (side > 0) placeholder->xScale = placeholder->yScale = kPictureSide / side;
  }
  auto who = display.text(
      row.get(), {.text = person.name, .font = kTitleFont, .fontSize = 34, .align = TextAlign::Left});
  who->name = "name";
  who->anchorX = 0;
  who->x = -kListWidth / 2 + 170;
  who->y = -45;
  who->color = kTextColour;
  auto line = display.text(
      row.get(),
      {.text = text, .font = kMessageFont, .fontSize = 26, .width = 250, .align = TextAlign::Left});
  line->name = "text";
  line->anchorX = 0;
  line->x = -kListWidth / 2 + 170;
  line->y = 25;
  line->color = kTextColour;
  // The handler copies the id and the callback; it must be created before the id is moved into the
  // row below.
  auto button = newButton(ui(), row.get(),
                          {.background = "green_button",
                           .label = ButtonLabel{.text = buttonText, .size = 44},
                           .onRelease = [onPress, id](Button&) { onPress(id); }});
  button->name = "button";
  button->x = kListWidth / 2 - 110;
  button->xScale = button->yScale = kButtonScale;
  rows_.push_back({row, button, std::move(kind), std::move(id)});
  placeList();
  return rows_.back();
}

void FriendListPopup::placeList() {
  if (!list_) return;
  const float content = kRowMargin * 2 + kRowSpacing * float(rows_.size());
  list_->top = 0;
  // Four rows need 20 + 760 = 780, so the list may go up by 140. Three need only 590; the min then
  // makes both bounds 0 and the list cannot scroll.
  list_->bottom = std::min(0.f, kListHeight - content);
  // A list that was scrolled further than the new range allows is brought back inside it.
  list_->y = std::clamp(list_->y, list_->bottom, list_->top);
}

// Takes out the first row that matches both kind and id; without a match nothing changes, and no
// button is disabled.
void FriendListPopup::removeRow(const std::string& kind, const std::string& id) {
  const auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.kind == kind && r.id == id; });
  if (it == rows_.end()) return;
  // With the buttons off, no second press can remove a row while others are moving; its targets
  // would be reckoned from half-moved positions.
  for (auto& r : rows_) r.button->setEnabled(false);
  // Erasing invalidates the iterator, so the row is copied and its index taken beforehand. The
  // copy, and then the tween's callback, keep the group alive until it has faded.
  const Row gone = *it;
  const std::size_t index = std::size_t(it - rows_.begin());
  rows_.erase(it);
  tween(gone.group,
        {.time = kFadeMs, .alpha = 0.f, .onComplete = [group = gone.group] { group->removeSelf(); }});
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    auto button = rows_[i].button;
    // The delay may end after the popup has begun to close; the buttons then stay disabled.
    const auto enable = [this, button] {
      if (!isClosing()) button->setEnabled(true);
    };
    // After the erase, index is the first row that lay below the removed one. Rows above wait 200
    // + 200 = 400 ms, and rows below are delayed 200 and move for 200, so all buttons come back
    // after the same time.
    if (i < index) {
      after(kFadeMs + kMoveDelayMs, enable);
    } else {
      tween(rows_[i].group, {.time = kMoveMs,
                             .delay = kMoveDelayMs,
                             .y = rows_[i].group->y - kRowSpacing,
                             .onComplete = enable});
    }
  }
  // The range follows the new count at once, while the rows still move: from five rows to four,
  // the lower bound goes from -330 to -140.
  placeList();
}

}  // namespace hv
