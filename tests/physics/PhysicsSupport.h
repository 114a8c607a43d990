#pragma once
// Small scene builders and a contact listener shared by the physics tests.

#include <functional>
#include <string>
#include <vector>

#include "physics/Body.h"
#include "physics/Contact.h"
#include "physics/PhysicsWorld.h"
#include "physics/PrimitiveColliders.h"
#include "scene/Layers.h"
#include "scene/World.h"

namespace qw::test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Writes each contact it hears as "collider>other" (node names); may act on it too.
class ContactLog : public Component {
  QW_COMPONENT(ContactLog)

 public:
  std::vector<std::string> heard;
  std::function<void(const Contact&)> onContact;

  void OnContact(const Contact& c) override {
    EXPECT_EQ(&c.other->GetNode(), c.otherNode);
    heard.push_back(c.collider->GetNode().Name() + ">" + c.otherNode->Name());
    if (onContact) onContact(c);
  }
};

inline BoxCollider& AddBox(World& world, const std::string& name, const Vec3& position, const Vec3& size,
                           int layer = Layers::Default, Node* parent = nullptr) {
  Node& node = world.CreateNode(name, parent);
  node.SetLayer(layer);
  node.SetLocalPosition(position);
  BoxCollider& box = node.AddComponent<BoxCollider>();
  box.Size = size;
  box.MarkChanged();
  return box;
}

using Strings = std::vector<std::string>;

}  // namespace qw::test
