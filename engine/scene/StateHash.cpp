/*
 * Folds a world's frame count, game time and node tree into one running FNV-1a hash, visiting each
 * parent before its children. The order of the calls is part of the result, so adding or
 * reordering one changes the fingerprint.
 */
#include "scene/StateHash.h"

#include <cstdio>
#include <cstring>

#include "scene/World.h"

namespace qw {

namespace {

class Fnv {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) m_hash = (m_hash ^ p[i]) * 0x100000001b3ull;
  }
  template <class T>
  void Value(const T& value) {
    // Hashes the object's raw bytes, so T must have no padding or pointers, whose content can
    // differ between equal states.
    Bytes(&value, sizeof(T));
  }
  std::uint64_t Hash() const { return m_hash; }

 private:
  std::uint64_t m_hash = 0xcbf29ce484222325ull;
};

void HashNode(const Node& node, Fnv& fnv) {
  const std::uint64_t length = node.Name().size();
  fnv.Value(length);  // so "ab"+"c" and "a"+"bc" differ
  fnv.Bytes(node.Name().data(), node.Name().size());
  // A node switched on below an inactive parent gives 1; one active throughout gives 3.
  const unsigned char flags =
      static_cast<unsigned char>((node.ActiveSelf() ? 1 : 0) | (node.ActiveInHierarchy() ? 2 : 0));
  fnv.Value(flags);
  const Mat4& m = node.LocalToWorld();
  float values[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) values[c * 4 + r] = m[c][r];
  fnv.Bytes(values, sizeof(values));
  const std::uint64_t children = node.ChildCount();
  // The count separates tree shapes: without it, a node's child and its next sibling could feed in
  // the same bytes.
  fnv.Value(children);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) HashNode(*node.Child(i), fnv);
}

}  // namespace

std::uint64_t HashWorldState(const World& world) {
  Fnv fnv;
  fnv.Value(world.GetTime().FrameCount());
  fnv.Value(world.GetTime().GameTime());
  HashNode(const_cast<World&>(world).Root(), fnv);
  return fnv.Hash();
}

std::string FormatStateHash(std::uint64_t hash) {
  // Sixteen digits and the closing zero; the format pads small hashes with leading zeros.
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace qw
