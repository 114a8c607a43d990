// The game's sound effects and music, made from numbers at build time so no sound file is kept in
// the repository: `qw_synth DIR` writes DIR/Flip.wav, Upgrade, Coin, Smash, Sink, Motor and Music
// (16-bit mono, 44.1 kHz, peaks at -3 dBFS). Every sound comes from a fixed seed, so each build
// writes the same bytes.
//
// Motor and Music loop. Motor is made only of tones with a whole number of cycles in its length and
// of noise filtered around the loop, and Music writes each note's tail past the end back over the
// start, so both join seamlessly when played looped.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "Dsp.h"

namespace synth {

namespace {

constexpr double kPeakDb = -3.0;

// A whoosh: noise through a band-pass filter that sweeps up and back down, swelling and fading.
Buffer Flip() {
  const double length = 0.45;
  Buffer b(static_cast<std::size_t>(Samples(length)));
  Noise noise(11);
  StateVariable filter;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(b.size());  // 0..1 through the sound
    const double sweep = std::sin(std::numbers::pi * x);
    const double cutoff = 350.0 + 3200.0 * sweep * sweep;
    const double envelope = std::pow(std::sin(std::numbers::pi * std::pow(x, 0.8)), 1.5);
    b[i] = filter.Step(noise.Next(), cutoff, 2.5).band * envelope;
  }
  FadeEdges(b, 0.003, 0.02);
  return b;
}

// A soft bell-like tone: a sine with a quieter octave and twelfth that fade sooner.
double Chime(double t, double hz, double decay) {
  const double a = Pluck(t, 0.004, decay);
  return a * (std::sin(kTau * hz * t) + 0.35 * std::exp(-t / (decay * 0.5)) * std::sin(kTau * 2 * hz * t) +
              0.12 * std::exp(-t / (decay * 0.3)) * std::sin(kTau * 3 * hz * t));
}

// A rising arpeggio C-E-G-C, the last note ringing longer.
Buffer Upgrade() {
  const int notes[] = {72, 76, 79, 84};
  const double step = 0.075;
  Buffer b(static_cast<std::size_t>(Samples(0.75)));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    for (int n = 0; n < 4; ++n) b[i] += Chime(t - n * step, NoteHz(notes[n]), n == 3 ? 0.2 : 0.09);
  }
  FadeEdges(b, 0.002, 0.05);
  return b;
}

// Two bright notes, the first cut short by the second (B5 then E6).
Buffer Coin() {
  const double second = 0.075;
  Buffer b(static_cast<std::size_t>(Samples(0.5)));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double handOver = Ease((second + 0.004 - t) / 0.008);  // the first note gives way in 8 ms
    b[i] = handOver * Chime(t, NoteHz(83), 0.15) + Chime(t - second, NoteHz(88), 0.14);
  }
  FadeEdges(b, 0.002, 0.05);
  return b;
}

// A crunch: a noise burst closing down from bright to dull, crackles, and a low thump that drops.
Buffer Smash() {
  const double length = 0.6;
  Buffer b(static_cast<std::size_t>(Samples(length)));
  Noise noise(23);
  Noise crackle(29);
  StateVariable filter;
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double cutoff = 700.0 + 5500.0 * std::exp(-t / 0.05);
    // Sparse clicks in the first fifth of a second (bits flying), through the same filter so they
    // stay a crackle rather than a tick.
    double in = noise.Next();
    if (crackle.Next() > 0.995 - 0.02 * std::exp(-t / 0.05) && t < 0.2) in += 6.0 * crackle.Next();
    const double burst = filter.Step(in, cutoff, 0.9).low * std::exp(-t / 0.07);
    const double hz = 45.0 + 75.0 * std::exp(-t / 0.06);
    phase += kTau * hz / kRate;
    const double thump = std::sin(phase) * Pluck(t, 0.002, 0.14);
    b[i] = 0.8 * burst + 1.1 * thump;
  }
  FadeEdges(b, 0.001, 0.08);
  return b;
}

// A bubbling glug: round blips, each dropping in pitch, each lower than the one before.
Buffer Sink() {
  const double starts[] = {0.0, 0.13, 0.27, 0.42, 0.6};
  const double pitches[] = {560, 470, 400, 340, 280};
  Buffer b(static_cast<std::size_t>(Samples(0.85)));
  Noise noise(31);
  OnePoleLowPass water;
  for (int n = 0; n < 5; ++n) {
    double phase = 0;
    for (int i = 0; i < Samples(0.14); ++i) {
      const std::size_t at = static_cast<std::size_t>(Samples(starts[n]) + i);
      if (at >= b.size()) break;
      const double t = static_cast<double>(i) / kRate;
      phase += kTau * pitches[n] * (0.55 + 0.45 * std::exp(-t / 0.035)) / kRate;
      b[at] += std::sin(phase) * Pluck(t, 0.004, 0.035) * (1.0 - 0.1 * n);
    }
  }
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] += 0.25 * water.Step(noise.Next(), 500) * Ease(t / 0.05) * std::exp(-t / 0.4);
  }
  FadeEdges(b, 0.002, 0.08);
  return b;
}

