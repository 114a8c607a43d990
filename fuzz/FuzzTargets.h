#pragma once
// The fuzz targets: one function per reader of outside bytes, run on whatever bytes it is given.
// The libFuzzer programs (fuzz/Main.cpp, built by the fuzz preset) and the regression tests that
// replay the saved reproducers (tests/fuzz) call the very same functions, so a crash the fuzzer
// found is replayed through the same code under the ordinary sanitizer build.
//
// A target never throws for bad input: the reader's own refusals (an AssetError, an error line, a
// decode error) are its normal outcome. Anything else escapes and ends the process, as it would
// end the game. Each target also checks what the reader promises (see Expect), so a broken
// promise is a crash too.

#include <span>
#include <string_view>

namespace qw::fuzz {

// What the reader made of the bytes.
enum class Outcome { Accepted, Refused };

struct Target {
  std::string_view name;  // the program is fuzz_<name>; its reproducers live in tests/data/fuzz-regressions/<name>
  Outcome (*run)(std::string_view bytes);
};

std::span<const Target> Targets();
const Target* FindTarget(std::string_view name);

// The stored record's text, as the player's record reads it from an in-memory store.
Outcome StoredRecord(std::string_view bytes);
// prefs.json, loaded by the preference store from a scratch folder, saved and read back.
Outcome PreferenceFile(std::string_view bytes);
// A designer file: the first byte picks the kind (template, track, mesh, material, sprite set,
// physics material), the rest is the .json, loaded through the asset store from a scratch folder.
Outcome AssetJson(std::string_view bytes);
Outcome PngImage(std::string_view bytes);
Outcome WavSound(std::string_view bytes);
// An .ogg decoded whole by AudioClip::DecodeVorbis (stb_vorbis).
Outcome VorbisSound(std::string_view bytes);
// A .ttf read as a font, then one atlas baked and a few glyphs and kerning pairs looked up.
Outcome TrueTypeFont(std::string_view bytes);
// A replay file (--replay) read by InputRecording; what it accepts must write back byte for byte,
// and its frames are fed through input as a replay feeds them.
Outcome ReplayFile(std::string_view bytes);

// Ends the process with the message when a reader breaks a promise.
void Expect(bool condition, const char* promise);

}  // namespace qw::fuzz
