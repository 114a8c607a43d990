#pragma once
// A bare world on the shipped assets with one shipped track built in it, for the things that sit
// on the flume (coins, ducks): their templates come from the asset folder, and a probe on the
// racers' layer stands in for a boat touching them.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameComponents.h"
#include "physics/Body.h"
#include "physics/Contact.h"
#include "physics/PhysicsWorld.h"
#include "physics/PrimitiveColliders.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"

namespace qw::test {

// Keeps the nodes on one layer that it touches, as a boat's collider would report them (the flume
// and its water, on other layers, are touched too).
class TouchProbe : public Component {
  QW_COMPONENT(TouchProbe)

 public:
  int layer = Layers::Default;
  std::vector<Node*> touched;
  void OnContact(const Contact& c) override {
    if (c.otherNode->Layer() == layer) touched.push_back(c.otherNode);
  }
};

struct ShippedTrackWorld : ::testing::Test {
  ComponentRegistry registry;
  std::unique_ptr<Resources> resources;
  std::unique_ptr<World> world;

  void SetUp() override {
    RegisterGameComponents(registry);
    resources = std::make_unique<Resources>(QW_ASSETS_DIR, registry);
    resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world = std::make_unique<World>(7);
    world->SetResources(resources.get());
    PhysicsWorld::Of(*world);
  }
  void TearDown() override { world.reset(); }

  // A copy of the shipped track template, built; tune runs on its layout before the build.
  Track& BuildTrack(const std::string& path, const std::function<void(TrackDetails&)>& tune = {}) {
    Node& node = world->Instantiate(resources->LoadTemplate(path));
    Track* track = node.GetComponent<Track>();
    EXPECT_NE(nullptr, track) << path;
    if (tune) tune(track->TrackData);
    EXPECT_TRUE(track->Setup(nullptr)) << path;
    return *track;
  }

  Node& Make(const std::string& path) { return world->Instantiate(resources->LoadTemplate(path)); }

  void Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) world->Step(dt);
  }

  // A moving sphere on the racers' layer at position, listening for what it touches on layer.
  TouchProbe& Probe(const Vec3& position, float radius, int layer) {
    Node& node = world->CreateNode("Probe");
    node.SetLayer(Layers::Player);
    node.SetPosition(position);
    node.AddComponent<Body>();
    node.AddComponent<SphereCollider>().Radius = radius;
    auto& probe = node.AddComponent<TouchProbe>();
    probe.layer = layer;
    return probe;
  }

  // The signed sideways offset of point from the centreline at dist, positive to the right of travel.
  static float LateralOffset(const Track& track, float dist, const Vec3& point) {
    Vec3 dir;
    Vec3 up;
    const Vec3 centre = track.GetPosWithDirAndUp(dist, dir, up);
    const Vec3 right = -Math::Cross(dir, up);
    const Vec3 d = point - centre;
    return d.x * right.x + d.y * right.y + d.z * right.z;
  }
};

}  // namespace qw::test
