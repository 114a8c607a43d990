#pragma once
// A folder of the test's own below the system's temporary folder, named by what it is for and by
// the process ("qw-<what>-<pid>"): two checkouts, or CI beside a developer, may run the same tests
// on one machine at the same time, and a fixed name would let one run delete or overwrite the
// other's files. Made empty on construction, removed with everything in it on destruction (also
// when an ASSERT ends the test early).

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qw::test {

// The path only: temp/qw-<what>-<pid>. Nothing is made.
inline std::filesystem::path ProcessTempPath(const std::string& what) {
  return std::filesystem::temp_directory_path() / ("qw-" + what + "-" + std::to_string(::getpid()));
}

class TempFolder {
 public:
  explicit TempFolder(const std::string& what) : m_path(ProcessTempPath(what)) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

 private:
  std::filesystem::path m_path;
};

}  // namespace qw::test
