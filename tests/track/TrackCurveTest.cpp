// The curve strips as the flume builder makes them from the shipped curve templates: counting and
// forgiving pieces, how a piece looks dim and lit, who may light one, the trigger through real
// contacts, and the curve objects of a build and a rebuild.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "core/Log.h"
#include "flow/GameSettings.h"
#include "particles/ParticleEmitter.h"
#include "physics/Body.h"
#include "physics/Contact.h"
#include "physics/MeshCollider.h"
#include "physics/PrimitiveColliders.h"
#include "players/AIPlayer.h"
#include "players/HumanPlayer.h"
#include "presentation/Extensions.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/Resources.h"
#include "support/AllocationCounter.h"
#include "support/ExpectMath.h"
#include "track/TrackBuilder.h"
#include "track/TrackCurve.h"
#include "track/TrackCurveSegment.h"
#include "track/TrackSupport.h"

using namespace qw;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Every test gets a fresh world but shares one registry and one Resources, which the constructor
// hands to that world. The tests build a track with MakeCurves, reach its pieces through CurveOf,
// and then either call Touch for a direct hit or step the world for real contacts.
struct Curves : test::TrackWorld {
  // The shipped assets, read once for the suite: the settings name the curve templates.
  static void SetUpTestSuite() {
    // Resources is constructed with a reference to this registry, so the registry is made and
    // filled first.
    registry = new ComponentRegistry();
    RegisterGameComponents(*registry);
    resources = new Resources(QW_ASSETS_DIR, *registry);
    resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
  }
  static void TearDownTestSuite() {
    // Deleted before the registry, because it was constructed with a reference to it.
    delete resources;
    delete registry;
  }
  static inline ComponentRegistry* registry = nullptr;
  static inline Resources* resources = nullptr;

  Curves() { world.SetResources(resources); }

  // A straight flume 4 units a segment with the given curves, drawn with the shipped curve material.
  Track& MakeCurves(int segments, std::vector<TrackDetails::Curve> curves) {
    // Each curve is written with its start segment second and its length third. {1, 2, 4} puts
    // four pieces on segments 2 to 5, so the caller must ask for at least six segments.
    return MakeStraight(4.0f * static_cast<float>(segments), [&](TrackDetails& d) {
      d.SegmentsCount = segments;
      d.Curves = curves;
      d.CurveMaterial =
          AssetRef<Material>("materials/track/Curve", &resources->Load<Material>("materials/track/Curve"));
    });
  }
  static Node& Container(Track& track) { return *Extensions::FindIncludingInactive(&track.GetNode(), "Curves"); }
  // k counts from zero, while the node it finds is named from one: CurveOf(track, 0) returns the
  // component on "Curve 1". Neither lookup is checked for null, so the track must already have
  // been built with that many curves.
  static TrackCurve& CurveOf(Track& track, int k) {
    return *Container(track).Child(static_cast<std::size_t>(k))->GetComponent<TrackCurve>();
  }
  // Which pieces are lit, "1" or "0" each, in order.
  static std::string Lit(const TrackCurve& curve) {
    // With five pieces and just the last one lit this gives "00001", so one string comparison
    // checks both the number of lit pieces and their places.
    std::string lit;
    for (int i = 0; i < curve.SegmentCount(); ++i) lit += curve.Segment(i)->Traversed ? '1' : '0';
    return lit;
  }

