#pragma once
// One voice of a sound: an oscillator through an envelope, an optional pitch glide, FM and filter.
// Times are in milliseconds, frequencies in Hz, pitch offsets in semitones.

namespace hv::sfx {

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Layer {
  Wave wave = Wave::Sine;
  double freq = 0.0;     // absolute pitch; 0 means the note's pitch times `ratio`
  double freqEnd = 0.0;  // absolute end of a pitch sweep; 0 means the note's pitch shifted by `bend`
  double ratio = 1.0;    // multiple of the note's pitch when `freq` is 0
  double glide = 0.0;    // the pitch starts this many semitones off and slides to the note
  double bend = 0.0;     // the pitch ends this many semitones off the note
  double sweepMs = 0.0;  // length of the glide or bend; 0 means the whole gate
  double detuneCents = 0.0;
  double startMs = 0.0;   // delay after the note starts
  double lengthMs = 0.0;  // gate; 0 means attack + hold + decay (or the note's length in a score)
  double attackMs = 2.0;
  double holdMs = 0.0;
  double decayMs = 200.0;  // time to fall to 1% of the way down to `sustain`
  double sustain = 0.0;
  double releaseMs = 30.0;
  double gain = 1.0;
  double pan = 0.0;
  double duty = 0.5;  // pulse width of the square wave
  double vibratoHz = 0.0;
  double vibratoCents = 0.0;
  double fmRatio = 0.0;  // phase modulator at this multiple of the pitch; 0 means none
  double fmIndex = 0.0;
  double fmIndexEnd = -1.0;  // the index moves to this over the layer; negative means it stays
  FilterType filter = FilterType::None;
  double cutoff = 1000.0;
  double cutoffEnd = 0.0;  // 0 means a fixed cutoff
  double q = 0.707;
};

}  // namespace hv::sfx
