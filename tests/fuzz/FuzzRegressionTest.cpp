// The saved fuzz reproducers: tests/data/fuzz-regressions/<target>/<name>, each run through the
// target's own function (fuzz/FuzzTargets.h), which also checks the reader's promises. The name
// says what the reader must make of the bytes: "accepted-..." reads, "refused-..." is turned away
// with a message. See docs/fuzzing.md for how a crash becomes one of these files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

using namespace qw;

namespace qw::fuzz {
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace qw::fuzz

namespace {

class FuzzRegression : public ::testing::TestWithParam<fuzz::Target> {};

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_P(FuzzRegression, SavedInputsAreReadOrRefusedCleanly) {
  const fuzz::Target& target = GetParam();
  const std::filesystem::path folder =
      std::filesystem::path(QW_TEST_DATA_DIR) / "fuzz-regressions" / std::string(target.name);
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " holds this target's reproducers";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << folder;

  for (const std::filesystem::path& file : files) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const bool accepted = name.starts_with("accepted-"), refused = name.starts_with("refused-");
    ASSERT_TRUE(accepted || refused) << "a reproducer's name starts with accepted- or refused-";
    EXPECT_EQ(accepted ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused, target.run(ReadAll(file)));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(fuzz::Targets().begin(), fuzz::Targets().end()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& param) {
                           return std::string(param.param.name);
                         });
