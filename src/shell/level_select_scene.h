#pragma once
// "LevelSelectScene", the game's home: the tall map of the areas that the player scrolls, each
// area twelve levels. Touching an open area zooms into it and shows its level buttons; a level
// button opens the play popup. The map opens the next area when the last level of the one before
// has been won, and carries the top bar (lives, gems, settings, mail), the friends' progress and
// the rate prompt.
//
// Parameters (both optional): `Level` (int) opens the map at that level's area, `showPlay` (bool)
// opens the play popup of `Level` at once. A `Level` above the last level counts as none.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/scene/scene.h"
#include "platform/scoped.h"
#include "shell/cv_scroll_view.h"
#include "shell/friend_progress_icons.h"
#include "shell/map_rules.h"
#include "shell/menu_popup_context.h"
#include "shell/play_game_popup.h"

namespace hv {

class Account;
class Files;
class LifeBar;
class JewelBar;
class PlayerModule;
struct LevelCatalogue;

struct LevelSelectContext {
  MenuPopupContext menus;  // the settings and new-area popups; its ui and particles serve the map too
  const LevelCatalogue& catalogue;
  const Files& files;  // documents holding "score_data.json"
  PlayerModule& player;
  Account* account = nullptr;          // none: offline
  FriendPictures* pictures = nullptr;  // none: friends show the placeholder picture
  // The friends of the Facebook login (`app_friends`) and the player's own Facebook id and name.
  std::function<std::vector<MapFriend>()> friends{};
  std::function<MapFriend()> self{};
  // Opens the rate prompt in the given group when it is due, with `onComplete` for when it has
  // closed; false when it is not due (nothing opened).
  std::function<bool(Group& parent, std::function<void()> onComplete)> askForRating{};
  // The way into a level (the game scene with the level).
  std::function<void(int level)> playLevel{};
  // The store's popups, each opened in the given group; none: the out of lives message, and the
  // bars' log line.
  std::function<void(Group& parent)> openOutOfLives{};
  std::function<void(Group& parent)> openLivesStore{};
  std::function<void(Group& parent)> openGemStore{};
  // The friends' ranking of a level for the play popup; none: no panel yet.
  std::function<std::shared_ptr<DisplayObject>(int level)> rankingPanel{};
  // The mail popup, opened in the given group, with what to run when it closes; none: the mail
  // button does nothing but clear the badge.
  std::function<void(Group& parent, std::function<void()> onClose)> openMail{};
  // Whether a received gift waits unread (`newMail` and a gift whose status is "sent"), and
  // marking the mail read (`newMail` false).
  std::function<bool()> mailWaiting{};
  std::function<void()> mailSeen{};
  // The offers popup in the given group; none: the offers button logs what would open.
  std::function<void(Group& parent)> openOffers{};
  // Esc with nothing open: asks whether to quit (an alert), and quits when the player says so.
  std::function<void()> askToQuit{};
};

class LevelSelectScene : public Scene {
 public:
  static constexpr double kZoomMs = 800;
  static constexpr float kZoom = 4, kZoomBelowCentre = 40;
  static constexpr float kNodeWidth = 350, kNodeHeight = 300;
  static constexpr float kPressSlack = 5;
  static constexpr float kGridCellWidth = 200, kGridCellHeight = 180;
  static constexpr double kShowPlayDelayMs = 500;
  static constexpr double kUnlockFadeDelayMs = 1000, kUnlockFadeMs = 1000, kNewAreaPopupMs = 2500;
  static constexpr double kBadgeCheckMs = 1000, kBadgeBobMs = 500;
  static constexpr float kTopStripHeight = 90;
  static constexpr float kCloseScrollLimit = 4000;
  static constexpr float kWheelStep = 120;
  static constexpr const char* kMusic = "audio/level_select_music.mp3";

  struct AreaNode {
    int area = 0;
    AreaState state = AreaState::Locked;
    std::shared_ptr<Group> node;      // the area's group on the map, at the node's position
    std::shared_ptr<Rect> touch;      // the invisible touch area
    std::shared_ptr<Group> closed;    // clouds, halo and lock of a closed area
    std::shared_ptr<Group> starBar;   // "star_bar" with its label
    std::shared_ptr<Text> starLabel;  // "17/36"
    bool pressed = false;
  };

