#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/Texture.h"
#include "scene/ComponentRegistry.h"
#include "support/TempAssets.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace qw;

namespace {

constexpr RGBA32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kDim{10, 20, 30, 128};

// A PNG file's bytes; pixels run from the top row down, as image files store them.
std::string Png(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
  std::string out;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  EXPECT_NE(0, stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels));
  return out;
}

// A PNG chunk: its declared length (the body's own unless given), type, body and a CRC, which the
// decoder does not check and is left zero.
std::string Chunk(const char* type, const std::string& body, std::uint32_t declared) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(declared >> shift & 0xFF);
  return out + type + body + std::string(4, '\0');
}
std::string Chunk(const char* type, const std::string& body = "") {
  return Chunk(type, body, static_cast<std::uint32_t>(body.size()));
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// The 13-byte image header: width, height, bit depth, colour type, then compression, filter, interlace.
std::string Header(std::uint32_t width, std::uint32_t height, int depth = 8, int colourType = 6, int interlace = 0) {
  std::string body;
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>(v >> shift & 0xFF);
  body += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0, static_cast<char>(interlace)};
  return kSignature + Chunk("IHDR", body);
}

// Compressed image data: a zlib stream of the given bytes.
std::string Deflated(const std::string& raw) {
  int length = 0;
  unsigned char* packed = stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(raw.data())),
                                             static_cast<int>(raw.size()), &length, 8);
  std::string out(reinterpret_cast<const char*>(packed), static_cast<std::size_t>(length));
  STBIW_FREE(packed);
  return out;
}

// Top row red, green; bottom row blue, a dim half-transparent grey-blue.
std::string FourColours() { return Png(2, 2, 4, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 128}); }

struct TextureAssets : test::TempAssetsTest {
  // The load error of a texture, or a failure when it loads.
  AssetError LoadError(const std::string& path) {
    try {
      resources->Load<Texture>(path);
    } catch (const AssetError& e) {
      return e;
    }
    ADD_FAILURE() << path << " loaded";
    return AssetError(AssetError::Kind::BadReference, "");
  }
};

}  // namespace

TEST(Texture, DecodesAPngWithTheBottomRowFirst) {
  std::string error;
  auto texture = Texture::Decode(FourColours(), "Four", error);
  ASSERT_NE(nullptr, texture) << error;
  EXPECT_EQ("Four", texture->Name());
  EXPECT_EQ(2, texture->Width());
  EXPECT_EQ(2, texture->Height());
  EXPECT_EQ(kRed, texture->GetPixel(0, 1)) << "the file's top-left pixel is the texture's top row";
  EXPECT_EQ(kGreen, texture->GetPixel(1, 1));
  EXPECT_EQ(kBlue, texture->GetPixel(0, 0));
  EXPECT_EQ(kDim, texture->GetPixel(1, 0)) << "alpha is kept";

  // Tall and without alpha: width and height are not swapped, and alpha comes in opaque.
  auto strip = Texture::Decode(Png(1, 3, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255}), "Strip", error);
  ASSERT_NE(nullptr, strip) << error;
  EXPECT_EQ(1, strip->Width());
  EXPECT_EQ(3, strip->Height());
  EXPECT_EQ(kRed, strip->GetPixel(0, 2));
  EXPECT_EQ(kGreen, strip->GetPixel(0, 1));
  EXPECT_EQ(kBlue, strip->GetPixel(0, 0));
}