// An outboard engine's buzz, seamless when looped: half a second holding whole cycles of a 50 Hz
// firing note and its harmonics, a 10 Hz throb, and noise filtered around the loop.
Buffer Motor() {
  const int n = Samples(0.5);
  Buffer b(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double tone = 0;
    for (int k = 1; k <= 24; ++k) tone += std::sin(kTau * 50.0 * k * t + 0.7 * k) / (k * std::sqrt(k));
    const double throb = 1.0 - 0.25 * (0.5 + 0.5 * std::sin(kTau * 10.0 * t));
    b[static_cast<std::size_t>(i)] = tone * throb;
  }
  // Filtered noise repeats around the loop: the filter runs twice round and keeps the second lap,
  // whose start follows on from its own end.
  Noise noise(41);
  Buffer raw(b.size());
  for (double& s : raw) s = noise.Next();
  StateVariable filter;
  for (int lap = 0; lap < 2; ++lap)
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const double band = filter.Step(raw[i], 900.0, 1.2).band;
      if (lap == 1) b[i] += 0.12 * band;
    }
  return b;
}

// A short, light tune in C (C - Am - F - G at 120 beats a minute, 8 seconds): a plucked melody,
// a bass, a soft pad, a gentle kick and hats. Notes are written round the loop, so a tail that runs
// past the end sounds over the start, as it will when the tune loops.
Buffer Music() {
  const double beat = 0.5;
  const int bars = 4;
  const int n = Samples(bars * 4 * beat);
  Buffer b(static_cast<std::size_t>(n));
  auto addNote = [&](double start, double seconds, const std::function<double(double)>& voice) {
    const int from = Samples(start), count = Samples(seconds);
    for (int i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double release = Ease(static_cast<double>(count - 1 - i) / Samples(0.01));
      b[static_cast<std::size_t>(((from + i) % n + n) % n)] += voice(t) * release;
    }
  };
  auto pluck = [](double hz, double gain) {
    return [hz, gain](double t) {
      return gain * Pluck(t, 0.003, 0.3) *
             (std::sin(kTau * hz * t) + 0.45 * std::exp(-t / 0.08) * std::sin(kTau * 2 * hz * t) +
              0.2 * std::exp(-t / 0.04) * std::sin(kTau * 3 * hz * t));
    };
  };

  const int melody[bars][8] = {{76, 79, 84, 79, 81, 79, 76, 74},
                               {72, 76, 81, 76, 79, 76, 72, 74},
                               {69, 72, 77, 72, 76, 74, 72, 69},
                               {71, 74, 79, 74, 77, 76, 74, 71}};
  const int bass[bars][4] = {{36, 43, 48, 43}, {45, 52, 57, 52}, {41, 48, 53, 48}, {43, 50, 55, 50}};
  const int pad[bars][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  Noise hatNoise(53);

  for (int bar = 0; bar < bars; ++bar) {
    const double barStart = bar * 4 * beat;
    for (int e = 0; e < 8; ++e) addNote(barStart + e * beat / 2, 0.9, pluck(NoteHz(melody[bar][e]), 0.5));
    for (int q = 0; q < 4; ++q) {
      const double hz = NoteHz(bass[bar][q]);
      addNote(barStart + q * beat, 0.6, [hz](double t) {
        return 0.6 * Pluck(t, 0.005, 0.25) * (std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * 2 * hz * t));
      });
    }
    // The pad swells across its bar and overlaps the next one a little.
    for (int note : pad[bar]) {
      const double hz = NoteHz(note), span = 4 * beat + 0.5;
      addNote(barStart - 0.25, span,
              [hz, span](double t) { return 0.09 * std::sin(std::numbers::pi * t / span) * std::sin(kTau * hz * t); });
    }
    // A soft kick on beats one and three, hats between the beats.
    for (int q = 0; q < 4; q += 2)
      addNote(barStart + q * beat, 0.25, [](double t) {
        return 0.5 * Pluck(t, 0.002, 0.07) * std::sin(kTau * (50.0 * t + 0.9 * (1.0 - std::exp(-t / 0.03))));
      });
    for (int e = 1; e < 8; e += 2) {
      Buffer hat(static_cast<std::size_t>(Samples(0.06)));
      double last = 0;
      for (double& s : hat) {
        const double x = hatNoise.Next();
        s = x - last;  // a first difference keeps only the hiss
        last = x;
      }
      addNote(barStart + e * beat / 2, 0.06, [&hat](double t) {
        const auto i = std::min(hat.size() - 1, static_cast<std::size_t>(t * kRate));
        return 0.06 * Pluck(t, 0.001, 0.015) * hat[i];
      });
    }
  }
  return b;
}

struct Sound {
  const char* name;
  Buffer (*make)();
  bool loops;
};

}  // namespace

}  // namespace synth

int main(int argc, char** argv) {
  using namespace synth;
  if (argc != 2) {
    std::fprintf(stderr, "usage: qw_synth OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const Sound sounds[] = {{"Flip", Flip, false},   {"Upgrade", Upgrade, false}, {"Coin", Coin, false},
                          {"Smash", Smash, false}, {"Sink", Sink, false},       {"Motor", Motor, true},
                          {"Music", Music, true}};
  for (const Sound& sound : sounds) {
    Buffer samples = sound.make();
    Normalise(samples, kPeakDb, sound.loops);
    const std::string file = (folder / (std::string(sound.name) + ".wav")).string();
    if (!WriteWav(file, samples)) {
      std::fprintf(stderr, "qw_synth: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
