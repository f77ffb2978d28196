#pragma once
// The popups a level opens during play and at its end, as the game scene hands them over. The
// popups are inserted into the scene root, in front of everything; each record holds what its
// popup gets when it is made.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/display/group.h"

namespace hv {

struct PauseMenuParams {
  int Level = 0;
  std::function<void()> CleanupFunction;  // the scene's teardown
  bool showWarning = false;               // a life is at stake: leaving costs it
};

// The exit warning: "Exit" spends the life at stake, then leaves for the map, or ends the
// application when the warning answered a close request (quitOnExit).
struct LoseLifeParams {
  int Level = 0;
  bool showPlay = false;
  std::function<void()> CleanupFunction;
  bool quitOnExit = false;
};

struct OutOfMovesParams {
  int Level = 0;
  std::function<void()> PurchaseFunction;  // five moves bought: play goes on
  std::function<void()> CancelFunction;    // declined: the level is lost
};

struct LevelFailedParams {
  int Level = 0;
  int Score = 0;
  std::function<void()> CleanupFunction;  // the scene's teardown, called before changing scene
};

struct LevelCompleteParams {
  int Score = 0;
  int Level = 0;
  // The best score before this game, when the scene stored the win before the popup opened.
  std::optional<std::int64_t> previousBest;
};

// The buy-booster popup: one booster for its price in gems.
struct BuyBoosterParams {
  std::string name;
  std::string description;
  int cost = 0;
  int Level = 0;
  std::function<void()> PurchaseFunction;  // paid for: the booster bar adds it (or uses it at once)
};

class LevelPopups {
 public:
  virtual ~LevelPopups() = default;
  // Opened in the booster bar's group; without an implementation the log names the popup.
  virtual void BuyBoosterPopup(Group& parent, BuyBoosterParams params);
  virtual void PauseMenuPopup(Group& root, PauseMenuParams params) = 0;
  virtual void LoseLifePopup(Group& root, LoseLifeParams params) = 0;
  virtual void OutOfMovesPopup(Group& root, OutOfMovesParams params) = 0;
  virtual void LevelFailedPopup(Group& root, LevelFailedParams params) = 0;
  virtual void LevelCompletePopup(Group& root, LevelCompleteParams params) = 0;
};

}  // namespace hv
