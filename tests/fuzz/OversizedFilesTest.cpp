// Sounds, images, fonts and designer JSON are read whole: a file far larger than any the game ships is refused by
// its size, naming the file, before a byte of it is read into memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/AudioClip.h"
#include "gui/Font.h"
#include "render/Texture.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

struct OversizedFiles : test::TempAssetsTest {
  // The load's error, or "loaded".
  template <class T>
  std::string LoadError(const std::string& path) {
    try {
      resources->Load<T>(path);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "loaded";
  }
  std::string LoadTemplateError(const std::string& path) {
    try {
      resources->LoadTemplate(path);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "loaded";
  }
  // A file of that many bytes, sparse, so the test costs no disk.
  void WriteSized(const std::string& file, std::uintmax_t size) {
    WriteFile(file, "");
    std::filesystem::resize_file(root / file, size);
  }
};

}  // namespace

TEST_F(OversizedFiles, AreRefusedByTheirSizeNamingTheFile) {
  struct Case {
    const char* file;
    std::uintmax_t size;
    std::string (OversizedFiles::*load)(const std::string&);
    const char* error;
  };
  const Case cases[] = {
      {"audio/Long.wav", (64u << 20) + 1, &OversizedFiles::LoadError<AudioClip>,
       "assets/audio/Long.wav: 67108865 bytes is larger than a sound may be (67108864)"},
      {"audio/Longer.ogg", (64u << 20) + 1, &OversizedFiles::LoadError<AudioClip>,
       "assets/audio/Longer.ogg: 67108865 bytes is larger than a sound may be (67108864)"},
      {"textures/Huge.png", (64u << 20) + 1, &OversizedFiles::LoadError<Texture>,
       "assets/textures/Huge.png: 67108865 bytes is larger than an image may be (67108864)"},
      {"fonts/Huge.ttf", (32u << 20) + 1, &OversizedFiles::LoadError<Font>,
       "assets/fonts/Huge.ttf: 33554433 bytes is larger than a font may be (33554432)"},
      {"scenes/Huge.json", (16u << 20) + 1, &OversizedFiles::LoadTemplateError,
       "assets/scenes/Huge.json: 16777217 bytes is larger than a designer file may be (16777216)"},
      // At the limit the file is read, and refused for what it holds.
      {"audio/Silent.wav", 64u << 20, &OversizedFiles::LoadError<AudioClip>, "assets/audio/Silent.wav: not a WAV file"},
      {"scenes/Blank.json", 16u << 20, &OversizedFiles::LoadTemplateError, "assets/scenes/Blank.json: line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSized(c.file, c.size);
    const std::string path = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
    EXPECT_EQ(0u, (this->*c.load)(path).find(c.error)) << (this->*c.load)(path);
  }
}