  // A racer-like node: a box collider on `layer` with `racer` on it (or on a parent when nested).
  template <class Racer>
  Node& MakeRacer(std::string name, int layer, bool nested = false) {
    Node& root = world.CreateNode(name);
    root.SetLayer(layer);
    root.AddComponent<Racer>().SetEnabled(false);  // never driven here: only found
    // When nested, the racer stays on the root and the collider goes on a child, so the racer can
    // be found only by climbing from the node that was hit.
    Node& collider = nested ? world.CreateNode("Hull", &root) : root;
    // A contact names the collider's own node, so that node needs the layer too and not just the
    // root.
    collider.SetLayer(layer);
    collider.AddComponent<BoxCollider>().Size = Vec3(0.6f, 0.5f, 1.2f);
    return root;
  }
  // What a piece hears when node's collider first touches its slab.
  static void Touch(TrackCurveSegment& piece, Node& node) {
    // The contact is handed straight to the piece without a physics step, so its effects can be
    // checked as soon as Touch returns. The search covers children because a nested racer has no
    // collider on its root.
    Collider* other = node.GetComponentInChildren<Collider>(true);
    piece.OnContact(Contact{piece.GetComponent<MeshCollider>(), other, other ? &other->GetNode() : &node,
                            piece.GetComponent<MeshRenderer>()->WorldBounds().center});
  }
};

TEST_F(Curves, PiecesLateInTheCurveAreForgivenOnlyWithinTheEntryAllowance) {
  struct Case {
    const char* what;
    int pieces;
    int forgiven;  // EntrySegmentErrorCount
    std::vector<int> touched;
    int traversed;
    const char* lit;
  };
  // The expected values follow one rule: touching piece i, counted from zero, also lights the
  // unlit pieces before it as long as i is no greater than the allowance. With 3 forgiven, a touch
  // on piece 3 lights 0 to 3, but a first touch on piece 4 lights itself alone. The index decides
  // and not the size of the gap: in the last row just piece 4 is missed, yet it stays dark because
  // the next touch is on piece 5. A second touch adds nothing to the count.
  const Case cases[] = {
      {"entered at piece 2", 5, 3, {2, 3, 4}, 5, "11111"},
      {"entered at the last piece it forgives", 5, 3, {3, 4}, 5, "11111"},
      {"entered at piece 4", 5, 3, {4}, 1, "00001"},
      {"nothing forgiven", 5, 0, {1, 2, 3, 4}, 4, "01111"},
      {"one piece", 1, 3, {0}, 1, "1"},
      {"a piece entered twice", 5, 3, {2, 2, 3, 3, 4}, 5, "11111"},
      {"a gap early on is forgiven too", 5, 3, {0, 2, 3, 4}, 5, "11111"},
      {"a gap past the allowance stays", 6, 3, {0, 1, 2, 3, 5}, 5, "111101"},
  };
  Node& user = MakeRacer<HumanPlayer>("User", Layers::Player);
  for (const Case& c : cases) {
    // The curve starts at segment 2, so four extra segments leave two plain ones before it and two
    // after. Five pieces take segments 2 to 6 of nine.
    Track& track = MakeCurves(c.pieces + 4, {{1, 2, c.pieces}});
    TrackCurve& curve = CurveOf(track, 0);
    ASSERT_EQ(c.pieces, curve.SegmentCount()) << c.what;
    EXPECT_EQ(3, curve.EntrySegmentErrorCount) << "the shipped template's allowance";
    // This changes the built curve and must not reach the template: the next case builds another
    // curve and again expects 3 before overriding it.
    curve.EntrySegmentErrorCount = c.forgiven;
    for (int i : c.touched) Touch(*curve.Segment(i), user);
    EXPECT_EQ(c.traversed, curve.TraversedCount) << c.what;
    EXPECT_EQ(c.lit, Lit(curve)) << c.what;
    EXPECT_EQ(nullptr, curve.GetLevel()) << "a track without a level reports to nobody";
  }
}

