#pragma once
// The few functions the synthesis needs, written with plain arithmetic in a fixed order so that
// the samples come out bit for bit the same whichever C library the tool is built against.
#include <cmath>
#include <cstdint>

namespace virdanix::tools::compose {

inline constexpr double kPi = 3.14159265358979323846;

// sin(2 pi t): t in turns.
inline double SinTurns(double t) {
  t -= std::floor(t);
  // Fold onto a quarter turn around 0, where the series converges fast.
  double x = t < 0.25 ? t : t < 0.75 ? 0.5 - t : t - 1.0;
  x *= 2.0 * kPi;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 9; ++n) {
    term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

inline double Exp(double x) {
  if (x < -700.0) {
    return 0.0;
  }
  constexpr double kLn2 = 0.69314718055994530942;
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 14; ++n) {
    term *= r / n;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

inline double Log(double x) {
  int exponent = 0;
  const double m = std::frexp(x, &exponent);  // x = m * 2^exponent, m in [0.5, 1)
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double term = z;
  double sum = 0.0;
  for (int n = 1; n <= 41; n += 2) {
    sum += term / n;
    term *= z2;
  }
  return 2.0 * sum + exponent * 0.69314718055994530942;
}

// White noise from a fixed seed: the same numbers every build.
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// A state-variable filter (trapezoidal form), stable at any cutoff below half the rate.
class Filter {
 public:
  struct Out {
    double low, band, high;
  };
  void Tune(double cutoff, double rate, double resonance) {
    const double turns = std::fmin(cutoff / rate, 0.49) / 2.0;
    const double g = SinTurns(turns) / SinTurns(turns + 0.25);
    k_ = 1.0 / resonance;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  Out Step(double in) {
    const double v3 = in - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
  }

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

}  // namespace virdanix::tools::compose
