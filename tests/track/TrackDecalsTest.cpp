// The track's decal pool on the shipped settings: the chequered lines every track lays, decals
// rebuilt only after a change, wakes that widen, fade and go back, and a full pool.

#include <gtest/gtest.h>

#include <cmath>

#include "flow/GameSettings.h"
#include "flow/ObjectPool.h"
#include "level/LevelContentSupport.h"
#include "presentation/Extensions.h"
#include "render/MeshFilter.h"
#include "render/Primitives.h"
#include "support/ExpectMath.h"
#include "track/TrackDecal.h"
#include "track/TrackDecals.h"

using namespace qw;

namespace {

// A pooled container holds a "Chequer" and a "Wake" child, and the active one tells which kind of
// decal it currently is. The helpers here rely on that to find decals and to lay wakes.
struct TrackDecalPool : test::ShippedTrackWorld {
  // Hidden nodes must be found too, since the kind not in use is switched off.
  static Node* Child(Node& container, const char* name) { return Extensions::FindIncludingInactive(&container, name); }

  // The decals handed out, in hand-out order.
  static std::vector<TrackDecal*> Out(Track& track) {
    // Walks the pool's active containers and takes the child that is switched on, so a container
    // showing neither kind adds nothing.
    std::vector<TrackDecal*> out;
    for (const Ref<Node>& node : track.DecalPool()->ActiveObjects)
      for (const char* kind : {"Chequer", "Wake"})
        if (Node* child = Child(*node, kind); child && child->ActiveSelf())
          out.push_back(child->GetComponent<TrackDecal>());
    return out;
  }

  WakeTrackDecal& Wake(Track& track, float dist, float width = 0.2f) {
    TrackDecal* decal = track.CreateDecal(TrackDecalType::Wake, dist, 0.1f, width, 0.004f, 0.5f);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
    // function that returns a reference.
    EXPECT_NE(nullptr, decal);
    auto* wake = dynamic_cast<WakeTrackDecal*>(decal);
    EXPECT_NE(nullptr, wake);
    return *wake;
  }
};

}  // namespace

TEST_F(TrackDecalPool, EveryTrackLaysChequeredLinesAtItsStartAndFinish) {
  Track& track = BuildTrack("tracks/Meadow");
  const int size = GameSettings::Instance(*world).MaxTrackDecals;
  Node* parent = Extensions::FindIncludingInactive(&track.GetNode(), "TrackDecals");
  ASSERT_NE(nullptr, parent);
  // The containers are all made in advance: the parent has as many children as the pool's limit
  // although just two are in use.
  EXPECT_EQ(static_cast<std::size_t>(size), parent->ChildCount());
  const std::vector<TrackDecal*> lines = Out(track);
  ASSERT_EQ(2u, lines.size());
  const TrackDetails& d = track.TrackData;
  EXPECT_FLOAT_EQ(d.StartLineDist, lines[0]->TrackDist());
  EXPECT_FLOAT_EQ(d.EndLineDist, lines[1]->TrackDist());
  for (TrackDecal* line : lines) {
    EXPECT_EQ("Chequer", line->GetNode().Name());
    EXPECT_FLOAT_EQ(0, line->TrackLateral());
    EXPECT_FLOAT_EQ(d.WaterWidth, line->Width());
    EXPECT_EQ(10, line->SegmentCount()) << "0.925 long in pieces of a tenth";
    EXPECT_FALSE(Child(*line->GetNode().Parent(), "Wake")->ActiveSelf()) << "only the chequer shows";
    test::ExpectVec(track.GetNode().Position(), line->GetNode().Parent()->Position(), 1e-5f);
  }
  // The ribbon meshes are built during a frame and not when the decal is laid, so one frame must
  // pass before they can be checked.
  Frames(1, 1.0f / 60);
  for (TrackDecal* line : lines) {
    EXPECT_FALSE(line->IsDirty());
    const Mesh* mesh = line->GetComponent<MeshFilter>()->GetMesh();
    ASSERT_NE(nullptr, mesh);
    // Ten segments with four vertices each.
    EXPECT_EQ(40, mesh->VertexCount());
  }
  // A rebuild of the flume lays them again; tearing it down gives every container back.
  track.Render();
  // Still two and not four: the rebuild gives the old lines back before or as it lays new ones.
  EXPECT_EQ(2u, Out(track).size());
  track.Destroy();
  EXPECT_EQ(0, track.ActiveDecalCount());
}

TEST_F(TrackDecalPool, OnlyAChangedPlacementMarksADecalForRebuilding) {
  Track& track = BuildTrack("tracks/Meadow");
  // Lets the first build happen, so that the decal starts out clean.
  Frames(1, 1.0f / 60);
  TrackDecal& line = *Out(track).front();
  ASSERT_FALSE(line.IsDirty());
  line.SetTrackDist(line.TrackDist());
  line.SetTrackLateral(line.TrackLateral());
  line.SetWidth(line.Width());
  EXPECT_FALSE(line.IsDirty()) << "the same values change nothing";
  const Mesh* mesh = line.GetComponent<MeshFilter>()->GetMesh();
  // The mesh's version changes when it is rewritten, which reveals a rebuild even if the new
  // geometry happened to be identical.
  const auto version = mesh->Version();
  Frames(1, 1.0f / 60);
  EXPECT_EQ(version, mesh->Version()) << "not rebuilt";
  line.SetTrackLateral(0.3f);
  // The setter just marks the decal; the rebuild waits for the next frame, where the version moves
  // on.
  EXPECT_TRUE(line.IsDirty());
  Frames(1, 1.0f / 60);
  EXPECT_FALSE(line.IsDirty());
  EXPECT_NE(version, mesh->Version());
}

