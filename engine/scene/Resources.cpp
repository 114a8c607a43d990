/*
 * Turns asset paths into files under a main root and an ordered list of fallback roots, and reads
 * them under a size limit. Lookups check the path's form before probing the disk: FileFor throws
 * on a refused path, while RootFor and ExtensionFor give a default answer. FileFor and DisplayName
 * both choose the folder through RootFor, so messages name the file that is read.
 */
#include "scene/Resources.h"

#include "core/Files.h"
#include "core/Log.h"
#include "scene/Node.h"

namespace qw {

Resources::Resources(std::filesystem::path root, const ComponentRegistry& registry)
    : m_root(std::move(root)), m_registry(registry) {}

Resources::~Resources() = default;

// Accepts relative paths whose pieces between slashes are neither empty, "." nor "..". Backslashes
// and colons are refused anywhere because on Windows they can act as separators or name a drive.
static bool IsSafeAssetPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  // The test is <= so that a trailing slash is noticed: "a/" gives "a", then an empty piece at
  // start 2, which is refused. "boats/Dinghy" ends with start 13, past its size of 12.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view piece = path.substr(start, end - start);
    if (piece.empty() || piece == "." || piece == "..") return false;
    start = end + 1;
  }
  return true;
}

const std::filesystem::path& Resources::RootFor(std::string_view assetPath, std::string_view extension) const {
  // A refused path gets the main root instead of an exception, so DisplayName can still describe
  // it in a message.
  if (m_fallbackRoots.empty() || !IsSafeAssetPath(assetPath)) return m_root;
  const std::string file = std::string(assetPath) + std::string(extension);
  if (Files::Exists(m_root / file)) return m_root;
  for (const auto& root : m_fallbackRoots)
    if (Files::Exists(root / file)) return root;
  return m_root;
}

std::filesystem::path Resources::FileFor(std::string_view assetPath, std::string_view extension) const {
  if (!IsSafeAssetPath(assetPath))
    throw AssetError(
        AssetError::Kind::BadReference,
        "asset path \"" + std::string(assetPath) + "\" must be relative, use \"/\" and stay inside the assets folder");
  return RootFor(assetPath, extension) / (std::string(assetPath) + std::string(extension));
}

std::string_view Resources::ExtensionFor(std::string_view assetPath,
                                         std::initializer_list<std::string_view> extensions) const {
  if (IsSafeAssetPath(assetPath)) {
    auto has = [&](const std::filesystem::path& root, std::string_view extension) {
      return Files::Exists(root / (std::string(assetPath) + std::string(extension)));
    };
    for (std::string_view extension : extensions)
      if (has(m_root, extension)) return extension;
    // Roots are the outer loop: given ".png" then ".jpg", a .jpg in the first fallback beats a
    // .png in the second.
    for (const auto& root : m_fallbackRoots)
      for (std::string_view extension : extensions)
        if (has(root, extension)) return extension;
  }
  return extensions.size() == 0 ? std::string_view() : *(extensions.end() - 1);
}

std::string Resources::DisplayName(std::string_view assetPath, std::string_view extension) const {
  const std::filesystem::path& root = RootFor(assetPath, extension);
  std::string folder = root.filename().string();
  // A root written with a trailing slash, such as "assets/", has an empty filename; its parent
  // path then yields "assets".
  if (folder.empty()) folder = root.parent_path().filename().string();
  return folder + "/" + std::string(assetPath) + std::string(extension);
}

std::string Resources::ReadAssetBytes(std::string_view assetPath, std::string_view extension, std::uintmax_t most,
                                      std::string_view what) const {
  const std::filesystem::path file = FileFor(assetPath, extension);
  const std::string display = DisplayName(assetPath, extension);
  // Refused by its size before a byte of it is read into memory.
  std::error_code sized;
  // On failure file_size sets the error code and returns the largest value, so the code must be
  // tested first. A missing file then goes on to the read below and is reported as Missing, not as
  // too large.
  if (const std::uintmax_t size = std::filesystem::file_size(file, sized); !sized && size > most)
    throw AssetError(AssetError::Kind::Invalid, display + ": " + std::to_string(size) + " bytes is larger than " +
                                                    std::string(what) + " may be (" + std::to_string(most) + ")");
  std::optional<std::string> bytes = Files::ReadText(file);
  if (!bytes)
    throw AssetError(AssetError::Kind::Missing,
                     "missing asset \"" + std::string(assetPath) + "\" (no file " + display + ")");
  // The explicit move is needed: returning *bytes alone would copy the whole file.
  return std::move(*bytes);
}

Node& Resources::LoadTemplate(std::string_view path) { return Load<Node>(path); }

// Catches only AssetError; other exceptions pass through. A failed load is not cached, so the next
// call tries the file again.
Node* Resources::TryLoadTemplate(std::string_view path) {
  try {
    return &Load<Node>(path);
  } catch (const AssetError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

}  // namespace qw