  LevelSelectScene(LevelSelectContext context, const SceneParams& params);
  ~LevelSelectScene() override;
  void teardown() override;

  // The play popup's CleanupFunction: the bars go, the map stops, every tween and the badge
  // timer are cancelled.
  void cleanUp();

  CVScrollView& map() { return *map_; }
  const AreaNode& area(int a) const { return areas_.at(std::size_t(a - 1)); }
  std::optional<int> openArea() const { return openArea_; }
  // The level buttons of the open area, in level order.
  const std::vector<std::shared_ptr<Button>>& levelButtons() const { return levelButtons_; }
  Button* levelButton(int level);
  LevelButtonKind buttonKind(int level) const;
  int buttonStars(int level) const;
  const ScoreTable& scores() const { return table_; }
  Group& popupLayer() { return *popupLayer_; }
  Group& topLayer() { return *topLayer_; }
  FriendCard& friendCard() { return *card_; }
  Image& background(int i) { return *backgrounds_.at(std::size_t(i - 1)); }
  bool isShowPlayPending() const { return showPlay_; }
  Button& mailButton() { return *mail_; }
  Button& offersButton() { return *offers_; }
  Button& backButton() { return *back_; }
  bool settingsShown() const { return settings_->isVisible; }

  // Opening an area: its message for a closed one, else the zoom into its level buttons.
  void openAreaNow(int area, bool animated);
  void closeArea();
  // The play popup of a level button of the open area.
  void openPlayPopup(int level);
  // After a login (in the settings or the play popup): areas whose scores arrived open, the
  // friends' icons are built again.
  void loginRefresh();
  // The desktop's requests: Esc, the wheel and the arrow and page keys.
  bool onAppRequest(AppRequest request);
  // Shows the backgrounds and areas that lie on the screen, hides the rest.
  void cullOffscreen();

 private:
  void buildTopBar();
  void buildAreas();
  void buildAreaNode(int a, const AreaDecision& decision);
  void addClouds(AreaNode& node, float haloScale);
  void refreshStarBar(AreaNode& node);
  void startNewArea(int a);
  void swellCloud(const std::shared_ptr<DisplayObject>& cloud, double ms, bool up);
  void pulse(const std::shared_ptr<Button>& button, bool up);
  void buildLevelButtons(int a);
  void showPlayStep();
  void showTopButtons(bool shown);
  void checkBadge();
  void openMailPopup();
  void buildFriendIcons();
  void removeFriendIcons();
  void onScroll(std::string_view phase);
  bool areaTouch(AreaNode& node, const TouchEvent& event);
  void removeLevelButtons();
  PopupWindow* topPopup();
  static PopupWindow* innermostPopup(PopupWindow& popup);
  ScopedTween& keep(TweenHandle handle);
  UiContext& ui() { return context_.menus.ui; }
  void sound(std::string_view id);

  LevelSelectContext context_;
  ScoreTable table_;
  int playable_ = 0;
  std::optional<int> levelParam_;
  bool showPlay_ = false;
  std::optional<int> openArea_;
  std::shared_ptr<Group> mapLayer_, gridLayer_, popupLayer_, topLayer_;
  std::shared_ptr<CVScrollView> map_;
  std::shared_ptr<Rect> dim_;
  std::vector<std::shared_ptr<Image>> backgrounds_;
  std::vector<AreaNode> areas_;
  std::shared_ptr<Group> grid_;
  std::vector<std::shared_ptr<Button>> levelButtons_;
  std::vector<LevelButtonKind> buttonKinds_;
  std::vector<int> buttonStars_;
  std::shared_ptr<LifeBar> lifeBar_;
  std::shared_ptr<JewelBar> gemBar_;
  std::shared_ptr<Button> settings_, mail_, back_, offers_;
  std::shared_ptr<Image> badge_;
  std::shared_ptr<FriendCard> card_;
  std::vector<std::shared_ptr<FriendProgressIcons>> friendIcons_;
  std::shared_ptr<Rect> blocker_;
  bool mailOpen_ = false;
  bool areaClosing_ = false;
  std::vector<ScopedTween> tweens_;
  std::vector<ScopedTimer> timers_;
  ScopedTimer badgeTimer_, badgeBob_;
  ScopedListener zoomCull_, requests_;
  bool cleanedUp_ = false;
};

}  // namespace hv
