/*
 * Synthesises one layer of one note and adds it to a shared buffer. The caller first asks
 * lengthFrames how much room is needed, grows the buffer and then calls render. For each sample,
 * render finds the pitch, shifts the phase by the modulator, draws the wave and applies filter,
 * envelope, gain and pan. Phases are accumulated step by step, so a moving pitch causes no jumps
 * in the wave.
 */
#include "voice.h"

#include <cmath>
#include <numbers>

#include "envelope.h"
#include "state_variable_filter.h"

namespace hv::sfx {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Band-limits the step of a saw or pulse wave at phase t (0..1) for a phase step dt.
double polyBlep(double t, double dt) {
  // At t = 0 this gives -1, which puts a saw at 2 * 0 - 1 + 1 = 0, halfway through its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Also brings negative phases into range, as modulation can produce them: -0.25 becomes 0.75.
double wrap(double phase) {
  return phase - std::floor(phase);
}

double semitones(double n) {
  return std::pow(2.0, n / 12.0);
}

// Moves from a to b over progress x (0..1), evenly in ratio when both are positive.
double sweep(double a, double b, double x) {
  // Halfway from 200 to 800 this gives 400, an octave from either end, where a straight line would
  // give 500.
  if (a > 0.0 && b > 0.0) return a * std::pow(b / a, x);
  return a + (b - a) * x;
}

}  // namespace

// The layer's own length wins over the note's. A layer outside a score arrives with a gate of 0
// and lasts as long as its attack, hold and decay.
double Voice::gateMs(const Layer& layer, const NoteOn& note) const {
  if (layer.lengthMs > 0.0) return layer.lengthMs;
  if (note.gateMs > 0.0) return note.gateMs;
  return layer.attackMs + layer.holdMs + layer.decayMs;
}

// The renderer sizes its buffer by this, so it must not fall short of what render writes; hence
// the extra frame for the fraction cut off.
std::size_t Voice::lengthFrames(const Layer& layer, const NoteOn& note) const {
  const double ms = layer.startMs + gateMs(layer, note) + std::max(layer.releaseMs, 2.0);
  return static_cast<std::size_t>(ms * sampleRate_ / 1000.0) + 1;
}

// A xorshift generator scaled to -1..1. Its state must not be zero, since the shifts would keep it
// there.
float Voice::nextNoise() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<float>(noise_) / 2147483648.0f - 1.0f;
}

void Voice::render(const Layer& layer, const NoteOn& note, StereoBuffer& out, std::size_t startFrame) {
  const double gate = gateMs(layer, note);
  const Envelope envelope(layer.attackMs, layer.holdMs, layer.decayMs, layer.sustain, layer.releaseMs, gate);
  const double shift = semitones(note.transpose) * std::pow(2.0, layer.detuneCents / 1200.0);
  // A fixed layer pitch overrides both the note and the ratio, but the transposition still applies
  // to it.
  const double base = layer.freq > 0.0 ? layer.freq : note.freq * layer.ratio;
  // The pitch runs from the glide offset to the end pitch or bend: a glide of -12 without a bend
  // starts an octave low and rises to the base.
  const double fromFreq = base * semitones(layer.glide) * shift;
  const double toFreq = (layer.freqEnd > 0.0 ? layer.freqEnd : base * semitones(layer.bend)) * shift;
  const double sweepMs = layer.sweepMs > 0.0 ? layer.sweepMs : gate;
  const double totalMs = envelope.totalMs();
  const double fmIndexEnd = layer.fmIndexEnd >= 0.0 ? layer.fmIndexEnd : layer.fmIndex;
  const float gain = static_cast<float>(layer.gain * note.velocity);
  float leftGain = 0.0f;
  float rightGain = 0.0f;
  StereoBuffer::panGains(static_cast<float>(layer.pan + note.pan), leftGain, rightGain);

  StateVariableFilter filter;
  const std::size_t offset = startFrame + static_cast<std::size_t>(layer.startMs * sampleRate_ / 1000.0);
  const std::size_t frames = static_cast<std::size_t>((totalMs)*sampleRate_ / 1000.0);
  double phase = 0.0;
  double modPhase = 0.0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double ms = static_cast<double>(i) * 1000.0 / sampleRate_;
    const double progress = ms / totalMs;
    double freq = fromFreq == toFreq ? fromFreq : sweep(fromFreq, toFreq, std::min(ms / sweepMs, 1.0));
    if (layer.vibratoCents > 0.0) {
      freq *= std::pow(2.0, layer.vibratoCents / 1200.0 * std::sin(kTwoPi * layer.vibratoHz * ms / 1000.0));
    }
    // Above half a cycle per sample the two correction zones of polyBlep would overlap.
    const double dt = std::min(freq / sampleRate_, 0.5);
    double pm = 0.0;
    if (layer.fmRatio > 0.0) {
      const double index =
          layer.fmIndex == fmIndexEnd ? layer.fmIndex : sweep(layer.fmIndex, fmIndexEnd, progress);
      // The index is in radians while phases count cycles, so it is divided by two pi.
      pm = index * std::sin(kTwoPi * modPhase) / kTwoPi;
      modPhase = wrap(modPhase + freq * layer.fmRatio / sampleRate_);
    }
    const double t = wrap(phase + pm);
    double sample = 0.0;
    switch (layer.wave) {
      case Wave::Sine:
        sample = std::sin(kTwoPi * t);
        break;
      case Wave::Triangle:
        sample = 1.0 - 4.0 * std::fabs(t - 0.5);
        break;
      case Wave::Saw:
        sample = 2.0 * t - 1.0 - polyBlep(t, dt);
        break;
      case Wave::Square:
        // The pulse rises at 0 and falls at `duty`, so the second correction uses a phase moved to
        // be 0 at the fall.
        sample = (t < layer.duty ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(wrap(t + 1.0 - layer.duty), dt);
        break;
      case Wave::Noise:
        sample = nextNoise();
        break;
    }
    phase = wrap(phase + freq / sampleRate_);
    if (layer.filter != FilterType::None) {
      // Retuning costs a tangent, so it is done every 16 samples, and the first one already tunes
      // the new filter.
      if (i % 16 == 0) {
        const double cutoff =
            layer.cutoffEnd > 0.0 ? sweep(layer.cutoff, layer.cutoffEnd, progress) : layer.cutoff;
        filter.tune(cutoff, layer.q, sampleRate_);
      }
      const auto o = filter.process(sample);
      sample = layer.filter == FilterType::Lowpass    ? o.low
               : layer.filter == FilterType::Highpass ? o.high
                                                      : o.band;
    }
    // The envelope comes after the filter, so it also shapes the filter's ringing.
    out.add(offset + i, static_cast<float>(sample * envelope.at(ms)) * gain, leftGain, rightGain);
  }
}

}  // namespace hv::sfx
