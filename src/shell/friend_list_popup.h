#pragma once
// The popup frame of the mailbox and of the gift request: a PopupWindow on the long window with a
// vertical scrolling list of friend rows in the mailbox frame, and "Invite Friends!" below it.
// Rows are kRowSpacing apart with kRowMargin above the first and below the last. A row that has
// been used goes: every row's button is disabled, the row fades out and is destroyed, the rows
// below move up one place after it, and each button is enabled again when its row has moved
// (the rows above after the same time).
#include <memory>
#include <string>
#include <vector>

#include "online/account.h"
#include "shell/social_context.h"
#include "ui/popup_window.h"

namespace hv {

class CVScrollView;

class FriendListPopup : public PopupWindow {
 public:
  static constexpr float kRowSpacing = 190, kRowMargin = 10;
  static constexpr float kListWidth = 700, kListHeight = 640, kListY = 10;
  static constexpr double kFadeMs = 200, kMoveDelayMs = 200, kMoveMs = 200;
  static constexpr float kInviteY = 430;

  // One row: its group in the list and its button.
  struct Row {
    std::shared_ptr<Group> group;
    std::shared_ptr<Button> button;
    std::string kind;  // "gift", "send", "ask"
    std::string id;    // the gift's id or the friend's user id
  };

  FriendListPopup(const SocialContext& context, PopupStyle style);
  ~FriendListPopup() override;

  const std::vector<Row>& rows() const { return rows_; }
  CVScrollView& list() { return *list_; }
  Button& inviteButton() { return *invite_; }

 protected:
  // The list, its frame and "Invite Friends!"; after the title.
  void buildList();
  // A row on `frame` with the friend's picture, name, text and the button; appended to the list.
  Row& addRow(const std::string& frame, const AppFriend& person, const std::string& text,
              const std::string& buttonText, std::string kind, std::string id,
              std::function<void(const std::string& id)> onPress);
  void removeRow(const std::string& kind, const std::string& id);
  void placeList();
  const SocialContext& social() const { return context_; }

 private:
  SocialContext context_;
  std::shared_ptr<Group> window_;
  std::shared_ptr<CVScrollView> list_;
  std::shared_ptr<Button> invite_;
  std::vector<Row> rows_;
};

}  // namespace hv
