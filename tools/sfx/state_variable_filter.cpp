/*
 * Computes low, band and high outputs together from two stored integrator states; tune must run
 * before process, and since it leaves those states alone, it may be called again between samples.
 */
#include "state_variable_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hv::sfx {

void StateVariableFilter::tune(double cutoff, double q, double sampleRate) {
  // The tangent below grows without limit towards half the sample rate, hence the upper bound.
  const double fc = std::clamp(cutoff, 10.0, sampleRate * 0.45);
  const double g = std::tan(std::numbers::pi * fc / sampleRate);
  k_ = 1.0 / std::max(q, 0.1);
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

StateVariableFilter::Outputs StateVariableFilter::process(double input) {
  const double v3 = input - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  return {v2, v1, input - k_ * v1 - v2};
}

}  // namespace hv::sfx
