#pragma once
// Attack, hold, exponential decay to a sustain level, and a release after the gate closes.

namespace hv::sfx {

class Envelope {
 public:
  Envelope(double attackMs, double holdMs, double decayMs, double sustain, double releaseMs, double gateMs);

  // The level at a time in milliseconds since the start; 0 before the start and after the release.
  double at(double ms) const;
  double totalMs() const { return gateMs_ + releaseMs_; }

 private:
  double held(double ms) const;

  double attackMs_;
  double holdMs_;
  double decayMs_;
  double sustain_;
  double releaseMs_;
  double gateMs_;
};

}  // namespace hv::sfx
