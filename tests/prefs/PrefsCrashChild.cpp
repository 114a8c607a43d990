// The saving side of the crash test (PrefsCrashTest): loads the record from the folder given, then
// saves a rising record for ever, printing each save once it is acknowledged. Save n holds coins n,
// best score n, level n % 1000 and the key "Saves" n, so a file mixing two saves shows.
//
//   prefs_crash_child <data folder>

#include <cstdio>
#include <filesystem>

#include "flow/PlayerData.h"
#include "prefs/PreferenceStore.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_crash_child <data folder>\n");
    return 2;
  }
  qw::PreferenceStore store{std::filesystem::path(argv[1])};
  qw::PlayerData data(store);
  for (int n = data.Coins() + 1;; ++n) {
    data.SetCoins(n);
    data.SetBestScore(n);
    data.SetLevelProgress(n % 1000);
    store.SetInt("Saves", n);
    if (!data.Serialize()) return 1;  // the store has said why
    std::printf("%d\n", n);
    std::fflush(stdout);
  }
}
