#pragma once
// A sound: 16-bit samples, interleaved when stereo, at the rate it was recorded. Clips come from Ogg
// Vorbis or WAV files in the assets ("audio/Coin" reads assets/audio/Coin.ogg, else Coin.wav),
// decoded whole when loaded, or are made in code. The backend copies a clip to the device the first
// time it plays and keeps that copy, keyed by Id().

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Resources.h"

namespace qw {

class AudioClip {
 public:
  // channels is 1 or 2; samples holds channels x frames values. bitsPerSample is the file's (8 or 16).
  AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples, int bitsPerSample = 16);
  // A clip's device copy is keyed by its id, so a copy would share it: clips are not copied.
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return m_name; }
  int SampleRate() const { return m_sampleRate; }
  int Channels() const { return m_channels; }
  int BitsPerSample() const { return m_bitsPerSample; }
  std::size_t FrameCount() const { return m_samples.size() / static_cast<std::size_t>(m_channels); }
  // Seconds.
  double Length() const { return static_cast<double>(FrameCount()) / m_sampleRate; }
  std::span<const std::int16_t> Samples() const { return m_samples; }
  // Never shared by two clips of one run, even after one of them is gone.
  std::uint64_t Id() const { return m_id; }

  // A PCM WAV file (8 or 16 bits, mono or stereo) from its bytes; nullptr with error set otherwise.
  static std::unique_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string& error);
  // An Ogg Vorbis file (mono or stereo) decoded to 16-bit samples, exactly as many frames as its last
  // page says (so a loop keeps its length); nullptr with error set when it is not one, is damaged
  // or truncated, or would decode past 32 Mi samples. Defined in VorbisDecode.cpp (stb_vorbis).
  static std::unique_ptr<AudioClip> DecodeVorbis(std::string_view bytes, std::string name, std::string& error);

 private:
  std::string m_name;
  int m_sampleRate;
  int m_channels;
  int m_bitsPerSample;
  std::vector<std::int16_t> m_samples;
  std::uint64_t m_id;
};

// "audio/Coin" reads <assets>/audio/Coin.ogg or Coin.wav (or a fallback root's: the generated
// sounds are .ogg); a root that has either file serves it, the .ogg when it has both.
template <>
struct AssetLoader<AudioClip> {
  static std::unique_ptr<AudioClip> Load(Resources& resources, std::string_view path);
};

}  // namespace qw