TEST_F(TrackDecalPool, AChequerDecalKeepsTheMeshItsTemplateShows) {
  // A container whose line is a fixed model rather than a ribbon.
  Node& container = Make("decals/TrackDecals");
  Node& chequer = *Child(container, "Chequer");
  // Renamed so that a lookup of "Chequer" finds the node added below and not the template's own.
  chequer.SetName("Old");
  Node& line = world->CreateNode("Chequer", &container);
  Mesh model("Model");
  Primitives::Quad(model);
  auto& filter = line.AddComponent<MeshFilter>();
  filter.SetMesh(&model);
  line.AddComponent<ChequerTrackDecal>();
  Track& track = BuildTrack("tracks/Meadow");
  // Called on the container directly, so the decal is placed without being drawn from the track's
  // pool.
  TrackDecal* decal = container.GetComponent<TrackDecals>()->Setup(nullptr, track, TrackDecalType::Chequer, 10, 0,
                                                                   1.85f, 0.001f, 1, 10);
  ASSERT_EQ(line.GetComponent<TrackDecal>(), decal);
  EXPECT_FLOAT_EQ(10, decal->TrackDist()) << "placed";
  Frames(3, 1.0f / 60);
  EXPECT_EQ(&model, filter.GetMesh()) << "never rebuilt";
  // The quad's own four vertices. A ribbon built over it would have changed that number.
  EXPECT_EQ(4, model.VertexCount());
}

TEST_F(TrackDecalPool, AWakeWidensToTenTimesItsWidthAndFadesOutOverASecondThenGoesBack) {
  Track& track = BuildTrack("tracks/Meadow");
  // The track's own lines are already out, so the counts below are relative to this one.
  const int before = track.ActiveDecalCount();
  WakeTrackDecal& wake = Wake(track, 40);
  EXPECT_EQ(before + 1, track.ActiveDecalCount());
  EXPECT_EQ(5, wake.SegmentCount());
  Frames(1, 0.5f);
  // Half way: w + 9w sin^2(pi/4) wide (the rebuild follows on the next step), alpha (1 - sin(pi/4)) / 2.
  EXPECT_NEAR(0.5f, wake.LifeTime(), 1e-6f);
  // 0.2 + 1.8 x 0.5 = 1.1, which is 5.5 times the starting width. The alpha checked below is about
  // 0.146.
  EXPECT_NEAR(0.2f * 5.5f, wake.Width(), 1e-5f);
  EXPECT_TRUE(wake.IsDirty());
  EXPECT_NEAR((1 - std::sin(3.14159265f / 4)) * 0.5f, wake.TintColor().a, 1e-5f);
  // A step longer than the life left ends it at full width, clear, and back in the pool.
  Frames(1, 0.75f);
  EXPECT_FLOAT_EQ(0, wake.LifeTime());
  EXPECT_NEAR(2.0f, wake.Width(), 1e-5f);
  EXPECT_NEAR(0, wake.TintColor().a, 1e-6f);
  EXPECT_EQ(before, track.ActiveDecalCount());
  // Going back to the pool switches the container off but does not delete it, which is why the
  // wake can still be read here.
  EXPECT_FALSE(wake.GetNode().Parent()->ActiveSelf());
}

TEST_F(TrackDecalPool, AFullPoolGivesNoDecalUnlessTheOldestWakeMayBeLaidAgain) {
  Track& track = BuildTrack("tracks/Meadow");
  const int size = GameSettings::Instance(*world).MaxTrackDecals;
  std::vector<WakeTrackDecal*> wakes;
  // Starts at 2 because the start and finish lines already hold two containers, so this fills the
  // pool exactly.
  for (int i = 2; i < size; ++i) wakes.push_back(&Wake(track, 20 + static_cast<float>(i)));
  ASSERT_EQ(size, track.ActiveDecalCount());
  EXPECT_EQ(nullptr, track.CreateDecal(TrackDecalType::Wake, 5, 0, 0.2f, 0.004f, 0.5f));
  TrackDecal* again = track.CreateDecalReusingOldest(TrackDecalType::Wake, 5, 0, 0.2f, 0.004f, 0.5f);
  EXPECT_EQ(wakes.front(), again) << "the oldest wake, laid anew";
  EXPECT_FLOAT_EQ(5, again->TrackDist());
  EXPECT_FLOAT_EQ(1, wakes.front()->LifeTime()) << "with a fresh life";
  // The count is unchanged because a wake was moved and no container was added.
  EXPECT_EQ(size, track.ActiveDecalCount());
  const std::vector<TrackDecal*> out = Out(track);
  // The lines were laid before any wake, so picking simply the oldest decal would take the start
  // line. The choice has to be made among wakes.
  EXPECT_EQ(2, std::count_if(out.begin(), out.end(), [](TrackDecal* d) { return d->GetNode().Name() == "Chequer"; }))
      << "the lines are never taken for a wake";
}
