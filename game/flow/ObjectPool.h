#pragma once
// A fixed set of inactive copies of one template below one parent node, handed out and taken back
// so that racers, effects, props, ducks, coins and decals are never created or destroyed during play.

#include <string>
#include <vector>

#include "scene/Node.h"
#include "scene/Object.h"

namespace qw {

// Pool of copies of one template. All copies are made at construction and the pool never grows:
// when every copy is out, AllocateObject gives nullptr and the caller goes without. The pool owns
// its copies; a caller may re-parent, move and activate one, and gives it back once per hand-out.
class ObjectPool {
 public:
  // Deactivates objectTemplate (so every copy starts inactive) and makes count copies below
  // parent, named after the template plus their index (Duck0, Duck1, ...), each keeping the
  // template's local placement. A negative count makes none; so does a parent that is not live.
  ObjectPool(std::string name, Node& objectTemplate, Node& parent, int count);
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ObjectPool(ObjectPool&&) = default;
  ObjectPool& operator=(ObjectPool&&) = default;

  // The free copy returned most recently (or, if none was, the lowest-numbered one), still inactive:
  // the caller activates it, usually from its own Setup. nullptr when every copy is out.
  Node* AllocateObject();
  // Takes a handed-out copy back below the pool's parent (keeping where it is in the world) and
  // deactivates it. A node the pool did not hand out, or one already given back, is logged as an
  // error and left alone.
  void FreeObject(Node& go);
  // Gives back every handed-out copy in hand-out order, so the last one handed out is the next one
  // handed out again.
  void Reset();
  // Resets, then destroys every copy and the parent node (at the end of the frame).
  void Destroy();
  // Resets, then puts every node of every copy back where the template has it (placement and
  // active flag, as far down as a copy still has the template's children) and lines the free
  // copies up as a new pool has them, so the next hand-outs are copy 0, 1, 2 ... again. False
  // (nothing changed past the reset) when a copy was deleted behind the pool's back.
  bool Restock();

  const std::string& Name() const { return m_name; }
  // The template the copies were made from and the parent they hang below (nullptr once deleted).
  const Node* Template() const { return m_template.Get(); }
  Node* Parent() const { return m_parent.Get(); }
  // Copies made (handed out or free).
  std::size_t Size() const { return m_copies.size(); }

  // Copies handed out and not yet given back, in the order they were handed out.
  std::vector<Ref<Node>> ActiveObjects;

 private:
  std::string m_name;
  Ref<Node> m_template;
  Ref<Node> m_parent;
  // Free copies, kept as a stack: the back is the next one handed out, so handing out and taking
  // back never shift the list.
  std::vector<Ref<Node>> m_poolObjects;
  std::vector<Ref<Node>> m_copies;  // every copy, in the order made
};

}  // namespace qw
