#pragma once
// The shipped props template and a shipped track, loaded from the game's assets into a bare world:
// a pool of prop containers below a "Props" node, and the Meadow track built as a level builds it.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "core/Log.h"
#include "flow/ObjectPool.h"
#include "level/Prop.h"
#include "level/Props.h"
#include "scene/ComponentRegistry.h"
#include "scene/Node.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"

namespace qw::test {

struct ShippedProps : ::testing::Test {
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kPoolSize = 6;

  ComponentRegistry registry;
  std::unique_ptr<Resources> resources;
  World world;
  Track* track = nullptr;
  Node* propsParent = nullptr;
  std::optional<ObjectPool> pool;

  void SetUp() override {
    RegisterGameComponents(registry);
    resources = std::make_unique<Resources>(QW_ASSETS_DIR, registry);
    resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world.SetResources(resources.get());

    Node& trackNode = world.Instantiate(resources->LoadTemplate("tracks/Brook"));
    track = trackNode.GetComponent<Track>();
    ASSERT_NE(nullptr, track);
    ASSERT_TRUE(track->Setup(nullptr));

    propsParent = &world.CreateNode("Props");
    pool.emplace("Props", resources->LoadTemplate("props/Props"), *propsParent, kPoolSize);
  }

  // One container from the pool, set up as type.
  Prop* Create(PropType type, const PropInitialiser& initialiser) {
    Node* node = pool->AllocateObject();
    if (!node) return nullptr;
    Props* props = node->GetComponent<Props>();
    EXPECT_NE(nullptr, props);
    return props ? props->Setup(type, initialiser, &*pool) : nullptr;
  }

  // Runs frames of kFrame for about seconds.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) world.Step(kFrame);
  }

  int PropsOut() const { return static_cast<int>(pool->ActiveObjects.size()); }
};

}  // namespace qw::test
