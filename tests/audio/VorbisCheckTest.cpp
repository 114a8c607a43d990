// CheckVorbis, the look at a stream before stb_vorbis reads it: streams written here bit by bit,
// from a small set-up that passes (two codebooks, a floor, a residue, a mapping, a mode) to ones
// with each fault the decoder would mishandle, and the shipped test tones with their pages damaged.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/VorbisCheck.h"
#include "core/Files.h"

using namespace qw;

namespace {

// Bits least significant first, as Vorbis packs them.
struct BitWriter {
  std::string bytes;
  int used = 8;  // bits of the last byte taken
  void Put(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used == 8) bytes.push_back('\0'), used = 0;
      bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) | ((value >> i & 1) << used));
      ++used;
    }
  }
};

void Le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// What the written stream holds; each test case changes a part.
struct Recipe {
  int channels = 2;
  std::uint32_t commentCount = 1;
  // Codebook 0: scalar, for the floor's values and the residue's classes.
  std::uint32_t book0Entries = 2, book0Length = 1;
  bool book0Sparse = false, book0Empty = false;  // sparse: every other entry present, 5 bits; empty: none
  // Codebook 1: vectors for the residue.
  std::uint32_t book1Dimensions = 2, book1Entries = 4, book1Length = 2, book1Lookup = 1;
  std::uint32_t floorType = 1, floorMultiplier = 2;  // range 128
  std::uint32_t residueType = 2, residueEnd = 4096, partitionSize = 2;
  std::uint32_t submaps = 1;
  bool cutSetup = false;          // the set-up packet loses its last bytes
  bool audioOnSetupPage = false;  // the first audio packet shares the set-up's page
  std::uint64_t frames = 1000;
};

std::string IdentificationHeader(const Recipe& r) {
  std::string h = "\x01vorbis";
  Le32(h, 0);  // version
  h.push_back(static_cast<char>(r.channels));
  Le32(h, 44100);
  Le32(h, 0), Le32(h, 128000), Le32(h, 0);      // bit rates
  h.push_back(static_cast<char>(8 | 11 << 4));  // block sizes 256 and 2048
  h.push_back(1);                               // framing
  return h;
}

std::string CommentHeader(const Recipe& r) {
  std::string h = "\x03vorbis";
  Le32(h, 6);
  h += "Tester";
  Le32(h, r.commentCount);
  Le32(h, 9);
  h += "TITLE=Hum";
  h.push_back(1);
  return h;
}

std::string SetupHeader(const Recipe& r) {
  BitWriter b;
  for (char c : std::string("\x05vorbis")) b.Put(static_cast<unsigned char>(c), 8);
  b.Put(2 - 1, 8);  // codebooks
  // Codebook 0: 1 dimension, no lookup.
  b.Put(0x564342, 24), b.Put(1, 16), b.Put(r.book0Entries, 24), b.Put(0, 1);
  b.Put(r.book0Sparse || r.book0Empty, 1);
  for (std::uint32_t e = 0; e < r.book0Entries; ++e) {
    if (r.book0Sparse || r.book0Empty) {
      const bool present = !r.book0Empty && e % 2 == 0 && e < 64;
      b.Put(present, 1);
      if (!present) continue;
    }
    b.Put((r.book0Sparse ? 5 : r.book0Length) - 1, 5);
  }
  b.Put(0, 4);
  // Codebook 1: vectors, with a value table (lookup 1: the r values with r^dims <= entries).
  b.Put(0x564342, 24), b.Put(r.book1Dimensions, 16), b.Put(r.book1Entries, 24), b.Put(0, 1), b.Put(0, 1);
  for (std::uint32_t e = 0; e < r.book1Entries; ++e) b.Put(r.book1Length - 1, 5);
  b.Put(r.book1Lookup, 4);
  if (r.book1Lookup) {
    b.Put(0, 32), b.Put(0, 32), b.Put(1 - 1, 4), b.Put(0, 1);
    std::uint64_t values = 0;
    if (r.book1Lookup == 1)
      while (true) {
        std::uint64_t p = 1;
        for (std::uint32_t d = 0; d < r.book1Dimensions && p <= r.book1Entries; ++d) p *= values + 1;
        if (p > r.book1Entries) break;
        ++values;
      }
    else
      values = std::uint64_t{r.book1Entries} * r.book1Dimensions;
    for (std::uint64_t v = 0; v < values; ++v) b.Put(v & 1, 1);
  }
  b.Put(0, 6), b.Put(0, 16);  // one time transform, unused
  // One floor of type 1: one partition of class 0 (one value, from codebook 0), x at 64 of 128.
  b.Put(0, 6), b.Put(r.floorType, 16);
  b.Put(1, 5), b.Put(0, 4);
  b.Put(1 - 1, 3), b.Put(0, 2), b.Put(0 + 1, 8);
  b.Put(r.floorMultiplier - 1, 2), b.Put(7, 4), b.Put(64, 7);
  // One residue: classes from codebook 0, values from codebook 1 in the first pass.
  b.Put(0, 6), b.Put(r.residueType, 16), b.Put(0, 24), b.Put(r.residueEnd, 24), b.Put(r.partitionSize - 1, 24);
  b.Put(1 - 1, 6), b.Put(0, 8);
  b.Put(1, 3), b.Put(0, 1);
  b.Put(1, 8);
  // One mapping: submaps as asked (channels on the first), no coupling, every submap on floor 0 and residue 0.
  b.Put(0, 6), b.Put(0, 16);
  b.Put(r.submaps > 1, 1);
  if (r.submaps > 1) b.Put(r.submaps - 1, 4);
  b.Put(0, 1), b.Put(0, 2);
  if (r.submaps > 1)
    for (int c = 0; c < r.channels; ++c) b.Put(0, 4);
  for (std::uint32_t s = 0; s < r.submaps; ++s) b.Put(0, 8), b.Put(0, 8), b.Put(0, 8);
  // One mode of short blocks.
  b.Put(0, 6), b.Put(0, 1), b.Put(0, 16), b.Put(0, 16), b.Put(0, 8);
  b.Put(1, 1);  // framing
  if (r.cutSetup) b.bytes.resize(b.bytes.size() - 3);
  return b.bytes;
}

