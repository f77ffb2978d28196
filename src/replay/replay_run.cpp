/*
 * Plays a recorded attempt again through the recorder and compares the two ends. The constructor
 * hands the recorded events to the recorder; each step() then waits for recording to start, runs a
 * frame or ends the attempt at the recorded frame count, and takes the recorder's last attempt as
 * the replayed one. Setting replayed_ or problem_ is what makes done() true, and progress() and
 * resultLine() read the same state.
 */
#include "replay/replay_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace hv {

std::vector<std::string> endDifferences(const ReplayEnd& recorded, const ReplayEnd& replayed) {
  std::vector<std::string> differences;
  if (replayed.result != recorded.result)
    differences.push_back(fmt::format("result {} (recorded {})", replayed.result, recorded.result));
  if (replayed.frames != recorded.frames)
    differences.push_back(fmt::format("ended at frame {} (recorded {})", replayed.frames, recorded.frames));
  if (replayed.score != recorded.score)
    differences.push_back(fmt::format("score {} (recorded {})", replayed.score, recorded.score));
  if (replayed.movesLeft != recorded.movesLeft)
    differences.push_back(fmt::format("moves left {} (recorded {})", replayed.movesLeft, recorded.movesLeft));
  if (replayed.board != recorded.board) {
    // Stops at the first unequal row or at the end of the shorter board, so an 8-row board against
    // its own first 6 rows gives row 7.
    std::size_t row = 0;
    while (row < replayed.board.size() && row < recorded.board.size() &&
           replayed.board[row] == recorded.board[row])
      ++row;
    differences.push_back(fmt::format("board differs from row {} from the top", row + 1));
  }
  return differences;
}

ReplayRun::ReplayRun(Runtime& runtime, AttemptRecorder& recorder, const Replay& recorded)
    : runtime_(runtime), recorder_(recorder), recorded_(recorded) {
  // recorded_ is a reference, so the caller's replay must outlive this run.
  recorder_.drive(recorded_.events);
}

bool ReplayRun::step() {
  if (done()) return false;
  if (!started_) {
    // Only steps without a recording count as waiting: kStartFrames frames are run, and the next
    // step gives up without running one.
    if (recorder_.isRecording()) {
      started_ = true;
    } else if (++waited_ > kStartFrames) {
      problem_ = fmt::format("level {} did not open within {} frames", recorded_.level, kStartFrames);
      return false;
    }
  }
  // The recorded attempt ended in its last frame, or (unfinished) was taken as it stood after it.
  if (started_ && recorder_.isRecording() && recorder_.frame() >= recorded_.end.frames) {
    recorder_.finishNow();
  } else {
    runtime_.frame();
  }
  // An attempt that ended by itself and one ended by finishNow() are both collected here, in the
  // same step.
  if (started_ && !recorder_.isRecording()) replayed_ = recorder_.last();
  // Without this, done() would stay false and a caller's loop would never end.
  if (started_ && !replayed_ && !recorder_.isRecording()) problem_ = "the replayed attempt was not kept";
  return !done();
}

double ReplayRun::progress() const {
  // A recording of no frames counts as complete, which also keeps the division below from dividing
  // by zero.
  if (done() || recorded_.end.frames <= 0) return 1;
  if (!started_) return 0;
  return std::clamp(double(recorder_.frame()) / double(recorded_.end.frames), 0.0, 1.0);
}

nlohmann::ordered_json ReplayRun::resultLine(const std::string& file) const {
  nlohmann::ordered_json line{{"replay", file}, {"level", recorded_.level}, {"seed", recorded_.seed}};
  if (!problem_.empty()) {
    line["error"] = problem_;
    return line;
  }
  // Before the run is done, a default end stands in: "unfinished", zeros and an empty board.
  const ReplayEnd& end = replayed_ ? replayed_->end : ReplayEnd{};
  line["result"] = end.result;
  line["score"] = end.score;
  line["movesLeft"] = end.movesLeft;
  line["frames"] = end.frames;
  const auto differences = endDifferences(recorded_.end, end);
  line["matches"] = differences.empty();
  if (!differences.empty()) line["differences"] = differences;
  return line;
}

}  // namespace hv
