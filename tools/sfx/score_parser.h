#pragma once
// Reads a track written as note tokens into timed notes.
//
//   "C5:1 E5 G5:0.5@0.7 r:0.5 C4+E4+G4:4 | [x:0.5 r:0.5]*4"
//
// A token is a pitch, a rest "r", a hit "x" (the instrument's own pitch) or a chord of pitches joined by
// "+", then optionally ":" and its length in beats (else the previous length) and "@" and its velocity.
// "[ ... ]*n" repeats a group n times; "|" marks bars for the reader and is skipped.
#include <string>
#include <string_view>
#include <vector>

namespace hv::sfx {

struct ScoreNote {
  double beat = 0.0;          // start, in beats from the start of the track
  double beats = 1.0;         // length in beats
  std::vector<double> freqs;  // one per chord note; 0 for a hit
  double velocity = 1.0;
};

struct ParsedTrack {
  std::vector<ScoreNote> notes;
  double lengthBeats = 0.0;  // rests included
  std::string error;         // empty when the text was read whole
};

ParsedTrack parseTrack(std::string_view text);

}  // namespace hv::sfx
