#pragma once
// The autoplayer: plays one level headless, run after run, through the real touch path (it drags
// each chain as a finger would, one frame per step; or taps it, or plays it from the keyboard) with a greedy
// choice of chain, and the frame clock running as fast as the machine allows. A level's tutorial is followed
// step by step first
// ("Okay!" pressed, each step's chain drawn, its booster picked and aimed). One JSON line per run, then a
// summary line:
//
//   {"level":1,"seed":1,"result":"won","score":1450,"stars":1,"moves":6,"finalePoints":0,
//    "tutorialSteps":3,"frames":1532,"wallMs":41.2,"saved":true}
//   {"summary":true,"runs":20,"won":20,"lost":0,"stuck":0,"stuckSeeds":[],"meanScore":1490.5,
//    "framesPerWallSecond":37000.0,"unsaved":0}
//
// With recordDir, each run's replay is written there and its line names it ("replay").
//
// Run r (from 0) plays with seed S + r, which replaces the level's own seed, so one seed always
// gives the same line (wall time aside). The runs keep their saves apart from any player's: in a
// temporary folder, or in dataDir when that is a new or empty folder (or one the autoplayer used).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace hv {

// How the runs make their chains: dragged as a finger would, tapped piece by piece (the
// tap-to-chain switch on), or from the keyboard (the cursor walked to each piece, space on it,
// Enter at the end). Boosters are picked from the bar by a touch in every way, and aimed by the
// same way as the chains.
enum class AutoplayInput { Drag, Tap, Keys };
// "drag", "tap", "keys"; none for another text.
std::optional<AutoplayInput> autoplayInputNamed(std::string_view name);
std::string_view autoplayInputName(AutoplayInput input);

struct AutoplayOptions {
  int level = 1;
  int runs = 1;
  std::optional<std::uint64_t> seed;               // of the first run; 1 when not given
  std::optional<std::filesystem::path> dataDir;    // the runs' saves; none: a temporary folder
  std::optional<std::filesystem::path> levelsDir;  // none: the build's res/levels
  long long frameLimit = 300'000;                  // a run still going after this is "stuck"
  bool showLog = false;                            // let the game's log lines through to the console
  // Each run holds one of every booster the level offers and uses it where it clears the most of
  // the objective (autoplay_strategy.h); the lines then say how many were used.
  bool boosters = false;
  AutoplayInput input = AutoplayInput::Drag;
  // Each run's replay goes into this folder as "level-N-seed-S.json"; none: no replays.
  std::optional<std::filesystem::path> recordDir;
  std::string version;  // the game's version text, which the replays name
};

// The file that marks a folder as the autoplayer's own.
inline constexpr const char* kAutoplayFolderMark = "autoplay_folder";

struct AutoplayRun {
  int level = 0;
  std::uint64_t seed = 0;
  std::string result;  // "won", "lost" or "stuck"
  int score = 0;
  int stars = 0;
  int moves = 0;          // chains the autoplayer made that the level took as moves
  int finalePoints = 0;   // what the finale added after the win
  int tutorialSteps = 0;  // the steps of the level's tutorial it went through before play began
  long long frames = 0;
  double wallMs = 0;
  bool saved = true;                // false: a change of the player's files was not saved by the run's end
  std::string saveError;            // then why (file: reason)
  std::optional<int> boostersUsed;  // with AutoplayOptions::boosters: the boosters the run spent
  std::string replayFile;           // the run's replay, when recorded
  AutoplayInput input = AutoplayInput::Drag;  // the lines name it unless it is the drag
};

// The run's JSON line, without a newline.
std::string autoplayLine(const AutoplayRun& run);

// Plays the runs and writes their lines and the summary to `out`. Returns 0 when every run ended
// in a win or a loss, 1 when one got stuck, 2 when the level or its data could not be used (the
// reason is then written to `out` as {"error": ...}), 3 when a run ended with a change unsaved
// (its line then has "saved": false and the "saveError").
int runAutoplay(const AutoplayOptions& options, std::ostream& out);

}  // namespace hv
