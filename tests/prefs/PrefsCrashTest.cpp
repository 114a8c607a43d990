// The crash test of the stored record: starts prefs_crash_child on a data folder of its own, kills
// it with SIGKILL at a random moment, and checks the folder before starting the next one, many times.
// After each kill prefs.json must be absent (nothing saved yet), the record before the last save
// or the one after it, never a torn or mixed file, and never older than the last acknowledged save.
//
//   prefs_crash_test --child <path> [--kills N] [--seed S]
//
// Prints the figures (kills, torn files, lost acknowledged saves) and exits 1 when any is wrong.
// CTest runs a short form; scripts/crash-test-prefs.sh the long one.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Files.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;  // its stdout
  std::string pending;
  long lastAck = -1;  // the last save it printed in full, -1 for none
  long acks = 0;      // how many it printed

  // Reads what it has printed until the deadline (or until it closes its output).
  void ReadUntil(Clock::time_point deadline, bool untilFirstAck) {
    char buffer[4096];
    while (out >= 0) {
      if (untilFirstAck && lastAck >= 0) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left < 0) return;
      pollfd p{out, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      const ssize_t n = ::read(out, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(out);
        out = -1;
        return;
      }
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        lastAck = std::stol(pending.substr(0, end));  // a line cut short is never counted
        ++acks;
      }
    }
  }
};

Child Start(const std::string& program, const fs::path& folder) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  Child child;
  child.pid = ::fork();
  if (child.pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (child.pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::execl(program.c_str(), program.c_str(), folder.c_str(), static_cast<char*>(nullptr));
    std::perror("exec");
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  child.out = pipeEnds[0];
  return child;
}

// What prefs.json holds: nullopt when absent, -1 when torn (not whole JSON, or a record and a counter
// from different saves), else the save number.
std::optional<long> OnDisk(const fs::path& folder, std::string& what) {
  const fs::path file = folder / "prefs.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  const std::string text = qw::Files::ReadText(file).value_or("");
  try {
    const nlohmann::json json = nlohmann::json::parse(text);
    const long n = json.at("Saves").get<long>();
    const std::string want =
        std::to_string(n) + "," + std::to_string(n) + "," + std::to_string(n % 1000) + ",True,True,False,";
    if (json.at("Quillwave::PlayerPrefs").get<std::string>() == want && json.size() == 2) return n;
    what = "a record from another save: " + text;
  } catch (const nlohmann::json::exception& e) {
    what = std::string(e.what()) + " in: " + text.substr(0, 200);
  }
  return -1;
}

// Files the store made because it found prefs.json unreadable, or a damaged record.
int SetAside(const fs::path& folder) {
  int found = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("prefs.json.broken-") || name.starts_with("prefs.json.damaged-")) ++found;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program;
  long kills = 30;
  unsigned seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--child")
      program = argv[i + 1];
    else if (option == "--kills")
      kills = std::atol(argv[i + 1]);
    else if (option == "--seed")
      seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  if (program.empty() || kills <= 0) {
    std::fprintf(stderr, "usage: prefs_crash_test --child <path> [--kills N] [--seed S]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);

  const fs::path folder = fs::temp_directory_path() / ("qw-prefs-crash-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::mt19937 random(seed);
  std::printf("prefs crash test: seed %u, folder %s\n", seed, folder.c_str());

  long killed = 0, torn = 0, lost = 0, notKilled = 0, acknowledged = 0, killsWithSaves = 0;
  long before = 0;  // the save on disk before this run; 0 for none
  for (long run = 0; run < kills; ++run) {
    Child child = Start(program, folder);
    // Most kills land among the saves; some while the child is still starting or loading.
    const bool early = random() % 8 == 0;
    if (!early) child.ReadUntil(Clock::now() + std::chrono::seconds(20), true);
    const auto delay = std::chrono::microseconds(early ? random() % 20000 : random() % 3000);
    child.ReadUntil(Clock::now() + delay, false);
    ::kill(child.pid, SIGKILL);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.ReadUntil(Clock::now() + std::chrono::seconds(5), false);  // what it printed before it died
    if (child.out >= 0) ::close(child.out);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++killed;
    } else {
      ++notKilled;
      std::fprintf(stderr, "run %ld: the child ended by itself (status %d)\n", run, status);
    }

    // The save that must be there at least, and the one that may have landed after it unprinted.
    const long base = child.lastAck >= 0 ? child.lastAck : before;
    if (child.lastAck >= 0) {
      acknowledged += child.acks;
      ++killsWithSaves;
    }
    std::string what;
    const std::optional<long> disk = OnDisk(folder, what);
    if (disk && *disk < 0) {
      ++torn;
      std::fprintf(stderr, "run %ld: torn prefs.json: %s\n", run, what.c_str());
    } else if ((disk ? *disk : 0) < base) {
      ++lost;
      std::fprintf(stderr, "run %ld: save %ld was acknowledged, but the file holds %ld\n", run, base, disk ? *disk : 0);
    } else if ((disk ? *disk : 0) > base + 1) {
      ++torn;
      std::fprintf(stderr, "run %ld: the file holds save %ld, neither %ld nor the one after\n", run, *disk, base);
    }
    if (int aside = SetAside(folder); aside > 0) {
      ++torn;
      std::fprintf(stderr, "run %ld: the store set %d file(s) aside\n", run, aside);
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".broken-") != std::string::npos ||
            entry.path().filename().string().find(".damaged-") != std::string::npos)
          fs::remove(entry.path());
    }
    if (disk && *disk > 0) before = *disk;
  }
  fs::remove_all(folder);

  std::printf(
      "kills: %ld, torn files: %ld, lost acknowledged saves: %ld (saves acknowledged: %ld, kills after"
      " a save: %ld, children that ended by themselves: %ld)\n",
      killed, torn, lost, acknowledged, killsWithSaves, notKilled);
  // No save acknowledged at all would make the figures say nothing.
  const bool ok = torn == 0 && lost == 0 && notKilled == 0 && killsWithSaves > kills / 2;
  return ok ? 0 : 1;
}
