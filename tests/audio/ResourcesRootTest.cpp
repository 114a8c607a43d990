/*
 * Checks how the asset store picks a file when fallback folders stand behind the assets folder.
 * Each case writes small marker files into sibling folders under a temporary parent, then asks
 * which path, display name or extension is chosen. Folder order counts before format order, and a
 * path that climbs out of the folder is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempAssets.h"

using namespace qw;

namespace {

struct RootCase {
  const char* what;
  bool inAssets, inFirst, inSecond;
  const char* folder;  // the one that serves the file
};

}  // namespace

using FallbackRoots = test::TempAssetsTest;

TEST_F(FallbackRoots, TheAssetsFolderWinsThenTheFirstFallbackThatHasTheFile) {
  const std::filesystem::path first = root.parent_path() / "generated", second = root.parent_path() / "extra";
  // The order of these calls is the search order, and the folders need not exist yet.
  resources->AddFallbackRoot(first);
  resources->AddFallbackRoot(second);
  const RootCase cases[] = {
      {"everywhere", true, true, true, "assets"},
      {"only in the fallbacks", false, true, true, "generated"},
      {"only in the second fallback", false, false, true, "extra"},
      {"nowhere: reported where it is expected", false, false, false, "assets"},
  };
  int n = 0;
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new path per case keeps files written for earlier cases out of the search.
    const std::string path = "audio/Sound" + std::to_string(n++);
    for (auto [has, folder] : {std::pair{c.inAssets, root}, {c.inFirst, first}, {c.inSecond, second}}) {
      if (!has) continue;
      std::filesystem::create_directories(folder / "audio");
      // Only the file's existence matters here, so its content need not be a WAV.
      std::ofstream(folder / (path + ".wav")) << "x";
    }
    const std::filesystem::path expected = root.parent_path() / c.folder / (path + ".wav");
    EXPECT_EQ(expected, resources->FileFor(path, ".wav"));
    // The display name starts at the folder's own name, as in "generated/audio/Sound1.wav", and
    // leaves out the temporary parent.
    EXPECT_EQ(std::string(c.folder) + "/" + path + ".wav", resources->DisplayName(path, ".wav"));
  }
}

TEST_F(FallbackRoots, APathLeavingTheAssetsFolderIsStillRefused) {
  resources->AddFallbackRoot(root.parent_path() / "generated");
  std::filesystem::create_directories(root.parent_path() / "generated");
  // The file really exists where "../secret" leads, from the assets folder and from the fallback
  // alike, so the refusal can't be mistaken for a missing file.
  std::ofstream(root.parent_path() / "secret.wav") << "x";
  try {
    resources->FileFor("../secret", ".wav");
    FAIL() << "a path out of the folder was served";
  } catch (const AssetError& e) {
    EXPECT_EQ(AssetError::Kind::BadReference, e.GetKind());
  }
}

namespace {

struct ExtensionCase {
  const char* what;
  const char* inAssets;  // the extensions each folder holds, "" for none
  const char* inFallback;
  const char* expected;
};

}  // namespace

TEST_F(FallbackRoots, AnAssetInSeveralFormatsComesFromTheFirstFolderThatHasOneAndItsEarliestFormat) {
  const std::filesystem::path fallback = root.parent_path() / "generated";
  resources->AddFallbackRoot(fallback);
  const ExtensionCase cases[] = {
      {"both in the assets folder", ".ogg .wav", "", ".ogg"},
      {"a WAV in the assets folder beats an Ogg in the fallback", ".wav", ".ogg", ".wav"},
      {"only the fallback's", "", ".ogg .wav", ".ogg"},
      {"only a WAV in the fallback", "", ".wav", ".wav"},
      {"nowhere: reported as the last format", "", "", ".wav"},
  };
  int n = 0;
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "audio/Sound" + std::to_string(n++);
    // The extension lists are searched as text: ".ogg .wav" creates both files and "" creates
    // none.
    for (auto [extensions, folder] : {std::pair{std::string(c.inAssets), root}, {std::string(c.inFallback), fallback}})
      for (const char* extension : {".ogg", ".wav"})
        if (extensions.find(extension) != std::string::npos) {
          std::filesystem::create_directories(folder / "audio");
          std::ofstream(folder / (path + extension)) << "x";
        }
    // The formats are given in order of preference, but that order decides only within one folder:
    // in the second case the assets folder's .wav wins over the fallback's .ogg.
    EXPECT_EQ(c.expected, resources->ExtensionFor(path, {".ogg", ".wav"}));
  }
}
