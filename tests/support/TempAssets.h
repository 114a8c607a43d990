#pragma once
// An assets folder of its own for each test, filled from strings and removed afterwards. Named by
// process and test: several build folders may run the same tests at the same time.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "scene/ComponentRegistry.h"
#include "scene/Resources.h"

namespace qw::test {

class TempAssetsTest : public ::testing::Test {
 protected:
  // Component types the folder's templates may name.
  virtual void Register(ComponentRegistry&) {}

  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("qw-assets-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    root /= "assets";
    std::filesystem::create_directories(root);
    Register(registry);
    resources = std::make_unique<Resources>(root, registry);
  }
  void TearDown() override {
    resources.reset();
    std::filesystem::remove_all(root.parent_path());
  }

  // Writes assets/<path>.json.
  void Write(const std::string& path, const std::string& json) { WriteFile(path + ".json", json); }
  // Writes assets/<file> exactly as given.
  void WriteFile(const std::string& file, const std::string& bytes) {
    std::filesystem::create_directories((root / file).parent_path());
    std::ofstream(root / file, std::ios::binary) << bytes;
  }

  std::filesystem::path root;  // the assets folder
  ComponentRegistry registry;
  std::unique_ptr<Resources> resources;
};

}  // namespace qw::test