TEST_F(Curves, AnUnlitPieceShowsAQuarterOfEveryChannelAndALitOneItsFullColours) {
  Track& track = MakeCurves(10, {{1, 2, 4}});
  TrackCurveSegment& piece = *CurveOf(track, 0).Segment(1);
  // The curve starts at segment 2, so its piece 1 lies on segment 3.
  const TrackSegment& segment = track.TrackSegments()[3];
  Mesh& strip = *piece.GetComponent<MeshFilter>()->GetMesh();
  ASSERT_EQ(segment.CurveMesh, &strip);
  // Copied so that the values as built are still at hand after the calls below repaint the strip.
  const std::vector<RGBA> built(piece.BuiltColors().begin(), piece.BuiltColors().end());
  ASSERT_EQ(8u, built.size());
  for (const RGBA& c : built) EXPECT_EQ(1.0f, c.a) << "built opaque";
  // Alpha is scaled along with the colours: a built channel of 0.8 shows as 0.2, and the opaque
  // alpha of 1 shows as 0.25.
  for (std::size_t i = 0; i < built.size(); ++i) {
    const RGBA shown = strip.Colors()[i];
    EXPECT_FLOAT_EQ(built[i].r * 0.25f, shown.r);
    EXPECT_FLOAT_EQ(built[i].g * 0.25f, shown.g);
    EXPECT_FLOAT_EQ(built[i].b * 0.25f, shown.b);
    EXPECT_FLOAT_EQ(0.25f, shown.a) << "dim and see-through";
  }
  // The strip's material mixes by that alpha.
  const Material* material = piece.GetComponent<MeshRenderer>()->SharedMaterial(0);
  ASSERT_NE(nullptr, material);
  // Comparing addresses proves that the piece draws with the very material named in the track data
  // and not a copy of it.
  EXPECT_EQ(track.TrackData.CurveMaterial.Get(), material);
  EXPECT_EQ(ShaderKind::VertexColorTransparent, material->Kind());
  EXPECT_EQ(BlendMode::Alpha, material->Blend);

  // Passing false does not unlight the piece. The call lights it, as the full colours on the next
  // line show.
  piece.SetTraversed(false);
  for (std::size_t i = 0; i < built.size(); ++i) EXPECT_EQ(built[i], strip.Colors()[i]);
  // SetColors changes the look in both directions. Going dim and back must land exactly on the
  // built colours, which would fail if each call scaled whatever the strip was showing.
  piece.SetColors(false);
  EXPECT_FLOAT_EQ(0.25f, strip.Colors()[0].a);
  piece.SetColors(true);
  EXPECT_EQ(built[0], strip.Colors()[0]);
}

TEST_F(Curves, StarsWaitSwitchedOffInTheHueOfThePieceAndBurstFromItsMiddleWhenLit) {
  Track& track = MakeCurves(10, {{1, 2, 4}});
  TrackCurveSegment& piece = *CurveOf(track, 0).Segment(2);
  Node* stars = piece.StarEffect();
  ASSERT_NE(nullptr, stars);
  EXPECT_FALSE(stars->ActiveSelf());
  auto* emitter = stars->GetComponent<ParticleEmitter>();
  ASSERT_NE(nullptr, emitter);
  // The hue comes from the colours as built. Taken from the strip while it is dim, it would be a
  // quarter as bright and its alpha would be 0.25 instead of 1.
  EXPECT_EQ(piece.BuiltColors()[0], emitter->GetStartColor());
  EXPECT_EQ(1.0f, emitter->GetStartColor().a);
  EXPECT_FALSE(emitter->Looping) << "a burst, not a fountain";

  piece.SetTraversed(false);
  EXPECT_TRUE(stars->ActiveInHierarchy());
  // The stars are compared with the middle of the drawn bounds because the piece's node is no
  // guide to where its strip lies: it sits at the track's own position.
  test::ExpectVec(piece.GetComponent<MeshRenderer>()->WorldBounds().center, stars->Position(), 1e-5f);
  // Lighting the piece just switches the stars on; the particles are counted after the emitter has
  // had a frame to run.
  world.Step(kFrame);
  EXPECT_GT(emitter->ParticleCount(), 0);
}

