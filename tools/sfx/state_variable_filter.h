#pragma once
// A topology-preserving state variable filter; stays stable while its cutoff moves.

namespace hv::sfx {

class StateVariableFilter {
 public:
  struct Outputs {
    double low;
    double band;
    double high;
  };

  // Cutoff in Hz (clamped below Nyquist) and resonance Q.
  void tune(double cutoff, double q, double sampleRate);
  Outputs process(double input);

 private:
  double a1_ = 0.0, a2_ = 0.0, a3_ = 0.0, k_ = 1.4;
  double ic1_ = 0.0, ic2_ = 0.0;
};

}  // namespace hv::sfx
