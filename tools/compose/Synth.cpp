#include "tools/compose/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tools/compose/DspMath.h"
#include "tools/compose/Notes.h"

namespace virdanix::tools::compose {

namespace {

constexpr size_t kMaxSampleBytes = 65534;
// Short ramps at the edges of a sample, so that no note starts or stops with a step.
constexpr size_t kEdgeRamp = 24;

struct Signal {
  std::vector<double> values;
  size_t loopStart = 0;
  size_t loopLength = 0;
};

// A band-limited wave at phase t (turns), holding only the harmonics below `limit` (1 = fundamental).
double Wave(const std::string& shape, double t, double width, int limit) {
  double sum = 0.0;
  if (shape == "sine") {
    return SinTurns(t);
  }
  for (int k = 1; k <= limit; ++k) {
    const double kd = k;
    if (shape == "saw") {
      sum += SinTurns(kd * t) / kd;
    } else if (shape == "triangle") {
      if (k % 2 == 1) {
        sum += ((k / 2) % 2 == 0 ? 1.0 : -1.0) * SinTurns(kd * t) / (kd * kd);
      }
    } else {  // pulse: one saw minus another shifted by the width
      sum += (SinTurns(kd * t) - SinTurns(kd * (t + width))) / kd;
    }
  }
  if (shape == "triangle") {
    return sum * 8.0 / (kPi * kPi);
  }
  return sum * 2.0 / kPi * (shape == "saw" ? 1.0 : 0.5);
}

Signal Tone(Params& p) {
  const double rate = PlaybackRate(p.Note("root", "C-2"));
  const int cycle = p.Integer("cycle", 32, 4, 4096);
  const int loopCycles = p.Integer("loop_cycles", 4, 1, 4096);
  const int detune = p.Integer("detune", 0, 0, 64);
  const std::vector<std::string> shapes = {"saw", "square", "pulse", "triangle", "sine"};
  const std::string shape = p.Word("wave", "saw", shapes);
  const double width = shape == "square" ? 0.5 : p.Number("width", 0.5, 0.05, 0.95);
  const std::string shape2 = p.Word("wave2", shape, shapes);
  const double width2 = shape2 == "square" ? 0.5 : p.Number("width2", width, 0.05, 0.95);
  const int ratio2 = p.Integer("ratio2", 1, 1, 4);
  const double mix2 = p.Number("mix2", detune > 0 || ratio2 > 1 ? 1.0 : 0.0, 0.0, 2.0);
  const double sub = p.Number("sub", 0.0, 0.0, 2.0);
  const double cutoff = p.Number("cutoff", 0.0, 0.0, 20000.0);
  const double bright = p.Number("bright", cutoff, 0.0, 20000.0);
  const double resonance = p.Number("resonance", 0.707, 0.5, 8.0);
  const double sweep = p.Number("sweep", 0.05, 0.001, 10.0);
  const double punch = p.Number("punch", 1.0, 0.0, 4.0);
  const double attack = p.Number("attack", 0.002, 0.0, 2.0);
  const bool sustain = p.Word("sustain", "yes", {"yes", "no"}) == "yes";
  const int headCycles = sustain ? p.Integer("head_cycles", 1, 1, 4096) : 0;
  const double length = sustain ? 0.0 : p.Number("length", 0.5, 0.01, 4.0);
  const double decay = sustain ? 0.0 : p.Number("decay", 0.2, 0.001, 10.0);
  if (sustain && (static_cast<double>(cycle) * headCycles < std::max<double>(kEdgeRamp, attack * rate))) {
    p.FailAt("head_cycles", "the head before the loop must hold the attack and at least " +
                                std::to_string(kEdgeRamp) + " samples");
  }
  if (sub > 0.0 && loopCycles % 2 != 0) {
    p.FailAt("loop_cycles", "a sub-octave needs an even number of loop cycles");
  }

  // Every partial's phase is computed from the sample index, never accumulated, so that over one
  // loop each completes a whole number of turns and the loop joins without a seam.
  const double loopSamples = static_cast<double>(cycle) * loopCycles;
  const double f1 = loopCycles / loopSamples;
  const double f2 = (loopCycles * ratio2 + detune) / loopSamples;
  const int limit1 = std::max(1, static_cast<int>(0.5 / f1) - 1);
  const int limit2 = std::max(1, static_cast<int>(0.5 / f2) - 1);

  Signal s;
  const size_t total = sustain ? static_cast<size_t>(cycle) * (headCycles + loopCycles)
                               : static_cast<size_t>(length * rate);
  if (sustain) {
    s.loopStart = static_cast<size_t>(cycle) * headCycles;
    s.loopLength = total - s.loopStart;
  }
  Filter filter;
  s.values.resize(total);
  for (size_t i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / rate;
    const bool inLoop = sustain && i >= s.loopStart;
    const double fade = inLoop ? 0.0 : Exp(-t / sweep);
    double x = Wave(shape, f1 * static_cast<double>(i), width, limit1);
    if (mix2 > 0.0) {
      x += mix2 * Wave(shape2, f2 * static_cast<double>(i), width2, limit2);
    }
    if (sub > 0.0) {
      x += sub * SinTurns(f1 * 0.5 * static_cast<double>(i));
    }
    if (cutoff > 0.0) {
      filter.Tune(cutoff + (bright - cutoff) * fade, rate, resonance);
      x = filter.Step(x).low;
    }
    double gain = 1.0 + (punch - 1.0) * fade;
    if (!sustain) {
      gain *= Exp(-t / decay);
    }
    if (attack > 0.0 && t < attack) {
      gain *= t / attack;
    }
    s.values[i] = x * gain;
  }
  return s;
}

Signal Drum(Params& p) {
  const double rate = PlaybackRate(p.Note("root", "C-3"));
  const double length = p.Number("length", 0.3, 0.01, 4.0);
  const double from = p.Number("from", 160.0, 0.0, 15000.0);
  const double to = p.Number("to", 50.0, 0.0, 15000.0);
  const double sweep = p.Number("sweep", 0.04, 0.0005, 4.0);
  const double toneDecay = p.Number("tone_decay", 0.2, 0.001, 10.0);
  const double noise = p.Number("noise", 0.0, 0.0, 4.0);
  const double noiseDecay = p.Number("noise_decay", 0.05, 0.001, 10.0);
  const double noiseLow = p.Number("noise_low", 0.0, 0.0, 20000.0);
  const double noiseHigh = p.Number("noise_high", 0.0, 0.0, 20000.0);
  const double drive = p.Number("drive", 0.0, 0.0, 20.0);
  const int seed = p.Integer("seed", 1, 1, 1000000);

  NoiseSource random(static_cast<uint32_t>(seed));
  Filter low, high;
  low.Tune(noiseLow, rate, 0.707);
  high.Tune(noiseHigh, rate, 0.707);
  Signal s;
  s.values.resize(static_cast<size_t>(length * rate));
  double phase = 0.0;
  for (size_t i = 0; i < s.values.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tone = SinTurns(phase) * Exp(-t / toneDecay);
    phase += (to + (from - to) * Exp(-t / sweep)) / rate;
    double n = random.Next();
    if (noiseLow > 0.0) {
      n = low.Step(n).low;
    }
    if (noiseHigh > 0.0) {
      n = high.Step(n).high;
    }
    double x = tone + noise * n * Exp(-t / noiseDecay);
    if (drive > 0.0) {
      x = x * (1.0 + drive) / (1.0 + drive * std::fabs(x));
    }
    s.values[i] = x;
  }
  return s;
}

Signal Noise(Params& p) {
  const double rate = PlaybackRate(p.Note("root", "B-3"));
  const double length = p.Number("length", 0.1, 0.01, 4.0);
  const double attack = p.Number("attack", 0.0, 0.0, 4.0);
  const double decay = p.Number("decay", 0.0, 0.0, 10.0);
  const double high = p.Number("high", 0.0, 0.0, 20000.0);
  const double low = p.Number("low", 0.0, 0.0, 20000.0);
  const double lowFrom = p.Number("low_from", low, 0.0, 20000.0);
  const double resonance = p.Number("resonance", 0.707, 0.5, 8.0);
  const double metal = p.Number("metal", 0.0, 0.0, 4.0);
  const double metalScale = p.Number("metal_scale", 1.0, 0.1, 20.0);
  const int seed = p.Integer("seed", 1, 1, 1000000);
  if (lowFrom != low && low == 0.0) {
    p.FailAt("low_from", "a swept low-pass needs `low`");
  }
  // Six square waves at unrelated pitches give hats their metallic ring.
  constexpr std::array<double, 6> kMetal = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};