TEST_F(Curves, OnlyTheUsersBoatLightsAPiece) {
  struct Case {
    const char* what;
    Node& toucher;
    bool lights;
  };
  // A touch counts when the collider is on the player layer and a HumanPlayer sits on its node or
  // above it. The computer racer and the crate fail on the racer, the stray on the layer, and the
  // coin on both.
  const Case cases[] = {
      {"the user's boat", MakeRacer<HumanPlayer>("User", Layers::Player), true},
      {"the user's boat by a collider below its racer", MakeRacer<HumanPlayer>("Nested", Layers::Player, true), true},
      {"a computer racer", MakeRacer<AIPlayer>("Computer", Layers::Player), false},
      {"the user's racer on another layer", MakeRacer<HumanPlayer>("Stray", Layers::Default), false},
      {"a coin", MakeRacer<Body>("Coin", Layers::Pickup), false},
      {"something on the player layer that is no racer", MakeRacer<Body>("Crate", Layers::Player), false},
  };
  for (const Case& c : cases) {
    Track& track = MakeCurves(8, {{1, 2, 4}});
    TrackCurve& curve = CurveOf(track, 0);
    // Piece 0 has none before it to forgive, so a valid touch lights exactly one piece and the
    // entry allowance can't blur the result.
    Touch(*curve.Segment(0), c.toucher);
    EXPECT_EQ(c.lights ? "1000" : "0000", Lit(curve)) << c.what;
    EXPECT_EQ(c.lights ? 1 : 0, curve.TraversedCount) << c.what;
  }
}

// Real contacts: a static trigger hears the moving boats. The slab must be convex: a closed triangle
// mesh reports only where something crosses its faces, so a boat that comes to be inside it between
// two frames would go unheard.
TEST_F(Curves, ABoatRidingThroughTheSlabLightsThePieceThroughTheContactPass) {
  struct Case {
    const char* what;
    bool convex;
    bool jumpInside;  // placed inside the slab in one go instead of riding into it
    bool lights;
  };
  for (const Case& c : {Case{"riding along the lane", true, false, true}, Case{"arriving inside it", true, true, true},
                        Case{"arriving inside a slab that is a plain triangle mesh", false, true, false}}) {
    Track& track = MakeCurves(8, {{1, 2, 4}});
    TrackCurveSegment& piece = *CurveOf(track, 0).Segment(2);  // the widest: x 0.925 to 1.35, z 16 to 20
    piece.GetComponent<MeshCollider>()->Convex = c.convex;
    // Convex is written on a collider that is already built, so the change is announced before the
    // next step uses it.
    piece.GetComponent<MeshCollider>()->MarkChanged();
    Node& boat = MakeRacer<HumanPlayer>("User", Layers::Player);
    boat.AddComponent<Body>();
    // Small enough to sit wholly inside the slab, so only the convex setting decides.
    boat.GetComponent<BoxCollider>()->Size = Vec3(0.2f, 0.2f, 0.4f);
    boat.GetComponent<BoxCollider>()->MarkChanged();
    // Both starting places are clear of the slab: z -20 is far behind it, and z 4 is 12 units
    // short of its near face at 16.
    boat.SetPosition(Vec3(1.15f, 0.15f, c.jumpInside ? -20.0f : 4.0f));
    world.Step(kFrame);
    // A piece already lit by the starting placement would make the checks below pass for the wrong
    // reason.
    ASSERT_FALSE(piece.Traversed) << c.what;
    if (c.jumpInside) {
      // The middle of the slab. The boat then spans x 1.05 to 1.25 and z 17.8 to 18.2, so none of
      // the slab's side or end faces cut through it.
      boat.SetPosition(Vec3(1.15f, 0.15f, 18.0f));
      world.Step(kFrame);
    } else {
      // Each frame moves the boat 8/60, about 0.133 units. Its front starts at z 4.2 and reaches
      // the slab at 16 in the 89th frame, so 120 frames leave room to spare and also end the loop
      // if the piece never lights.
      for (int frame = 0; frame < 120 && !piece.Traversed; ++frame) {
        boat.SetPosition(boat.Position() + Vec3(0, 0, 8.0f * kFrame));  // top speed
        world.Step(kFrame);
      }
    }
    EXPECT_EQ(c.lights, piece.Traversed) << c.what;
    boat.SetActive(false);  // out of the next case's contact pass at once, not at the frame's end
    boat.Destroy();
  }
}

