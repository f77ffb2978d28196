#pragma once
// `harvora --replay FILE`: plays a recorded attempt back, in a window or headless, in a world set
// up as the recording's was (the game's, in a throwaway data folder with the recorded hints
// switch and device, or the autoplayer's), and ends with one JSON line on `out`:
//
//   {"replay":"replays/attempt-000012.json","level":3,"seed":17,"result":"won","score":2140,
//    "movesLeft":4,"frames":1822,"matches":true}
//
// "matches" says whether result, frames, score, moves left and board came out as recorded; when
// not, "differences" names what did not. A file that is no replay, is cut short or damaged, or
// was recorded with another version of the game or other level data is refused with one line
// {"replay": FILE, "error": ...} (and, in a window, a message box).
//
// Headless with a screenshot, the attempt's last frame is drawn offscreen as the window would
// show it (the bar aside) and written as a PNG.
//
// In the window: space pauses, 1 plays at 1x, 4 at 4x, 0 as fast as possible; a bar at the
// bottom shows how far the attempt has come. The window stays open at the end until closed.
#include <filesystem>
#include <ostream>
#include <string>

namespace hv {

struct ReplayOptions {
  std::filesystem::path file;
  bool headless = false;
  std::filesystem::path resourceDir;  // empty: the one the game finds
  bool sound = true;                  // in the window
  std::filesystem::path screenshot;   // headless: the last frame as a PNG; empty: none
};

// The error text of a refused replay (also what the JSON line's "error" holds); empty when the
// replay can be played. `levels` is the checksum of the level data at hand.
std::string replayRefusal(const std::string& recordedVersion, const std::string& recordedChecksum,
                          const std::string& version, const std::string& checksum);

// 0: played and matched; 1: played and ended otherwise than recorded; 2: refused or unplayable.
int runReplay(const ReplayOptions& options, std::ostream& out);

}  // namespace hv
