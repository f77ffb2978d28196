#pragma once
// Plays a recorded attempt back on a runtime whose world is set up as the recording's was (the
// game's or the autoplayer's), frame by frame, and tells whether it ended as recorded.
//
//   AttemptRecorder recorder(runtime, {...});
//   ReplayRun run(runtime, recorder, recorded);   // before the level's scene is opened
//   while (run.step()) {}                         // or a few steps a frame in a window
//   out << run.resultLine(file).dump();
//
// The recorder feeds the recorded events into the attempt and records the attempt it replays,
// so the comparison is of two recordings: result, frames, score, moves left and the board.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "replay/attempt_recorder.h"

namespace hv {

// What differs between a recorded end and a replayed one, one text each; empty when nothing does.
std::vector<std::string> endDifferences(const ReplayEnd& recorded, const ReplayEnd& replayed);

class ReplayRun {
 public:
  // The frames a level may take to stand before the replay gives up.
  static constexpr int kStartFrames = 600;

  ReplayRun(Runtime& runtime, AttemptRecorder& recorder, const Replay& recorded);

  // Runs one frame; false once the replay is over.
  bool step();
  bool done() const { return replayed_.has_value() || !problem_.empty(); }
  // How far the attempt has come, 0 to 1.
  double progress() const;
  long long frame() const { return recorder_.frame(); }
  const Replay& recorded() const { return recorded_; }
  // The attempt as replayed, once done; none when it never started.
  const std::optional<Replay>& replayed() const { return replayed_; }
  bool matches() const { return replayed_ && endDifferences(recorded_.end, replayed_->end).empty(); }
  // Why the replay could not be played (the level never stood); empty otherwise.
  const std::string& problem() const { return problem_; }

  // One JSON object like the autoplayer's lines: the replayed end, "matches", and what differs.
  nlohmann::ordered_json resultLine(const std::string& file) const;

 private:
  Runtime& runtime_;
  AttemptRecorder& recorder_;
  const Replay& recorded_;
  int waited_ = 0;
  bool started_ = false;
  std::optional<Replay> replayed_;
  std::string problem_;
};

}  // namespace hv