TEST_F(Curves, EachCurveOfTheLayoutGetsANumberedObjectWithAPiecePerSegment) {
  // The two curves cover segments 2 to 4 and 8 to 12. Different lengths and a gap between them
  // would expose a mix-up of one curve's start or count with the other's.
  Track& track = MakeCurves(16, {{1, 2, 3}, {1, 8, 5}});
  Node& container = Container(track);
  ASSERT_EQ(2u, container.ChildCount());
  for (int k = 0; k < 2; ++k) {
    const TrackDetails::Curve& layout = track.TrackData.Curves[static_cast<std::size_t>(k)];
    TrackCurve& curve = CurveOf(track, k);
    EXPECT_EQ("Curve " + std::to_string(k + 1), curve.GetNode().Name());
    ASSERT_EQ(layout.Length, curve.SegmentCount());
    for (int i = 0; i < layout.Length; ++i) {
      TrackCurveSegment& piece = *curve.Segment(i);
      const TrackSegment& segment = track.TrackSegments()[static_cast<std::size_t>(layout.Start + i)];
      // Names count from one but Index() from zero: the second curve's last piece is named "5",
      // has index 4 and lies on segment 8 + 4 = 12.
      EXPECT_EQ(std::to_string(i + 1), piece.GetNode().Name());
      EXPECT_EQ(i, piece.Index());
      EXPECT_EQ(&curve, piece.Curve());
      // The piece shows and collides with the segment's own meshes and not copies, so whoever
      // gives those meshes back must also take them off the piece.
      EXPECT_EQ(segment.CurveMesh, piece.GetComponent<MeshFilter>()->GetMesh());
      EXPECT_EQ(segment.CurveCollisionMesh, piece.GetComponent<MeshCollider>()->SharedMesh());
      EXPECT_TRUE(piece.GetComponent<MeshCollider>()->IsTrigger);
      // Pieces sit where their strips were built: the track's own space.
      test::ExpectVec(track.GetNode().Position(), piece.GetNode().Position());
    }
  }
}

TEST_F(Curves, ARebuildReplacesTheCurveObjectsWithoutLeakingPoolMeshes) {
  Track& track = MakeCurves(12, {{1, 2, 4}, {1, 7, 3}});
  MeshPool& pool = TrackBuilder::GetMeshPool();
  // The pool is reached through a static call and may hold meshes lent elsewhere, so the checks
  // below compare against this count and not a fixed number.
  const int lent = pool.AllocatedCount();
  TrackCurveSegment& old = *CurveOf(track, 0).Segment(1);
  // Lit before the rebuild, so that "0000" afterwards proves the state was not carried over.
  Touch(old, MakeRacer<HumanPlayer>("User", Layers::Player));
  // A Ref turns false once its object is deleted, which lets the test watch the old objects go
  // without touching freed memory.
  const Ref<TrackCurveSegment> oldPiece = old;
  const Ref<TrackCurve> oldCurve = CurveOf(track, 0);

  track.Render();
  EXPECT_EQ(lent, pool.AllocatedCount()) << "the new pieces show the meshes the old ones gave back";
  // Until the frame's end deletes it, the old piece neither draws nor hears anything.
  ASSERT_TRUE(oldPiece);
  // The meshes have gone back to the pool and the new pieces may be using them, so an old piece
  // that kept its pointers would draw and collide with another's geometry.
  EXPECT_EQ(nullptr, oldPiece->GetComponent<MeshFilter>()->GetMesh());
  EXPECT_EQ(nullptr, oldPiece->GetComponent<MeshCollider>()->SharedMesh());
  world.Step(kFrame);
  EXPECT_FALSE(oldPiece);
  EXPECT_FALSE(oldCurve);

  Node& container = Container(track);
  ASSERT_EQ(2u, container.ChildCount());
  EXPECT_EQ("Curve 1", container.Child(0)->Name());
  EXPECT_EQ("Curve 2", container.Child(1)->Name());
  EXPECT_EQ("0000", Lit(CurveOf(track, 0))) << "a new build starts unlit";
  EXPECT_EQ(0, CurveOf(track, 0).TraversedCount);
  EXPECT_EQ("3", CurveOf(track, 1).Segment(2)->GetNode().Name());

  track.Destroy();
  // Four and three pieces make seven, each with a strip and a slab, so the count falls by 14. No
  // step runs in between: the meshes must go back during Destroy itself.
  EXPECT_EQ(lent - 2 * 7, pool.AllocatedCount()) << "each piece's strip and slab go back once";
}

