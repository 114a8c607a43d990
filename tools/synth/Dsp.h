#pragma once
// The few building blocks the synthesiser needs: a seeded noise source, filters, envelopes, peak
// normalising and a 16-bit mono WAV writer. Standard library only, so the tool builds anywhere.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

inline int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Equal-tempered pitch of a MIDI note (69 = A4 = 440 Hz).
inline double NoteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// White noise in [-1, 1) from a fixed seed (xorshift32): the same sounds on every build.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 1) {}
  double Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t m_state;
};

// Chamberlin state-variable filter; cutoff may change every sample (sweeps).
class StateVariable {
 public:
  struct Out {
    double low, band, high;
  };
  Out Step(double in, double cutoffHz, double resonance) {
    const double f = 2.0 * std::sin(std::numbers::pi * std::min(cutoffHz, kRate / 6.0) / kRate);
    const double q = 1.0 / resonance;
    m_low += f * m_band;
    const double high = in - m_low - q * m_band;
    m_band += f * high;
    return {m_low, m_band, high};
  }

 private:
  double m_low = 0, m_band = 0;
};

class OnePoleLowPass {
 public:
  double Step(double in, double cutoffHz) {
    const double a = 1.0 - std::exp(-kTau * cutoffHz / kRate);
    m_y += a * (in - m_y);
    return m_y;
  }

 private:
  double m_y = 0;
};

// 0 before start, a short rise over attack, then exponential decay with time constant decay.
inline double Pluck(double t, double attack, double decay) {
  if (t < 0) return 0;
  const double rise = t < attack ? t / attack : 1.0;
  return rise * std::exp(-t / decay);
}

// Smooth 0 -> 1 over [0, 1] (raised cosine).
inline double Ease(double x) { return x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * std::cos(std::numbers::pi * x); }

// Fades the edges of a one-shot so it starts and ends at silence (no click).
inline void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
  const int in = Samples(inSeconds), out = Samples(outSeconds), n = static_cast<int>(b.size());
  for (int i = 0; i < n; ++i) {
    b[i] *= Ease(static_cast<double>(i) / in) * Ease(static_cast<double>(n - 1 - i) / out);
  }
}

// Removes any constant offset (a loop must sit around zero), then scales the peak to peakDb dBFS.
inline void Normalise(Buffer& b, double peakDb, bool removeOffset) {
  if (removeOffset) {
    double mean = 0;
    for (double s : b) mean += s;
    mean /= static_cast<double>(b.size());
    for (double& s : b) s -= mean;
  }
  double peak = 0;
  for (double s : b) peak = std::max(peak, std::abs(s));
  if (peak <= 0) return;
  const double gain = std::pow(10.0, peakDb / 20.0) / peak;
  for (double& s : b) s *= gain;
}

inline bool WriteWav(const std::string& file, const Buffer& b) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const auto dataBytes = static_cast<std::uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (double s : b) {
    const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return static_cast<bool>(out);
}

}  // namespace synth