TEST(Texture, UnreadableImagesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* mention;
  };
  const Case cases[] = {
      {"empty", "", "not a readable PNG"},
      {"text", "this is not an image at all", "not a readable PNG"},
      {"cut off after its header", FourColours().substr(0, 40), "not a readable PNG"},
      {"too wide", Png(8193, 1, 1, std::vector<std::uint8_t>(8193, 7)), "8193x1"},
      {"wider than a texture may be", Png(2049, 1, 1, std::vector<std::uint8_t>(2049, 7)), "2049x1 is outside 1..2048"},
      {"taller than a texture may be", Header(1, 70000) + Chunk("IDAT", "x") + Chunk("IEND"), "1x70000"},
      {"without a signature", FourColours().substr(8), "no PNG signature"},
      {"without an image header", kSignature + Chunk("IDAT", "x") + Chunk("IEND"), "no image header"},
      {"with a bit depth its colour type lacks", Header(1, 1, 4, 6) + Chunk("IDAT", "x") + Chunk("IEND"),
       "bit depth 4 with colour type 6"},
      {"with an unknown interlace method", Header(1, 1, 8, 6, 2) + Chunk("IDAT", "x") + Chunk("IEND"), "interlace"},
      // 41 bytes: an empty image data chunk cut off before its CRC (stb copied from a null buffer).
      {"cut short after an empty IDAT", Header(1, 1) + Chunk("IDAT").substr(0, 8), "cut short"},
      {"with an empty first IDAT",
       Header(1, 1) + Chunk("IDAT") + Chunk("IDAT", Deflated(std::string(5, '\0'))) + Chunk("IEND"),
       "the first image data chunk (IDAT) is empty"},
      // 118 bytes whose image data claims 1.9 GB (stb allocated 2 GB before it noticed).
      {"with an IDAT longer than the file", Header(1, 1) + Chunk("IDAT", std::string(73, 'z'), 1900000000u),
       "chunk \"IDAT\" at byte 33 declares 1900000000 bytes but the file has 73 left"},
      {"with a chunk longer than the file", Header(1, 1) + Chunk("tEXt", "", 5000) + Chunk("IEND"),
       "chunk \"tEXt\" at byte 33 declares 5000 bytes but the file has 12 left"},
      {"without image data", Header(1, 1) + Chunk("IEND"), "no image data"},
      {"without an end", Header(1, 1) + Chunk("IDAT", Deflated(std::string(5, '\0'))), "no IEND"},
      // 16 x 16 grey pixels whose data inflates to 4 MB: refused once it outgrows the image.
      {"whose data inflates far past the image",
       Header(16, 16, 8, 0) + Chunk("IDAT", Deflated(std::string(4 << 20, '\0'))) + Chunk("IEND"),
       "not a readable PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(nullptr, Texture::Decode(c.bytes, "Bad", error));
    EXPECT_NE(std::string::npos, error.find(c.mention)) << error;
  }
}

TEST(Texture, ImagesAtTheLargestSideAndHandMadeChunksStillLoad) {
  std::string error;
  auto wide = Texture::Decode(Png(2048, 1, 1, std::vector<std::uint8_t>(2048, 7)), "Wide", error);
  ASSERT_NE(nullptr, wide) << error;
  EXPECT_EQ(2048, wide->Width());
  EXPECT_EQ((RGBA32{7, 7, 7, 255}), wide->GetPixel(2047, 0));

  // A grey 2 x 1 image built chunk by chunk, with an empty IDAT after the data and a text chunk.
  const std::string rows("\0\x40\x80", 3);  // filter byte, then the two pixels
  const std::string bytes = Header(2, 1, 8, 0) + Chunk("tEXt", std::string("Title\0Flume", 11)) +
                            Chunk("IDAT", Deflated(rows)) + Chunk("IDAT") + Chunk("IEND");
  auto grey = Texture::Decode(bytes, "Grey", error);
  ASSERT_NE(nullptr, grey) << error;
  EXPECT_EQ((RGBA32{0x40, 0x40, 0x40, 255}), grey->GetPixel(0, 0));
  EXPECT_EQ((RGBA32{0x80, 0x80, 0x80, 255}), grey->GetPixel(1, 0));
}

TEST(Texture, EditsBumpTheVersionAndBadInputIsRefused) {
  Texture texture(2, 2);
  auto version = texture.Version();
  texture.SetPixel(1, 0, kRed);
  EXPECT_GT(texture.Version(), version);
  EXPECT_EQ(kRed, texture.GetPixel(1, 0));
  EXPECT_EQ(kRed, texture.GetPixel(7, -3)) << "reads outside clamp to the edge";

  version = texture.Version();
  texture.SetPixel(2, 0, kBlue);
  EXPECT_EQ(version, texture.Version()) << "a write outside is ignored";
  LogCapture log;
  const std::vector<RGBA32> three(3, kBlue);
  texture.SetPixels(three);
  EXPECT_EQ(1, log.Count(LogLevel::Error));
  EXPECT_EQ(version, texture.Version());
  EXPECT_EQ(kRed, texture.GetPixel(1, 0));

  Texture odd(0, 9000, "Odd");
  EXPECT_EQ(1, odd.Width());
  EXPECT_EQ(8192, odd.Height());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Odd\""));
}