TEST_F(Curves, WithoutUsableTemplatesTheFlumeBuildsWithoutCurvesAndOneErrorSaysWhy) {
  // Both are copies, because the loop overwrites these settings and later rows still need the
  // original values.
  const TemplateRef curveTemplate = GameSettings::Instance(world).TrackCurveTemplate;
  const TemplateRef pieceTemplate = GameSettings::Instance(world).TrackCurveSegmentTemplate;
  struct Case {
    TemplateRef curve;
    TemplateRef piece;
    const char* says;
  };
  // Each row spoils one setting, either with null or with the other kind of template. A swapped
  // template does exist but lacks the needed component, so the message names its path instead of
  // saying null.
  const Case cases[] = {
      {{}, pieceTemplate, "field \"TrackCurveTemplate\": no curve template (null)"},
      {pieceTemplate, pieceTemplate, "field \"TrackCurveTemplate\": \"curves/TrackCurveSegment\" has no TrackCurve"},
      {curveTemplate, {}, "field \"TrackCurveSegmentTemplate\": no curve piece template (null)"},
      {curveTemplate, curveTemplate,
       "field \"TrackCurveSegmentTemplate\": \"curves/TrackCurve\" has no TrackCurveSegment"},
  };
  for (const Case& c : cases) {
    GameSettings& settings = GameSettings::Instance(world);
    settings.TrackCurveTemplate = c.curve;
    settings.TrackCurveSegmentTemplate = c.piece;
    // Made afresh before each build, so the count covers this case alone.
    LogCapture log;
    Track& track = MakeCurves(8, {{1, 2, 4}});
    int errors = 0;
    for (const LogCapture::Line& line : log.Lines()) errors += line.level == LogLevel::Error ? 1 : 0;
    // The layout asks for four pieces, so exactly one error shows that the fault is reported per
    // build and not per piece.
    EXPECT_EQ(1, errors) << c.says;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.says)) << c.says;
    EXPECT_EQ(0u, Container(track).ChildCount());
    EXPECT_GT(track.BuiltMesh(Track::BuiltMeshSlot::Structure).VertexCount(), 0) << "the flume itself is built";
  }
  // A track without curves needs no templates and says nothing.
  LogCapture log;
  // The settings still hold the last row's unusable pair here, so silence proves that the
  // templates are not even examined when the layout has no curves.
  MakeCurves(8, {});
  EXPECT_FALSE(log.Contains(LogLevel::Error, "TrackCurve"));
}

TEST_F(Curves, LightingPiecesAllocatesNothingOnceTheWorldsListsHaveGrown) {
  Track& track = MakeCurves(10, {{1, 2, 4}});
  TrackCurve& curve = CurveOf(track, 0);
  Node& user = MakeRacer<HumanPlayer>("User", Layers::Player);
  // With nothing forgiven, each piece is lit by its own touch, so every pass of the measured loop
  // does the full work of lighting one.
  curve.EntrySegmentErrorCount = 0;
  // The first star effect to play grows the world's lists of drawn particles.
  Touch(*curve.Segment(0), user);
  world.Step(kFrame);
  // Read after the warm-up frame. From here on the touch, the lighting and the whole world step
  // all count towards the total.
  const std::int64_t before = AllocationCount();
  for (int i = 1; i < 4; ++i) {
    Touch(*curve.Segment(i), user);  // lit, counted, stars switched on
    world.Step(kFrame);
  }
  curve.Segment(1)->SetColors(false);
  curve.Segment(1)->SetColors(true);
  // Checked before Lit, which builds a string and could allocate by itself.
  EXPECT_EQ(0, AllocationCount() - before);
  EXPECT_EQ("1111", Lit(curve));
}

}  // namespace