  NoiseSource random(static_cast<uint32_t>(seed));
  Filter highPass, lowPass;
  highPass.Tune(high, rate, 0.707);
  Signal s;
  s.values.resize(static_cast<size_t>(length * rate));
  for (size_t i = 0; i < s.values.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double x = random.Next();
    for (const double f : kMetal) {
      x += metal * (SinTurns(f * metalScale * t) >= 0.0 ? 0.3 : -0.3);
    }
    if (high > 0.0) {
      x = highPass.Step(x).high;
    }
    if (low > 0.0) {
      // The low-pass moves from low_from to low over the whole sample: a riser or a fall.
      const double along = t / length;
      lowPass.Tune(lowFrom * Exp(along * Log(low / lowFrom)), rate, resonance);
      x = lowPass.Step(x).low;
    }
    double gain = decay > 0.0 ? Exp(-t / decay) : 1.0;
    if (attack > 0.0 && t < attack) {
      gain *= t / attack;
    }
    s.values[i] = x * gain;
  }
  return s;
}

SampleData ToBytes(Signal s, double level) {
  auto& v = s.values;
  if (v.size() < 2 * kEdgeRamp + 2) {
    throw ComposeError("sample shorter than " + std::to_string(2 * kEdgeRamp + 2) + " bytes");
  }
  for (size_t i = 0; i < kEdgeRamp; ++i) {
    v[i] *= static_cast<double>(i) / kEdgeRamp;
  }
  if (s.loopLength == 0) {
    // A stopped voice keeps sounding its last byte, so a one-shot sample must end on silence.
    for (size_t i = 0; i < kEdgeRamp; ++i) {
      v[v.size() - 1 - i] *= static_cast<double>(i) / kEdgeRamp;
    }
    v.push_back(0.0);
    if (v.size() % 2 != 0) {
      v.push_back(0.0);
    }
  }
  if (v.size() % 2 != 0 || s.loopStart % 2 != 0) {
    throw ComposeError("a looped sample needs an even head and loop; change `cycle` or the cycles");
  }
  if (v.size() > kMaxSampleBytes) {
    throw ComposeError("sample of " + std::to_string(v.size()) + " bytes is longer than " +
                       std::to_string(kMaxSampleBytes));
  }
  double peak = 0.0;
  for (const double x : v) {
    peak = std::max(peak, std::fabs(x));
  }
  const double scale = peak > 0.0 ? level * 127.0 / peak : 0.0;
  SampleData out;
  out.bytes.reserve(v.size());
  for (const double x : v) {
    out.bytes.push_back(static_cast<int8_t>(std::clamp(std::round(x * scale), -127.0, 127.0)));
  }
  out.loopStart = static_cast<uint32_t>(s.loopStart);
  out.loopLength = static_cast<uint32_t>(s.loopLength);
  return out;
}

}  // namespace

SampleData Synthesise(Params& params) {
  const std::string kind = params.Word("kind", "tone", {"tone", "drum", "noise"});
  Signal signal = kind == "tone" ? Tone(params) : kind == "drum" ? Drum(params) : Noise(params);
  const double level = params.Number("level", 1.0, 0.05, 1.0);
  try {
    return ToBytes(std::move(signal), level);
  } catch (const ComposeError& error) {
    params.FailAt("kind", error.what());
  }
}

}  // namespace virdanix::tools::compose
