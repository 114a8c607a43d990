#include "prefs/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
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

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned c = *p;
    int more = 0;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (c < 0x80) {
      ++p;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      const unsigned b = p[i];
      if (b < (i == 1 ? low : 0x80u) || b > (i == 1 ? high : 0xBFu)) return false;
    }
    p += more + 1;
  }
  return true;
}

// Appends text as a JSON string, escaped as the JSON library writes it (control characters as
// \u00xx, everything else as it is). The text is well-formed UTF-8.
void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
          out.append(escape, sizeof escape);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path folder) : m_folder(std::move(folder)) {
  if (IsInMemory()) return;
  m_file = FilePath().string();
  m_temporary = m_file + ".tmp";
  Load();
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
    if (auto* text = std::get_if<std::string>(&it->second)) {
      if (*text == value) return;
      text->assign(value);  // in the text's own storage: a value no longer than before allocates nothing
    } else {
      it->second = std::string(value);
    }
  } else {
    std::string text;
    if (auto room = m_textRoom.find(key); room != m_textRoom.end()) text.reserve(room->second);
    text.assign(value);
    m_values.emplace(std::string(key), std::move(text));
  }
  m_dirty = true;
}

void PreferenceStore::ReserveText(std::string_view key, std::size_t bytes) {
  m_textRoom.insert_or_assign(std::string(key), bytes);
  if (auto it = m_values.find(key); it != m_values.end())
    if (auto* text = std::get_if<std::string>(&it->second)) text->reserve(bytes);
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
  if (!WriteSynced(temporary.c_str(), json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", why)) {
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

  // The text goes into storage kept from the last save, so saving a record that changed without
  // growing allocates nothing.
  if (!WriteText(m_text)) {
    // Bytes that are not UTF-8 are written as U+FFFD the way the JSON library does it.
    Json json = Json::object();
    for (const auto& entry : m_values)  // not a structured binding: clang before 16 cannot capture one
      std::visit([&json, &key = entry.first](const auto& v) { json[key] = v; }, entry.second);
    m_text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  }
  // Room for the next save to be longer (a number's next digit, another key) without allocating.
  constexpr std::size_t kGrowth = 256;
  if (m_text.capacity() < m_text.size() + kGrowth / 2) m_text.reserve(2 * m_text.size() + kGrowth);
  std::string why;
  if (!WriteFile(m_text, why)) {
    Log::Error("Preferences not saved to ", FilePath().string(), ": ", why);
    return false;
  }
  m_dirty = false;
  return true;
}

bool PreferenceStore::WriteText(std::string& text) const {
  text.clear();
  for (const auto& [key, value] : m_values) {
    if (!IsUtf8(key)) return false;
    if (const auto* value_text = std::get_if<std::string>(&value); value_text && !IsUtf8(*value_text)) return false;
  }
  if (m_values.empty()) {
    text = "{}\n";
    return true;
  }
  text += "{\n";
  bool first = true;
  for (const auto& [key, value] : m_values) {
    text += first ? "  " : ",\n  ";
    first = false;
    AppendQuoted(text, key);
    text += ": ";
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
      char digits[16];
      const char* end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
      text.append(digits, static_cast<std::size_t>(end - digits));
    } else {
      AppendQuoted(text, std::get<std::string>(value));
    }
  }
  text += "\n}\n";
  return true;
}

bool PreferenceStore::WriteFile(const std::string& text, std::string& why) const {
  // The data must be on disk before the rename makes it the file: otherwise a power cut could
  // leave a renamed but empty prefs.json.
  bool written = WriteSynced(m_temporary.c_str(), text, why);
  if (written && ::rename(m_temporary.c_str(), m_file.c_str()) != 0) {
    why = SystemError("cannot replace " + m_file + " with", m_temporary);
    written = false;
  }
  if (!written) {
    ::unlink(m_temporary.c_str());
    return false;
  }
  // The rename reaches the disk with the folder's own flush; best effort, the file is whole anyway.
  SyncFolder();
  FlushStoredFiles();
  return true;
}

bool PreferenceStore::WriteSynced(const char* path, const std::string& text, std::string& why) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