// One Ogg page of whole packets (no checksum: neither the check nor the decoder reads it).
std::string Page(const std::vector<std::string>& packets, int flags, std::uint64_t granule, std::uint32_t sequence) {
  std::string lacing, body;
  for (const std::string& p : packets) {
    lacing.append(p.size() / 255, static_cast<char>(255));
    lacing.push_back(static_cast<char>(p.size() % 255));
    body += p;
  }
  std::string page = "OggS";
  page.push_back(0);
  page.push_back(static_cast<char>(flags));
  Le32(page, static_cast<std::uint32_t>(granule)), Le32(page, static_cast<std::uint32_t>(granule >> 32));
  Le32(page, 0x5157), Le32(page, sequence), Le32(page, 0);
  page.push_back(static_cast<char>(lacing.size()));
  return page + lacing + body;
}

std::string Stream(const Recipe& r) {
  const std::string audio(12, '\x55');
  std::string bytes = Page({IdentificationHeader(r)}, 2, 0, 0);
  if (r.audioOnSetupPage) return bytes + Page({CommentHeader(r), SetupHeader(r), audio}, 4, r.frames, 1);
  bytes += Page({CommentHeader(r), SetupHeader(r)}, 0, 0, 1);
  return bytes + Page({audio}, 4, r.frames, 2);
}

std::string Tones() {
  std::optional<std::string> bytes =
      Files::ReadText(std::filesystem::path(QW_TEST_DATA_DIR) / "audio" / "StereoTones.ogg");
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

}  // namespace

TEST(VorbisCheck, AcceptsAWellFormedStreamAndReportsItsShapeAndScratch) {
  VorbisStream stream;
  const std::string bytes = Stream({});
  ASSERT_EQ("", CheckVorbis(bytes, stream));
  EXPECT_EQ(2, stream.channels);
  EXPECT_EQ(44100u, stream.sampleRate);
  EXPECT_EQ(1000u, stream.frames);
  EXPECT_EQ(bytes.size() - 12 - 28, stream.headerBytes) << "the last page (one 12-byte packet) is the audio";
  // Type 2 interleaves both channels over the whole long block: 2048 values in partitions of 2 give
  // 1024 partitions, a pointer each per channel, twice what stb_vorbis's estimate allows.
  EXPECT_EQ(2u * (8 + 8 * 1024), stream.scratchBytes);

  Recipe mono;
  mono.channels = 1, mono.residueType = 1, mono.partitionSize = 32;
  ASSERT_EQ("", CheckVorbis(Stream(mono), stream));
  EXPECT_EQ(1, stream.channels);
  EXPECT_EQ(2048u / 2 * sizeof(float), stream.scratchBytes) << "the inverse transform's half block is the most";

  ASSERT_EQ("", CheckVorbis(Tones(), stream));
  EXPECT_EQ(2205u, stream.frames);
}

TEST(VorbisCheck, TheDecoderReadsTheWrittenSetUpAsTheCheckDoes) {
  // stb_vorbis takes the set-up (a fault there is reported as a damaged stream or set-up) and
  // then finds no sound in the stand-in audio packet: the written headers are what both read.
  for (int channels : {1, 2}) {
    Recipe recipe;
    recipe.channels = channels;
    std::string error;
    EXPECT_EQ(nullptr, AudioClip::DecodeVorbis(Stream(recipe), "Written", error));
    EXPECT_EQ(0u, error.find("truncated or damaged: decoded 0 of 1000 frames")) << error;
  }
}