TEST_F(TextureAssets, LoadsPngsFromTheAssetsFolder) {
  WriteFile("textures/Flag.png", FourColours());
  Texture& flag = resources->Load<Texture>("textures/Flag");
  EXPECT_EQ(&flag, &resources->Load<Texture>("textures/Flag")) << "loaded once";
  EXPECT_EQ("Flag", flag.Name());
  EXPECT_EQ(2, flag.Width());
  EXPECT_EQ(kRed, flag.GetPixel(0, 1));

  AssetError missing = LoadError("textures/Nope");
  EXPECT_EQ(AssetError::Kind::Missing, missing.GetKind());
  EXPECT_NE(std::string::npos, std::string(missing.what()).find("\"textures/Nope\"")) << missing.what();
  EXPECT_NE(std::string::npos, std::string(missing.what()).find("assets/textures/Nope.png")) << missing.what();

  WriteFile("textures/Junk.png", "GIF89a");
  AssetError junk = LoadError("textures/Junk");
  EXPECT_EQ(AssetError::Kind::Invalid, junk.GetKind());
  EXPECT_EQ(0u, std::string(junk.what()).find("assets/textures/Junk.png: not a readable PNG")) << junk.what();
}

TEST_F(TextureAssets, AStoreThatKeepsNoPixelsStillChecksAndSizesImages) {
  WriteFile("textures/Flag.png", FourColours());
  WriteFile("textures/Junk.png", "GIF89a");
  resources->SetKeepsPixels(false);
  Texture& flag = resources->Load<Texture>("textures/Flag");
  EXPECT_EQ(2, flag.Width());
  EXPECT_EQ(2, flag.Height());
  EXPECT_FALSE(flag.HasPixels());
  EXPECT_TRUE(flag.Pixels().empty());
  EXPECT_EQ((RGBA32{0, 0, 0, 0}), flag.GetPixel(0, 1));
  EXPECT_EQ(AssetError::Kind::Invalid, LoadError("textures/Junk").GetKind()) << "still read and checked";

  // A single write is ignored; a whole image brings the pixels back.
  const std::uint64_t version = flag.Version();
  flag.SetPixel(0, 0, kRed);
  EXPECT_EQ(version, flag.Version());
  const std::vector<RGBA32> four(4, kBlue);
  flag.SetPixels(four);
  EXPECT_TRUE(flag.HasPixels());
  EXPECT_EQ(kBlue, flag.GetPixel(1, 1));
  EXPECT_GT(flag.Version(), version);

  // A vector handed over is taken as it is; one of the wrong size is refused like a copy.
  flag.ReleasePixels();
  flag.SetPixels(std::vector<RGBA32>(4, kRed));
  EXPECT_EQ(kRed, flag.GetPixel(0, 0));
  LogCapture log;
  const std::uint64_t before = flag.Version();
  flag.SetPixels(std::vector<RGBA32>(3, kBlue));
  EXPECT_EQ(1, log.Count(LogLevel::Error));
  EXPECT_EQ(before, flag.Version());
  EXPECT_EQ(kRed, flag.GetPixel(1, 1));
}

