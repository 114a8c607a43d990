#pragma once
// A designer field that names another asset by path ("boats/Dinghy"). Read from JSON as the path
// (or null for none); resolved through the asset store when the owning template loads, so a
// missing asset is a load error naming the field.

#include <string>

#include "scene/Fields.h"
#include "scene/Node.h"
#include "scene/Resources.h"

namespace qw {

template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::string path, T* asset) : m_path(std::move(path)), m_asset(asset) {}

  T* Get() const { return m_asset; }
  T* operator->() const { return m_asset; }
  T& operator*() const { return *m_asset; }
  explicit operator bool() const { return m_asset != nullptr; }
  const std::string& Path() const { return m_path; }

  friend bool operator==(const AssetRef& a, const AssetRef& b) {
    return a.m_path == b.m_path && a.m_asset == b.m_asset;
  }

 private:
  std::string m_path;
  T* m_asset = nullptr;
};

// An object template: the node tree that copies are instantiated from.
using TemplateRef = AssetRef<Node>;

template <class T>
struct FieldTraits<AssetRef<T>> {
  static constexpr std::string_view Name = "asset";
  static void Read(AssetRef<T>& field, const Json& value, FieldReadContext& context) {
    if (value.is_null()) {
      field = {};
      return;
    }
    if (!value.is_string()) throw FieldError("expected an asset path or null");
    std::string path = value.get<std::string>();
    if (!context.resources) {
      field = AssetRef<T>(std::move(path), nullptr);
      return;
    }
    try {
      T& asset = context.resources->template Load<T>(path);
      field = AssetRef<T>(std::move(path), &asset);
    } catch (const AssetError& e) {
      if (e.GetKind() == AssetError::Kind::Invalid) throw;  // a broken asset names its own file
      throw FieldError(e.what());
    }
  }
  static Json Write(const AssetRef<T>& field) { return field.Path().empty() ? Json(nullptr) : Json(field.Path()); }
};

}  // namespace qw
