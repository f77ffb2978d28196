#include "envelope.h"

#include <algorithm>
#include <cmath>

namespace hv::sfx {

namespace {
// An exponential fall reaches 1% of its way after its stated time.
constexpr double kOnePercent = 4.605;
}  // namespace

Envelope::Envelope(double attackMs, double holdMs, double decayMs, double sustain, double releaseMs,
                   double gateMs)
    : attackMs_(std::max(attackMs, 1.0)),
      holdMs_(std::max(holdMs, 0.0)),
      decayMs_(std::max(decayMs, 1.0)),
      sustain_(std::clamp(sustain, 0.0, 1.0)),
      releaseMs_(std::max(releaseMs, 2.0)),
      gateMs_(std::max(gateMs, 1.0)) {}

double Envelope::held(double ms) const {
  if (ms < attackMs_) {
    const double x = ms / attackMs_;
    return x * x * (3.0 - 2.0 * x);  // smooth start, no click
  }
  ms -= attackMs_;
  if (ms < holdMs_) return 1.0;
  ms -= holdMs_;
  return sustain_ + (1.0 - sustain_) * std::exp(-kOnePercent * ms / decayMs_);
}

double Envelope::at(double ms) const {
  if (ms < 0.0 || ms >= totalMs()) return 0.0;
  if (ms < gateMs_) return held(ms);
  const double x = (ms - gateMs_) / releaseMs_;
  // Exponential fall that lands exactly on zero at the end of the release.
  return held(gateMs_) * std::exp(-kOnePercent * x) * (1.0 - x);
}

}  // namespace hv::sfx
