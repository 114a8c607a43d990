#pragma once
// The asset store: loads assets by path relative to the assets folder ("GameSettings",
// "boats/Dinghy"), once each, and keeps them for the life of the store. Templates are node trees
// read from "<path>.json"; other asset kinds plug in by specialising AssetLoader.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace qw {

class ComponentRegistry;
class Node;
class Resources;

// A load that failed. Missing: no file for the path. BadReference: the path itself cannot be used
// (it leaves the assets folder, or an asset refers back to itself); whoever holds the path adds
// where it was written. Invalid: the file is bad; the message names the file, node, component and field.
class AssetError : public std::runtime_error {
 public:
  enum class Kind { Missing, BadReference, Invalid };
  AssetError(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
  Kind GetKind() const { return m_kind; }

 private:
  Kind m_kind;
};

// Specialise for each asset kind: static std::unique_ptr<T> Load(Resources&, std::string_view path).
template <class T>
struct AssetLoader;

template <>
struct AssetLoader<Node> {
  static std::unique_ptr<Node> Load(Resources& resources, std::string_view path);
};

class Resources {
 public:
  Resources(std::filesystem::path root, const ComponentRegistry& registry);
  ~Resources();

  const std::filesystem::path& Root() const { return m_root; }
  const ComponentRegistry& Registry() const { return m_registry; }

  // A folder searched after the root, in the order added: assets made at build time (the generated
  // sounds) live outside the source tree, and a file in the root always wins over them.
  void AddFallbackRoot(std::filesystem::path root) { m_fallbackRoots.push_back(std::move(root)); }
  // False when nothing will ever be drawn (a headless run): images and font atlases are still read,
  // checked and sized, and drop their pixels once made (Texture::ReleasePixels).
  void SetKeepsPixels(bool keeps) { m_keepsPixels = keeps; }
  bool KeepsPixels() const { return m_keepsPixels; }

  // The file behind an asset path: the root's when it exists, else the first fallback root's that
  // has it, else the root's (so a missing file is reported where it is expected). Paths are
  // relative, use "/", and may not leave the assets folder.
  std::filesystem::path FileFor(std::string_view assetPath, std::string_view extension) const;
  // The file as messages show it, under the folder FileFor picks ("assets/boats/Dinghy.json",
  // "generated/audio/Flip.wav").
  std::string DisplayName(std::string_view assetPath, std::string_view extension) const;
  // Which of the extensions an asset's file has, for an asset that may come in several formats: the
  // first root (in FileFor's order) that holds any of them decides, and in it the earliest listed
  // extension wins. When no root holds any, the last one (the kind to report as missing).
  std::string_view ExtensionFor(std::string_view assetPath, std::initializer_list<std::string_view> extensions) const;
  // The whole file of an asset, read only when it is at most `most` bytes; throws AssetError:
  // Missing when there is no such file, Invalid naming the file when it is larger ("N bytes is
  // larger than <what> may be (most)").
  std::string ReadAssetBytes(std::string_view assetPath, std::string_view extension, std::uintmax_t most,
                             std::string_view what) const;

  // Loads once, then returns the same asset; throws AssetError.
  template <class T>
  T& Load(std::string_view path);
  Node& LoadTemplate(std::string_view path);
  // Like LoadTemplate, but logs the error and answers nullptr.
  Node* TryLoadTemplate(std::string_view path);

 private:
  // The root that serves the file: the first that has it, else the main one.
  const std::filesystem::path& RootFor(std::string_view assetPath, std::string_view extension) const;

  std::filesystem::path m_root;
  std::vector<std::filesystem::path> m_fallbackRoots;
  bool m_keepsPixels = true;
  const ComponentRegistry& m_registry;
  std::map<std::string, std::shared_ptr<void>, std::less<>> m_cache;
  std::set<std::string, std::less<>> m_loading;
};

template <class T>
T& Resources::Load(std::string_view path) {
  std::string key = std::string(typeid(T).name()) + '\n' + std::string(path);
  if (auto it = m_cache.find(key); it != m_cache.end()) return *static_cast<T*>(it->second.get());
  if (m_loading.contains(key))
    throw AssetError(AssetError::Kind::BadReference, "asset \"" + std::string(path) + "\" refers back to itself");
  m_loading.insert(key);
  std::unique_ptr<T> asset;
  try {
    asset = AssetLoader<T>::Load(*this, path);
  } catch (...) {
    m_loading.erase(key);
    throw;
  }
  m_loading.erase(key);
  T& loaded = *asset;
  m_cache.emplace(std::move(key), std::shared_ptr<void>(std::move(asset)));
  return loaded;
}

}  // namespace qw
