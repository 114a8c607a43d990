#pragma once
// Tracks built in code on a bare world: a straight or bent centreline through given points.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "render/Material.h"
#include "scene/AssetRef.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "spline/CurveSpline.h"
#include "track/Track.h"

namespace qw::test {

struct TrackWorld : ::testing::Test {
  World world;
  Material m_structure{"Lit", "Structure"};
  Material m_water{"Water", "Water"};
  Material m_water2{"Water", "Water2"};

  // A track on a node at `origin`, through `points` given relative to it, built before it returns.
  Track& MakeTrack(std::vector<Vec3> points, const std::function<void(TrackDetails&)>& tune = {},
                   Vec3 origin = Vec3(0.0f)) {
    Node& node = world.CreateNode("Track");
    node.SetPosition(origin);
    auto& spline = node.AddComponent<CurveSpline>();
    spline.Points = std::move(points);
    spline.Refresh();
    auto& track = node.AddComponent<Track>();
    track.TrackData.StructureMaterial = AssetRef<Material>("materials/Structure", &m_structure);
    track.TrackData.WaterMaterial = AssetRef<Material>("materials/Water", &m_water);
    track.TrackData.WaterMaterial2 = AssetRef<Material>("materials/Water2", &m_water2);
    if (tune) tune(track.TrackData);
    EXPECT_TRUE(track.Setup(nullptr));
    return track;
  }

  // A straight level centreline along +z.
  Track& MakeStraight(float length, const std::function<void(TrackDetails&)>& tune = {}) {
    return MakeTrack({Vec3(0, 0, 0), Vec3(0, 0, length)}, tune);
  }
};

}  // namespace qw::test
