/*
 * Little-endian field writers and a chunk builder supply the pieces from which Wav assembles a
 * whole RIFF image in a string. A test describes the file by chaining setters on a temporary
 * WavLayout, and Wav derives the block size and byte rate from that description. Nothing checks
 * the layout, so a test can ask for an unsupported or self-contradicting file and get those very
 * bytes.
 */
#pragma once
// WAV files built byte by byte, for the decoding and loading tests.

#include <cstdint>
#include <string>
#include <vector>

namespace qw::test {

inline std::string U32(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 24)};
}
inline std::string U16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The stated size is separate from the body so the two can disagree; padding follows the real
// body. "abc" with 3 stated gives 4 + 4 + 3 + 1 = 12 bytes.
inline std::string Chunk(const std::string& id, const std::string& body, std::uint32_t declared) {
  return id + U32(declared) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// 16-bit mono at 22050 Hz unless changed: WavLayout().Channels(2).Data(Pcm16({1, 2})).
struct WavLayout {
  int tag = 1, channels = 1, rate = 22050, bits = 16;
  std::string data;
  long declaredData = -1;  // the data chunk's stated size; -1: the true one
  bool withData = true;
  std::string before;  // chunks ahead of the format (real files carry LIST chunks)

  WavLayout& Tag(int v) { return tag = v, *this; }
  WavLayout& Channels(int v) { return channels = v, *this; }
  WavLayout& Bits(int v) { return bits = v, *this; }
  WavLayout& Data(std::string v) { return data = std::move(v), *this; }
  WavLayout& DeclaredData(long v) { return declaredData = v, *this; }
  WavLayout& NoData() { return withData = false, *this; }
  WavLayout& Before(std::string v) { return before = std::move(v), *this; }
};

inline std::string Wav(const WavLayout& w) {
  // Bytes in one frame: 2 channels of 16 bits make 4, and so 88200 bytes a second at 22050 Hz.
  const int block = w.channels * w.bits / 8;
  std::string fmt = U16(static_cast<std::uint16_t>(w.tag)) + U16(static_cast<std::uint16_t>(w.channels)) +
                    U32(static_cast<std::uint32_t>(w.rate)) + U32(static_cast<std::uint32_t>(w.rate * block)) +
                    U16(static_cast<std::uint16_t>(block)) + U16(static_cast<std::uint16_t>(w.bits));
  std::string body = "WAVE" + w.before + Chunk("fmt ", fmt, 16);
  if (w.withData) {
    const auto declared = w.declaredData < 0 ? w.data.size() : static_cast<std::size_t>(w.declaredData);
    body += "data" + U32(static_cast<std::uint32_t>(declared)) + w.data;
  }
  // This size is measured from the real body, so it stays true even when declaredData misstates
  // the data chunk.
  return "RIFF" + U32(static_cast<std::uint32_t>(body.size())) + body;
}

inline std::string Pcm16(const std::vector<std::int16_t>& samples) {
  std::string out;
  for (std::int16_t s : samples) out += U16(static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace qw::test
