#pragma once
// Records every attempt at a level on one runtime, in memory: it sees a game scene come (the
// attempt starts), hears every touch as the dispatcher gets it, every suspend and resume and every
// back or close request, each with the attempt's frame, and sees the attempt end (won, lost, or the
// scene gone). A finished attempt goes to `finished`.
//
// Given a replay to drive (drive()), it also feeds that replay's events into the next attempt at
// the very frames they were recorded in, so a replay takes the same touch path a player's fingers
// did, and the attempt it records can be compared with the one replayed.
//
// Make it before anything else listens on the runtime: a request taken by a listener ahead of it
// is never heard.
//
// Frames: the attempt starts in the frame in which the scene is first seen standing (checked at
// the end of each frame); the first frame after that is frame 1.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "replay/replay.h"

namespace hv {

class BoardModel;
class GameScene;

// The board as text, one row a text, top row first: a Rororo is its kind ("3"), another piece its
// class ("weed", "gem", ...), with "*N" for a special and "~" for snow; "." is an empty cell and
// "#" a cell out of play.
std::vector<std::string> boardRows(const BoardModel& board);

class AttemptRecorder {
 public:
  struct Options {
    std::string version;    // the game's version text
    std::string catalogue;  // the level catalogue's checksum
    ReplaySetup setup;      // its hints and purse are read as each attempt starts
    std::function<bool()> hintsOn;
    std::function<bool()> tapToChain;  // read as each attempt starts (either kind of setup)
    std::function<ReplayPurse()> purse;
    std::function<void(const Replay&)> finished;
  };

  AttemptRecorder(Runtime& runtime, Options options);
  ~AttemptRecorder();
  AttemptRecorder(const AttemptRecorder&) = delete;
  AttemptRecorder& operator=(const AttemptRecorder&) = delete;

  // The checksum later attempts name, for an owner that reads the catalogue after it made this.
  void setCatalogue(std::string checksum) { options_.catalogue = std::move(checksum); }

  bool isRecording() const { return scene_ != nullptr; }
  // The attempt so far as a replay that ends here ("unfinished"); none between attempts.
  std::optional<Replay> current() const;
  // The last attempt that ended; none before the first.
  const std::optional<Replay>& last() const { return last_; }
  // Ends the attempt now as "unfinished" (the game is closing); nothing between attempts.
  void finishNow();
  // The frame of the attempt, 0 before its first frame.
  long long frame() const { return frame_; }

  // The next attempt is fed with these events (touches queued for their frame, the rest sent after
  // it), then recorded as usual.
  void drive(std::vector<ReplayEvent> events);
  // Events of the driven replay not yet fed.
  std::size_t eventsLeft() const { return driven_.size() - nextDriven_; }

 private:
  void atFrameStart();
  void atFrameEnd();
  void start(GameScene& scene);
  void finish(std::string result);
  void note(ReplayEvent event);
  // Keeps what the attempt's end tells from the scene while it stands.
  void see(const GameScene& scene);
  void feed(bool touches);
  Replay snapshot(std::string result) const;

  Runtime& runtime_;
  Options options_;
  ScopedListener frameStart_, poller_, input_, system_, requests_;

  GameScene* scene_ = nullptr;       // while recording
  const void* lastScene_ = nullptr;  // the scene of the last attempt, never read through
  Replay replay_;
  long long frame_ = 0;
  bool overflowed_ = false;
  // As last seen at the end of a frame: a scene that is gone cannot be asked.
  int score_ = 0, movesLeft_ = 0;
  std::vector<std::string> board_;
  std::optional<Replay> last_;

  std::vector<ReplayEvent> driven_;
  std::size_t nextDriven_ = 0;
  bool driving_ = false;  // driven_ waits for, or feeds, an attempt
};

}  // namespace hv