TEST_F(TextureAssets, AnImageFromAFileGivesItsPixelsUpOnceUploadedAndReadsTheFileAgainWhenAsked) {
  WriteFile("textures/Flag.png", FourColours());
  Texture& flag = resources->Load<Texture>("textures/Flag");
  const std::vector<RGBA32> image(flag.Pixels().begin(), flag.Pixels().end());
  const std::uint64_t version = flag.Version();
  flag.PixelsUploaded();
  EXPECT_FALSE(flag.HoldsPixels());
  EXPECT_TRUE(flag.HasPixels());
  EXPECT_EQ(version, flag.Version()) << "nothing to upload again";
  EXPECT_TRUE(std::equal(image.begin(), image.end(), flag.Pixels().begin(), flag.Pixels().end())) << "read again";
  EXPECT_TRUE(flag.HoldsPixels());
  EXPECT_EQ(version, flag.Version());

  // A file gone or damaged since is one error line and a transparent image of the same size.
  flag.PixelsUploaded();
  WriteFile("textures/Flag.png", "GIF89a");
  {
    LogCapture log;
    EXPECT_EQ((RGBA32{0, 0, 0, 0}), flag.GetPixel(0, 1));
    EXPECT_EQ(4u, flag.Pixels().size());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "assets/textures/Flag.png: read again")) << log.Count(LogLevel::Error);
  }

  // A pixel set by hand keeps the rest of the image and makes the image the texture's own: kept
  // after the next upload.
  WriteFile("textures/Other.png", FourColours());
  Texture& other = resources->Load<Texture>("textures/Other");
  other.PixelsUploaded();
  other.SetPixel(1, 0, kGreen);
  other.PixelsUploaded();
  EXPECT_TRUE(other.HoldsPixels());
  EXPECT_EQ(kGreen, other.GetPixel(1, 0));
  EXPECT_EQ(kRed, other.GetPixel(0, 1));
  EXPECT_EQ(kBlue, other.GetPixel(0, 0));

  // Filled by hand after the hand-over: the whole image, kept.
  WriteFile("textures/Third.png", FourColours());
  Texture& third = resources->Load<Texture>("textures/Third");
  third.PixelsUploaded();
  third.Fill(kDim);
  third.PixelsUploaded();
  EXPECT_EQ(4u, third.Pixels().size());
  EXPECT_EQ(kDim, third.GetPixel(1, 1));

  // Made in code, a texture has nothing to make its pixels from: it keeps them.
  Texture made(2, 1, "Made");
  made.SetPixel(0, 0, kRed);
  made.PixelsUploaded();
  EXPECT_TRUE(made.HoldsPixels());
  EXPECT_EQ(kRed, made.GetPixel(0, 0));
}

TEST_F(TextureAssets, BuiltinsNeedNoFile) {
  const Texture& white = resources->Load<Texture>("builtin/White");
  EXPECT_EQ(1, white.Width());
  EXPECT_EQ(1, white.Height());
  EXPECT_EQ((RGBA32{255, 255, 255, 255}), white.GetPixel(0, 0));
  EXPECT_EQ((RGBA32{255, 255, 255, 255}), Textures::White().GetPixel(0, 0));

  const Texture& checker = resources->Load<Texture>("builtin/Checker");
  ASSERT_GT(checker.Width(), 1);
  EXPECT_EQ(checker.Width(), checker.Height());
  EXPECT_NE(checker.GetPixel(0, 0), checker.GetPixel(checker.Width() - 1, 0));
  EXPECT_EQ(checker.GetPixel(0, 0), checker.GetPixel(checker.Width() - 1, checker.Height() - 1));

  // Cells of cellSize pixels, starting with the first colour at the bottom-left.
  auto small = Textures::Checker(2, 3, kRed, kBlue);
  EXPECT_EQ(6, small->Width());
  EXPECT_EQ(kRed, small->GetPixel(2, 2));
  EXPECT_EQ(kBlue, small->GetPixel(3, 0));
  EXPECT_EQ(kBlue, small->GetPixel(0, 3));
  EXPECT_EQ(kRed, small->GetPixel(5, 5));

  // A board too big for a texture shrinks its cells instead of coming out blank.
  auto huge = Textures::Checker(128, 65, kRed, kBlue);
  EXPECT_LE(huge->Width(), 8192);
  EXPECT_EQ(0, huge->Width() % 128);
  const int cell = huge->Width() / 128;
  EXPECT_EQ(kRed, huge->GetPixel(0, 0));
  EXPECT_EQ(kBlue, huge->GetPixel(cell, 0));
}
