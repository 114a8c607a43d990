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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(nullptr, Texture::Decode(c.bytes, "Bad", error));
    EXPECT_NE(std::string::npos, error.find(c.mention)) << error;
  }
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
