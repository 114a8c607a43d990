/*
 * Turns sound files into clips of interleaved 16-bit samples. The loader picks a file by
 * extension, reads its bytes with a size limit and passes them to the matching decoder, which
 * returns either a clip or null with an error text; the loader turns that null into an exception
 * naming the asset. The WAV path first walks the chunks to find format and data, then checks the
 * format, and only then converts samples.
 */
#include "audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "core/Files.h"
#include "scene/JsonAsset.h"

namespace qw {

namespace {

// A sound file larger than this (six minutes of stereo at 44.1 kHz) is refused before it is read.
constexpr std::uintmax_t kMaxSoundBytes = 64u << 20;

// Atomic, so clips constructed on different threads still get different ids. fetch_add hands out
// the old value, so the first clip is 1.
std::atomic<std::uint64_t> g_nextClipId{1};

constexpr int kMaxSampleRate = 384000;

// The caller must make sure that four bytes exist at the offset; nothing is checked here.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  // Each byte is widened before its shift: a byte of 128 or more shifted left by 24 would not fit
  // a signed int.
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::uint16_t ReadU16(std::string_view bytes, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

struct Format {
  int tag = 0, channels = 0, sampleRate = 0, bits = 0, blockAlign = 0;
};

}  // namespace

// Rate and channels are clamped to at least 1, which keeps the divisions in FrameCount and Length
// away from zero for clips made in code too.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples,
                     int bitsPerSample)
    : m_name(std::move(name)),
      m_sampleRate(std::clamp(sampleRate, 1, kMaxSampleRate)),
      m_channels(std::clamp(channels, 1, 2)),
      m_bitsPerSample(bitsPerSample),
      m_samples(std::move(samples)),
      m_id(g_nextClipId.fetch_add(1)) {
  // Five stereo samples become four, since 5 % 2 = 1 is cut off.
  m_samples.resize(m_samples.size() - m_samples.size() % static_cast<std::size_t>(m_channels));  // whole frames
}

std::unique_ptr<AudioClip> AudioClip::DecodeWav(std::string_view bytes, std::string name, std::string& error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  std::optional<Format> format;
  // The walk ends at the first data chunk, so a format chunk has to come before it; one that
  // follows is not seen and the file is refused.
  std::optional<std::string_view> data;
  // Chunks follow the header, each an id, a size and the body padded to an even length.
  for (std::size_t at = 12; at + 8 <= bytes.size() && !data;) {
    std::string_view id = bytes.substr(at, 4);
    std::size_t size = ReadU32(bytes, at + 4);
    std::size_t body = at + 8;
    if (id == "data") {
      // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap.
      if (size > bytes.size() - body) {
        error = "truncated: the sound data is " + std::to_string(size) + " bytes but the file holds " +
                std::to_string(bytes.size() - body);
        return nullptr;
      }
      data = bytes.substr(body, size);
    } else if (id == "fmt ") {
      if (size < 16 || size > bytes.size() - body) {
        error = "truncated format chunk";
        return nullptr;
      }
      // Values follow the order of Format's members, not of the file: bits sit at offset 14, after
      // the block alignment at 12. The byte rate at offset 8 is skipped.
      format = Format{ReadU16(bytes, body), ReadU16(bytes, body + 2), static_cast<int>(ReadU32(bytes, body + 4)),
                      ReadU16(bytes, body + 14), ReadU16(bytes, body + 12)};
    }
    // A chunk of 5 bytes is followed by one padding byte, so the next id starts 6 bytes after the
    // body.
    at = body + size + (size & 1);
  }
  if (!format) {
    error = "no format chunk";
    return nullptr;
  }
  if (!data) {
    error = "no sound data";
    return nullptr;
  }
  if (format->tag != 1) {
    error = "format " + std::to_string(format->tag) + " is not plain PCM; save as 8- or 16-bit PCM";
    return nullptr;
  }
  if (format->bits != 8 && format->bits != 16) {
    error = std::to_string(format->bits) + "-bit samples are not supported; save as 8- or 16-bit PCM";
    return nullptr;
  }
  if (format->channels != 1 && format->channels != 2) {
    error = std::to_string(format->channels) + " channels are not supported; save as mono or stereo";
    return nullptr;
  }
  // A stored rate of 2^31 or more turns negative in the int conversion and is refused by the lower
  // bound.
  if (format->sampleRate < 1 || format->sampleRate > kMaxSampleRate) {
    error = "sample rate " + std::to_string(format->sampleRate) + " is outside 1.." + std::to_string(kMaxSampleRate);
    return nullptr;
  }
  const int bytesPerSample = format->bits / 8;
  // Besides catching inconsistent headers, this proves blockAlign is 1, 2 or 4, so the division
  // below is never by zero.
  if (format->blockAlign != bytesPerSample * format->channels) {
    error = "frame size " + std::to_string(format->blockAlign) + " does not match " + std::to_string(format->channels) +
            " channels of " + std::to_string(format->bits) + " bits";
    return nullptr;
  }

  // A partial last frame is dropped.
  const std::size_t count =
      data->size() / static_cast<std::size_t>(format->blockAlign) * static_cast<std::size_t>(format->channels);
  // With 10 data bytes of 16-bit stereo, 10 / 4 gives 2 whole frames, hence 4 samples.
  std::vector<std::int16_t> samples(count);
  const auto* raw = reinterpret_cast<const unsigned char*>(data->data());
  // Scaling by 256 maps 8-bit 0 to -32768, 128 to 0 and 255 to 32512.
  for (std::size_t i = 0; i < count; ++i) {
    // 8-bit samples are unsigned around 128; 16-bit ones signed little-endian.
    samples[i] = bytesPerSample == 1 ? static_cast<std::int16_t>((raw[i] - 128) * 256)
                                     : static_cast<std::int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  }
  return std::make_unique<AudioClip>(std::move(name), format->sampleRate, format->channels, std::move(samples),
                                     format->bits);
}

std::unique_ptr<AudioClip> AssetLoader<AudioClip>::Load(Resources& resources, std::string_view path) {
  // A missing sound is reported as the .wav a designer would add.
  const std::string_view extension = resources.ExtensionFor(path, {".ogg", ".wav"});
  const std::string display = resources.DisplayName(path, extension);
  const std::string bytes = resources.ReadAssetBytes(path, extension, kMaxSoundBytes, "a sound");
  std::string error;
  std::unique_ptr<AudioClip> clip = extension == ".ogg" ? AudioClip::DecodeVorbis(bytes, AssetName(path), error)
                                                        : AudioClip::DecodeWav(bytes, AssetName(path), error);
  if (!clip) throw AssetError(AssetError::Kind::Invalid, display + ": " + error);
  return clip;
}

}  // namespace qw
