#pragma once
// A sound as the recipe file describes it, ready to render.
#include <map>
#include <string>
#include <vector>

#include "layer.h"

namespace hv::sfx {

struct Track {
  std::string instrument;
  std::string notes;
  double gain = 1.0;
  double pan = 0.0;
  double transpose = 0.0;
  double legato = 0.9;  // share of a note's length that it is held
};

struct Score {
  double bpm = 120.0;
  double beats = 0.0;  // length; 0 means up to the end of the longest track
  bool loop = false;   // rendered so that its end runs seamlessly into its start
  std::vector<Track> tracks;
};

struct Echo {
  double delayMs = 0.0;
  double feedback = 0.0;
  double mix = 0.0;
};

struct Recipe {
  std::string name;            // the game's logical name, e.g. "audio/pop.mp3"
  std::string file;            // path under the resource directory without extension, e.g. "audio/pop"
  std::string format = "wav";  // "wav" or "ogg"
  bool stereo = false;
  double peak = 0.89;      // normalised to this peak
  double transpose = 0.0;  // semitones, for the members of a series
  std::vector<Layer> layers;
  bool hasScore = false;
  Score score;
  Echo echo;
};

struct RecipeFile {
  double sampleRate = 48000.0;
  std::map<std::string, std::vector<Layer>> instruments;
  std::vector<Recipe> sounds;  // series already expanded, in file order
};

}  // namespace hv::sfx