TEST(VorbisCheck, RefusesWhatTheDecoderWouldMishandle) {
  struct Case {
    const char* what;
    std::function<void(Recipe&)> change;
    const char* problem;
  };
  const Case cases[] = {
      {"three channels", [](Recipe& r) { r.channels = 3; }, "3 channels are not supported"},
      {"more comments than the header holds", [](Recipe& r) { r.commentCount = 0x40000000; },
       "the comment header is cut short"},
      {"a sparse codebook without codewords", [](Recipe& r) { r.book0Empty = true, r.book0Entries = 40; },
       "codebook 0 has no codewords"},
      {"a value table past the decoder's memory", [](Recipe& r) { r.book1Entries = 1024, r.book1Dimensions = 1024; },
       "needs more decoder memory"},
      {"a lookup table whose size overflows the decoder's arithmetic",
       [](Recipe& r) { r.book1Entries = 2, r.book1Length = 1, r.book1Dimensions = 40; },
       "codebook 1 has an impossible value table"},
      {"codewords that leave bit patterns without meaning", [](Recipe& r) { r.book0Length = 2; },
       "codebook 0's codeword lengths do not make a whole code"},
      {"a lone codeword of 31 bits", [](Recipe& r) { r.book0Entries = 1, r.book0Length = 31; },
       "codebook 0's codeword lengths do not make a whole code"},
      {"codewords that overlap", [](Recipe& r) { r.book0Entries = 3; },
       "codebook 0's codeword lengths do not make a whole code"},
      {"floor values past the floor's range", [](Recipe& r) { r.book0Entries = 256, r.book0Length = 8; },
       "floor 0 codes values past its range (codebook 0)"},
      {"floor type 0", [](Recipe& r) { r.floorType = 0; }, "floor type 0, which is not supported"},
      {"residue vectors crossing their partitions", [](Recipe& r) { r.partitionSize = 3; },
       "residue 0's partitions do not hold whole vectors of codebook 1"},
      {"sixteen submaps", [](Recipe& r) { r.submaps = 16; }, "mapping 0 has 16 submaps"},
      {"a set-up header cut short", [](Recipe& r) { r.cutSetup = true; }, "truncated: the set-up header is cut short"},
      {"audio on the set-up header's page", [](Recipe& r) { r.audioOnSetupPage = true; },
       "the first audio packet starts on the set-up header's page"},
      {"no length on the last page", [](Recipe& r) { r.frames = ~std::uint64_t{0}; }, "the last page gives no length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recipe recipe;
    c.change(recipe);
    VorbisStream stream;
    const std::string problem = CheckVorbis(Stream(recipe), stream);
    EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
  }
  // Sparse codebooks with codewords are fine, as is a lone codeword of one bit and a floor book as
  // large as the floor's range.
  VorbisStream stream;
  Recipe sparse;
  sparse.book0Sparse = true, sparse.book0Entries = 100;
  EXPECT_EQ("", CheckVorbis(Stream(sparse), stream));
  Recipe lone;
  lone.book0Entries = 1;
  EXPECT_EQ("", CheckVorbis(Stream(lone), stream));
  Recipe fullRange;
  fullRange.book0Entries = 128, fullRange.book0Length = 7;
  EXPECT_EQ("", CheckVorbis(Stream(fullRange), stream));
}

TEST(VorbisCheck, RefusesPagesThatDoNotMakeOneWholeStream) {
  const std::string good = Tones();
  const std::size_t second = good.find("OggS", 4), last = good.rfind("OggS");
  ASSERT_NE(std::string::npos, second);
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  };
  std::string otherSerial = good, unflagged = good, continued = good, secondBegin = good;
  otherSerial[last + 14] ^= 1;
  unflagged[last + 5] &= ~4;
  continued[second + 5] |= 1;
  secondBegin[last + 5] |= 2;
  const Case cases[] = {
      {"a page of another stream", otherSerial, "more than one logical stream"},
      {"a second stream beginning", secondBegin, "more than one logical stream"},
      {"two files one after the other", good + good, "data follows the stream's last page"},
      {"junk after the last page", good + "junk", "data follows the stream's last page"},
      {"no page flagged last", unflagged, "truncated: the file does not end with the stream's last page"},
      {"a page continuing a packet that ended", continued, "continues a packet that ended"},
      {"a page header cut short", good.substr(0, last + 10), "truncated: page"},
      {"a page body cut short", good.substr(0, good.size() - 1), "runs past the end of the file"},
      {"no Ogg at all", "RIFF....WAVEfmt ", "not an Ogg Vorbis file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VorbisStream stream;
    const std::string problem = CheckVorbis(c.bytes, stream);
    EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
  }
}
