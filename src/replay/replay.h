#pragma once
// One attempt at a level, as recorded: what it was played on (level, the catalogue's checksum,
// seed, the game's version, the world it ran in) and everything that came from outside (touches,
// suspends and resumes, the back and close requests) with the frame it came in, and how it ended.
// The runtime is deterministic, so that is all a replay needs.
//
//   std::string text = replayText(replay);               // a small JSON file
//   ReplayRead read = readReplay(text);                  // never throws
//   if (!read.replay) print(read.problem, read.message);
//
// Frames count from the attempt's start (the first frame after the game scene stood). A touch of
// frame f is dispatched in frame f; a system event or request of frame f came after frame f ran
// (frame 0: before the first).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace hv {

struct ReplayEvent {
  // After the touches and the system events: the back and close requests, then the keyboard's
  // arrows (keyUp and keyDown are the arrows, not key presses and releases), space and Enter.
  enum class Kind {
    Down,
    Move,
    Up,
    Cancel,
    Suspend,
    Resume,
    Back,
    Close,
    Left,
    Right,
    KeyUp,
    KeyDown,
    Select,
    Confirm
  };
  long long frame = 0;
  Kind kind = Kind::Down;
  float x = 0, y = 0;  // touches only, content units
  int id = 0;          // the finger, touches only

  bool isTouch() const { return kind <= Kind::Cancel; }
  friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

// "down", "move", "up", "cancel", "suspend", "resume", "back", "close", "left", "right", "keyUp",
// "keyDown", "select", "confirm".
std::string_view replayEventName(ReplayEvent::Kind kind);

// What the player could spend within the level as the attempt began: gems (extra moves), tokens
// and the count of each booster, in the player record's order.
struct ReplayPurse {
  int gems = 0;
  int tokens = 0;
  std::vector<int> boosters;
  friend bool operator==(const ReplayPurse&, const ReplayPurse&) = default;
};

// Where the attempt was played: the game itself (its device profile, the hints switch and the
// player's purse as the attempt began) or the autoplayer's headless world.
struct ReplaySetup {
  enum class Kind { Game, Autoplay };
  Kind kind = Kind::Game;
  std::string device = "desktop";    // Game only
  bool hints = true;                 // Game only
  std::optional<ReplayPurse> purse;  // Game only; none: the new player's
  bool boosters = false;             // Autoplay only: the run held one of each booster offered
  bool tapToChain = false;           // chains were tapped piece by piece, not dragged
  friend bool operator==(const ReplaySetup&, const ReplaySetup&) = default;
};

// How an attempt ended: "won", "lost", "left" (the player left the level), "unfinished" (the game
// ended, or the attempt was taken as it stood), with the score, the moves left and the last board
// seen (one text a row, top row first).
struct ReplayEnd {
  std::string result = "unfinished";
  long long frames = 0;
  int score = 0;
  int movesLeft = 0;
  std::vector<std::string> board;
  friend bool operator==(const ReplayEnd&, const ReplayEnd&) = default;
};

struct Replay {
  std::string version;    // the game's version text
  std::string catalogue;  // the level catalogue's checksum
  int level = 0;
  std::int64_t seed = 0;
  ReplaySetup setup;
  std::vector<ReplayEvent> events;
  ReplayEnd end;
};

// Bounds of what a replay may hold; a file beyond them is refused.
inline constexpr std::size_t kMaxReplayBytes = 8u << 20;
inline constexpr std::size_t kMaxReplayEvents = 400'000;
inline constexpr long long kMaxReplayFrames = 100'000'000;  // about 19 days at 60 frames a second
inline constexpr float kMaxTouchCoordinate = 100'000;
inline constexpr std::size_t kMaxBoardRows = 64;
inline constexpr std::size_t kMaxTextBytes = 1024;  // version, checksum, device, a board row
inline constexpr int kMaxPurseAmount = 1'000'000'000;
inline constexpr std::size_t kMaxPurseBoosters = 16;

// The replay as a JSON value, and as compact JSON text (one line).
nlohmann::json replayJson(const Replay& replay);
std::string replayText(const Replay& replay);

struct ReplayRead {
  enum class Problem { None, NotAReplay, Truncated, Broken, TooLarge };
  std::optional<Replay> replay;
  Problem problem = Problem::None;
  std::string message;  // what was wrong, in one sentence; empty when read
};

// Reads a replay file's text; refuses what is not a replay, what was cut short, and every field
// out of its bounds, naming it.
ReplayRead readReplay(std::string_view text);

}  // namespace hv
