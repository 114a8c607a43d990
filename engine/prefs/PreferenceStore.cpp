#include "prefs/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <set>
#include <vector>

#include "core/Files.h"
#include "core/JsonDepth.h"
#include "core/Log.h"
#include "prefs/StoredFiles.h"
#include "scene/World.h"  // also Json: nlohmann::ordered_json

namespace qw {

namespace {

// Keys as they read in the file, so odd ones show up unambiguously in a log line.
std::string Quoted(const std::string& key) { return Json(key).dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool Taken(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status: a dangling link is a name in use too.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

std::string SystemError(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// A library message for a log line: a hostile file can make it as long as the file.
std::string Clipped(std::string text) {
  constexpr std::size_t kMost = 160;
  if (text.size() > kMost) text = text.substr(0, kMost) + "...";
  return text;
}

Json AsJson(const std::variant<std::string, std::int32_t>& value) {
  return std::visit([](const auto& v) { return Json(v); }, value);
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path folder) : m_folder(std::move(folder)) {
  if (!IsInMemory()) Load();
}

PreferenceStore& PreferenceStore::Of(World& world) { return world.EnsureService<PreferenceStore>(); }

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = m_values.find(key);
  if (it != m_values.end())
    if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  return std::string(fallback);
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const {
  auto it = m_values.find(key);
  if (it != m_values.end())
    if (const auto* number = std::get_if<std::int32_t>(&it->second)) return *number;
  return fallback;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  auto it = m_values.find(key);
  if (it != m_values.end()) {
    if (const auto* text = std::get_if<std::string>(&it->second); text && *text == value) return;
    it->second = std::string(value);
  } else {
    m_values.emplace(std::string(key), std::string(value));
  }
  m_dirty = true;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  auto it = m_values.find(key);
  if (it != m_values.end()) {
    if (const auto* number = std::get_if<std::int32_t>(&it->second); number && *number == value) return;
    it->second = value;
  } else {
    m_values.emplace(std::string(key), value);
  }
  m_dirty = true;
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

bool PreferenceStore::HoldsText(std::string_view key) const {
  auto it = m_values.find(key);
  return it != m_values.end() && std::holds_alternative<std::string>(it->second);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = m_values.find(key);
  if (it == m_values.end()) return;
  m_values.erase(it);
  m_dirty = true;
}

void PreferenceStore::Load() {
  const std::filesystem::path file = FilePath();
  if (!Taken(file)) return;  // first run

  std::string problem;  // why the whole file is unusable
  std::vector<std::string> badKeys;
  std::error_code regular, sized;
  if (!std::filesystem::is_regular_file(file, regular)) {
    problem = "it is not a plain file";  // a folder or a pipe: never opened, and moving it aside is safe
  } else if (std::filesystem::file_size(file, sized) > kMaxFileBytes && !sized) {
    problem = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
  } else if (auto text = Files::ReadText(file); !text) {
    problem = "it cannot be read";
  } else if (text->size() > kMaxFileBytes) {
    problem = "larger than " + std::to_string(kMaxFileBytes) + " bytes";  // grew while it was read
  } else if (JsonDepth::FindTooDeep(*text, kMaxDepth)) {
    problem = "nested deeper than " + std::to_string(kMaxDepth);
  } else {
    // Plain (map-backed) JSON: the ordered kind copies a value when its key list grows, which
    // recurses through a deeply nested value and overflows the stack on a hostile file.
    nlohmann::json json;
    std::set<std::string> seen, repeated;
    try {
      json = nlohmann::json::parse(*text, [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        // A key given twice keeps only its last value: the file is kept aside rather than lose one.
        if (depth == 1 && event == nlohmann::json::parse_event_t::key && !seen.insert(parsed.get<std::string>()).second)
          repeated.insert(parsed.get<std::string>());
        return true;
      });
    } catch (const nlohmann::json::parse_error& e) {
      problem = "not valid JSON at byte " + std::to_string(e.byte);
    } catch (const nlohmann::json::exception& e) {
      // A number beyond a double ("1e999") is out_of_range, not a parse error.
      problem = "not readable as JSON: " + Clipped(e.what());
    } catch (const std::bad_alloc&) {
      problem = "too large to read";
    }
    if (problem.empty() && !json.is_object()) problem = "not a JSON object";
    if (problem.empty()) {
      for (const auto& [key, value] : json.items()) {
        if (repeated.count(key)) {
          badKeys.push_back(key);  // given twice: which value was meant is not known
        } else if (value.is_string()) {
          m_values.emplace(key, value.get<std::string>());
        } else if (value.is_number_unsigned() &&
                   value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}) {
          m_values.emplace(key, static_cast<std::int32_t>(value.get<std::uint64_t>()));
        } else if (value.is_number_integer() && !value.is_number_unsigned() &&
                   value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min()) {
          // Signed JSON integers are always negative here, so the top of the range cannot be passed.
          m_values.emplace(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
        } else {
          badKeys.push_back(key);
        }
      }
    }
  }
  if (problem.empty() && badKeys.empty()) return;

  std::string message = "Preferences " + file.string();
  if (!problem.empty()) {
    m_values.clear();
    message += " are unreadable (" + problem + ")";
  } else {
    message += " hold values that are neither text nor a 32-bit integer, or given twice, for";
    for (std::size_t i = 0; i < badKeys.size(); ++i) message += (i ? ", " : " ") + Quoted(badKeys[i]);
    // The readable keys go back into prefs.json at the next save.
    m_dirty = true;
  }
  std::string why;
  if (std::filesystem::path aside = MoveAside(why); !aside.empty()) {
    message += "; moved the file to " + aside.string();
  } else {
    m_brokenInPlace = true;
    message += "; could not move the file aside (" + why + "), so it stays until a save can move it";
  }
  message += problem.empty() ? "; keeping the other " + std::to_string(m_values.size()) + " keys" : "; starting empty";
  Log::Error(message);
}

std::filesystem::path PreferenceStore::MoveAside(std::string& why) {
  const std::filesystem::path file = FilePath();
  const std::string base = file.string() + ".broken-" + UtcStamp();
  std::filesystem::path aside = base;
  for (int n = 2; Taken(aside); ++n) aside = base + "-" + std::to_string(n);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    why = ec.message();
    return {};
  }
  SyncFolder();
  FlushStoredFiles();
  return aside;
}

std::filesystem::path PreferenceStore::KeepAside(std::string_view key, std::string& why) {
  auto it = m_values.find(key);
  if (it == m_values.end()) {
    why = "no value under " + Quoted(std::string(key));
    return {};
  }
  if (IsInMemory()) {
    why = "the preferences are kept in memory only";
    return {};
  }
  if (auto kept = m_keptAside.find(key); kept != m_keptAside.end() && kept->second.value == it->second)
    return kept->second.file;

  std::error_code ec;
  std::filesystem::create_directories(m_folder, ec);
  if (ec) {
    why = "cannot make the folder " + m_folder.string() + ": " + ec.message();
    return {};
  }
  Json json = Json::object();
  json[it->first] = AsJson(it->second);
  std::filesystem::path temporary = FilePath();
  temporary += ".damaged.tmp";
  if (!WriteSynced(temporary, json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", why)) {
    ::unlink(temporary.c_str());
    return {};
  }
  // A hard link gives the whole file its name only if the name is still free when it is made, so
  // an earlier copy is never replaced.
  const std::string base = FilePath().string() + ".damaged-" + UtcStamp();
  std::filesystem::path aside = base;
  for (int n = 2;; ++n) {
    if (::link(temporary.c_str(), aside.c_str()) == 0) break;
    if (errno == EEXIST) {
      aside = base + "-" + std::to_string(n);
      continue;
    }
    if ((errno == EPERM || errno == EOPNOTSUPP) && !Taken(aside) && ::rename(temporary.c_str(), aside.c_str()) == 0)
      break;  // a file system without hard links: checked, then renamed
    why = SystemError("cannot name", aside);
    ::unlink(temporary.c_str());
    return {};
  }
  ::unlink(temporary.c_str());
  SyncFolder();
  FlushStoredFiles();
  m_keptAside.insert_or_assign(it->first, Kept{it->second, aside});
  return aside;
}

bool PreferenceStore::Save() {
  if (IsInMemory()) {
    m_dirty = false;
    return true;
  }
  if (!m_dirty && !m_brokenInPlace) return true;

  std::error_code ec;
  std::filesystem::create_directories(m_folder, ec);
  if (ec) {
    Log::Error("Preferences not saved: cannot make the folder ", m_folder.string(), ": ", ec.message());
    return false;
  }
  if (m_brokenInPlace && !Taken(FilePath())) m_brokenInPlace = false;  // someone removed it meanwhile
  if (m_brokenInPlace) {
    std::string why;
    std::filesystem::path aside = MoveAside(why);
    if (aside.empty()) {
      Log::Error("Preferences not saved: the unreadable ", FilePath().string(), " could not be moved aside (", why,
                 ")");
      return false;
    }
    Log::Info("Preferences: moved the unreadable ", FilePath().string(), " to ", aside.string());
    m_brokenInPlace = false;
    if (!m_dirty) return true;
  }

  Json json = Json::object();
  for (const auto& entry : m_values)  // not a structured binding: clang before 16 cannot capture one
    std::visit([&json, &key = entry.first](const auto& v) { json[key] = v; }, entry.second);
  std::string why;
  if (!WriteFile(json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", why)) {
    Log::Error("Preferences not saved to ", FilePath().string(), ": ", why);
    return false;
  }
  m_dirty = false;
  return true;
}

bool PreferenceStore::WriteFile(const std::string& text, std::string& why) const {
  const std::filesystem::path file = FilePath();
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  // The data must be on disk before the rename makes it the file: otherwise a power cut could
  // leave a renamed but empty prefs.json.
  bool written = WriteSynced(temporary, text, why);
  if (written && ::rename(temporary.c_str(), file.c_str()) != 0) {
    why = SystemError("cannot replace " + file.string() + " with", temporary);
    written = false;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename reaches the disk with the folder's own flush; best effort, the file is whole anyway.
  SyncFolder();
  FlushStoredFiles();
  return true;
}

bool PreferenceStore::WriteSynced(const std::filesystem::path& path, const std::string& text, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = SystemError("cannot open", path);
    return false;
  }
  const char* at = text.data();
  std::size_t left = text.size();
  bool written = true;
  while (left > 0 && written) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  if (written && ::fsync(fd) != 0) written = false;
  if (!written) why = SystemError("cannot write", path);
  if (::close(fd) != 0 && written) {
    why = SystemError("cannot write", path);
    written = false;
  }
  return written;
}

void PreferenceStore::SyncFolder() const {
  if (int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace qw
