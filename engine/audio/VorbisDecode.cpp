// AudioClip::DecodeVorbis, in a file of its own: stb_vorbis's implementation (compiled here, not
// linked from Debian's libstb, so the browser build has the same code) defines short macros that
// should meet no other code. CheckVorbis (VorbisCheck.h) looks at the stream first: stb_vorbis
// trusts its headers more than a reader of outside bytes may.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/VorbisCheck.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_MAX_CHANNELS 2  // more are refused by the check
#include <stb_vorbis.h>

namespace qw {

namespace {

// Decoded samples (frames x channels) a sound may hold: 64 MiB of 16-bit PCM, as a WAV file may.
constexpr std::uint64_t kMaxSamples = 32u << 20;

std::string VorbisError(int code) {
  switch (code) {
    case VORBIS_outofmem: return "the stream needs more decoder memory than a sound may have";
    case VORBIS_feature_not_supported: return "the stream uses floor type 0, which is not supported";
    case VORBIS_too_many_channels: return "more than 2 channels are not supported; save as mono or stereo";
    case VORBIS_unexpected_eof: return "truncated";
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream: return "damaged Vorbis stream (error " + std::to_string(code) + ")";
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page: return "not an Ogg Vorbis file";
    default: return "damaged Ogg stream (error " + std::to_string(code) + ")";
  }
}

// A decoded sample at 16 bits, rounded as stb_vorbis rounds; past full scale it is clipped, and a
// sample that is not a number (only a damaged stream gives one) is silence.
std::int16_t ToPcm(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

struct Closer {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using Decoder = std::unique_ptr<stb_vorbis, Closer>;

// A decoder over the first bytes of the file, its memory all from the buffer (stb_vorbis's own
// allocation model: it never calls malloc, and its set-up and scratch share the buffer).
Decoder Open(std::string_view bytes, std::size_t length, std::vector<char>& memory, int& code) {
  const stb_vorbis_alloc alloc{memory.data(), static_cast<int>(memory.size())};
  return Decoder(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(length),
                                        &code, &alloc));
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::DecodeVorbis(std::string_view bytes, std::string name, std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "too large";
    return nullptr;
  }
  VorbisStream stream;
  if (error = CheckVorbis(bytes, stream); !error.empty()) return nullptr;
  // The length comes from the last page, so it is known (and bounded) before the samples are
  // allocated; decoding must then give exactly that many frames, which keeps a loop's length what
  // the encoder was given.
  if (stream.frames == 0) {
    error = "no sound data";
    return nullptr;
  }
  const auto channels = static_cast<std::uint64_t>(stream.channels);
  if (stream.frames > kMaxSamples / channels) {
    error = std::to_string(stream.frames) + " frames is more than a sound may hold (" +
            std::to_string(kMaxSamples / channels) + ")";
    return nullptr;
  }

  std::vector<char> memory(kVorbisDecoderMemory);
  int code = 0;
  // The set-up alone first (the header pages; the audio starts on the next): what it takes of the
  // memory, so the scratch a packet needs is known to fit before a packet is decoded. stb_vorbis's
  // own estimate of that scratch falls short for residue type 2.
  {
    const Decoder headers = Open(bytes, stream.headerBytes, memory, code);
    if (!headers) {
      error = VorbisError(code);
      return nullptr;
    }
    const auto setup = static_cast<std::size_t>(stb_vorbis_get_info(headers.get()).setup_memory_required);
    if (setup > kVorbisDecoderMemory || kVorbisDecoderMemory - setup < stream.scratchBytes) {
      error = VorbisError(VORBIS_outofmem);
      return nullptr;
    }
  }
  const Decoder vorbis = Open(bytes, bytes.size(), memory, code);
  if (!vorbis) {
    error = VorbisError(code);
    return nullptr;
  }
  const std::size_t frames = static_cast<std::size_t>(stream.frames);
  std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
  // As floats, converted here: stb_vorbis's own conversion to 16 bits overflows an int on the
  // huge values a damaged stream can decode to.
  std::vector<float> block(std::size_t{4096} * channels);
  std::size_t done = 0;  // frames
  while (done < frames) {
    const std::size_t asked = std::min<std::size_t>(frames - done, 4096) * static_cast<std::size_t>(channels);
    const int got =
        stb_vorbis_get_samples_float_interleaved(vorbis.get(), stream.channels, block.data(), static_cast<int>(asked));
    if (got <= 0) break;
    std::transform(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(got) * channels),
                   samples.begin() + static_cast<std::ptrdiff_t>(done * channels), ToPcm);
    done += static_cast<std::size_t>(got);
  }
  if (done != frames) {
    const int failure = stb_vorbis_get_error(vorbis.get());
    error = "truncated or damaged: decoded " + std::to_string(done) + " of " + std::to_string(frames) + " frames" +
            (failure != VORBIS__no_error ? " (" + VorbisError(failure) + ")" : "");
    return nullptr;
  }
  return std::make_unique<AudioClip>(std::move(name), static_cast<int>(stream.sampleRate), stream.channels,
                                     std::move(samples), 16);
}

}  // namespace qw
