#pragma once
// Renders one layer of one note into a buffer.
#include <cstddef>
#include <cstdint>

#include "layer.h"
#include "stereo_buffer.h"

namespace hv::sfx {

struct NoteOn {
  double freq = 440.0;     // the note's pitch (layers with a fixed `freq` ignore it)
  double gateMs = 0.0;     // the note's held length; 0 means each layer's own
  double velocity = 1.0;   // gain of the note
  double transpose = 0.0;  // semitones added to every pitch, fixed ones too
  double pan = 0.0;        // added to the layer's pan
};

class Voice {
 public:
  Voice(double sampleRate, std::uint32_t seed) : sampleRate_(sampleRate), noise_(seed ? seed : 0x9e3779b9u) {}

  // Adds the layer, started at `startFrame`, to the buffer (what falls past its end is dropped).
  void render(const Layer& layer, const NoteOn& note, StereoBuffer& out, std::size_t startFrame);

  // Frames the layer lasts for a note, release included.
  std::size_t lengthFrames(const Layer& layer, const NoteOn& note) const;

 private:
  double gateMs(const Layer& layer, const NoteOn& note) const;
  float nextNoise();

  double sampleRate_;
  std::uint32_t noise_;
};

}  // namespace hv::sfx
