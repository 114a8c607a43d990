/*
 * Loads one track template, builds it without a level, checks its layout and then moves the camera
 * along it. Start does all the one-time work in order: resolve the path, load, instantiate, set
 * up, check, report. Update then advances the distance that PlaceCamera turns into a view.
 * Failures and layout problems share one counter, which decides the exit status.
 */
#include "track/TrackViewer.h"

#include <filesystem>

#include "core/Log.h"
#include "core/Text.h"
#include "level/Scenery.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/LaunchOptions.h"
#include "scene/Node.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"

namespace qw {

// With the assets in /game/assets and /game as the working directory, "assets/tracks/Meadow.json"
// becomes "tracks/Meadow". Plain "tracks/Meadow" resolves to /game/tracks/Meadow, whose relative
// path starts with "..", so the text is returned as given.
std::string TrackViewer::ToAssetPath(const Resources& resources, std::string_view path, std::string& why) {
  namespace fs = std::filesystem;
  std::string text(path);
  if (text.ends_with(".json")) text.resize(text.size() - 5);
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(resources.Root(), ec);
  // This call overwrites ec, so a failure on the root shows only as an empty root; hence both are
  // tested below.
  const fs::path asFile = fs::weakly_canonical(fs::path(text), ec);
  // A path to a file inside the asset folder, from wherever the program was started.
  if (!ec && !root.empty()) {
    // The comparison is purely textual, which is why both paths were made canonical first.
    const fs::path relative = asFile.lexically_relative(root);
    // (a missing one too: the store then names the file it looked for).
    if (!relative.empty() && *relative.begin() != "..") {
      // Asset paths use forward slashes on every platform.
      return relative.generic_string();
    }
  }
  // Otherwise an asset path as the game writes them; the store refuses one that leaves its folder.
  if (fs::path(text).is_absolute()) {
    why = std::string(path) + " is not inside the asset folder " + resources.Root().string();
    return {};
  }
  return text;
}

void TrackViewer::Start() {
  World& world = GetWorld();
  auto* launch = world.GetService<LaunchOptions>();
  if (launch) {
    if (const std::string* given = launch->Find("--view-track")) TrackPath = *given;
  }
  // Returns nothing, so "return fail(...)" both reports the problem and leaves Start.
  auto fail = [&](const std::string& message) {
    Log::Error(message);
    ++m_problems;
    if (launch) launch->RequestQuit(1);
  };
  Resources* resources = world.GetResources();
  if (!resources) return fail("Track viewer: no asset store");
  std::string why;
  const std::string assetPath = ToAssetPath(*resources, TrackPath, why);
  // An empty result without a reason is taken to mean that no path was given.
  if (assetPath.empty()) return fail("Track viewer: " + (why.empty() ? "no track given" : why));
  m_file = resources->DisplayName(assetPath, ".json");
  Node* trackTemplate = nullptr;
  try {
    trackTemplate = &resources->LoadTemplate(assetPath);
  } catch (const AssetError& e) {
    return fail(e.what());
  }
  Node& node = world.Instantiate(*trackTemplate, &GetNode());
  Track* track = node.GetComponent<Track>();
  if (!track) return fail(m_file + ": the track template has no Track component");
  // Stored before Setup, so ViewedTrack returns the track even when it has no centreline.
  m_track = track;
  if (!track->Setup(nullptr)) return fail(m_file + ": the track has no centreline (a CurveSpline component)");
  // Must follow Setup, which measures the length the distances are compared with. Problems found
  // here do not stop the build.
  m_problems += CheckLayout(*track, m_file);
  // The viewer's scene may carry ground and scenery: they are made around this track.
  if (auto* scenery = GetNode().GetComponentInChildren<Scenery>()) scenery->Build(*track);
  const TrackDetails& d = track->TrackData;
  Log::Info("Track ", m_file, ": length ", Strings::FormatFloat(track->TrackLength), ", ", d.SegmentsCount,
            " segments of ", Strings::FormatFloat(track->SegmentLength()), ", curves ", d.Curves.size(), ", props ",
            d.Props.size(), ", duck groups ", d.Enemies.size(), "; ",
            m_problems == 0 ? "no problems" : Strings::FormatInt(m_problems) + " problems");
  // A good track keeps flying in a window and quits with 0 when headless; a track with problems
  // quits with 1 either way.
  if (launch && (m_problems > 0 || launch->Headless)) launch->RequestQuit(m_problems > 0 ? 1 : 0);
  m_dist = StartDist;
  PlaceCamera();
}

int TrackViewer::CheckLayout(const Track& track, const std::string& file) {
  // The template loader checks the segment ranges; what needs the measured centreline is checked here.
  int problems = 0;
  auto report = [&](const std::string& field, const std::string& problem) {
    Log::Error(file, ": component \"Track\", field \"TrackData.", field, "\": ", problem);
    ++problems;
  };
  const TrackDetails& d = track.TrackData;
  const float length = track.TrackLength;
  const std::string lengthText = " (the centreline is " + Strings::FormatFloat(length) + " long)";
  // Written as a negation so that a length that is not a number is reported too.
  if (!(length > 0)) report("SegmentsCount", "the centreline has no length");
  auto inside = [&](float dist, const std::string& field) {
    // Both ends count as inside: on a centreline 100 long, 0 and 100 pass and 100.5 is reported.
    if (dist < 0 || dist > length) report(field, Strings::FormatFloat(dist) + " lies off the centreline" + lengthText);
  };
  inside(d.StartLineDist, "StartLineDist");
  inside(d.EndLineDist, "EndLineDist");
  // Equal distances are refused as well, so a track that leaves both lines at their default of 0
  // is reported.
  if (d.EndLineDist <= d.StartLineDist) report("EndLineDist", "the finish line must lie after the start line");
  for (std::size_t i = 0; i < d.Props.size(); ++i)
    inside(d.Props[i].DistStart, "Props[" + std::to_string(i) + "].DistStart");
  for (std::size_t i = 0; i < d.Enemies.size(); ++i)
    inside(d.Enemies[i].DistStart, "Enemies[" + std::to_string(i) + "].DistStart");
  return problems;
}

void TrackViewer::Update() {
  Track* track = m_track.Get();
  // Covers a failed Start, a track destroyed since, and a centreline without length, which would
  // restart the flight every frame.
  if (!track || !(track->TrackLength > 0)) return;
  const float dt = GetTime().DeltaTime();
  // The water flows as it does in a race.
  track->AdvanceWaterOffset(0, dt * 0.1f);
  // The second layer moves at half the speed of the first, so the two slide over each other.
  track->AdvanceWaterOffset(1, dt * 0.05f);
  m_dist += Speed * dt;
  // The lap restarts at 0, not at StartDist, and drops the overshoot.
  if (m_dist > track->TrackLength) m_dist = 0;  // round again from the start
  PlaceCamera();
}

void TrackViewer::PlaceCamera() {
  Track* track = m_track.Get();
  // Looked up on each call, so a change of main camera is followed; without one the view is left
  // alone.
  Camera* camera = RenderScene::Of(GetWorld()).MainCamera();
  if (track && camera) PlaceCameraOn(*track, m_dist, Behind, Height, LookAhead, camera->GetNode());
}

void TrackViewer::PlaceCameraOn(const Track& track, float dist, float behind, float height, float lookAhead,
                                Node& camera) {
  Vec3 dir;
  const Vec3 at = track.GetPosWithDir(dist, dir);
  Vec3 flat(dir.x, 0.0f, dir.z);
  // A vertical direction has no horizontal part to normalise, so a fixed heading replaces it.
  flat = glm::dot(flat, flat) > 1e-8f ? Math::Normalized(flat) : Dir::Forward;
  // Moving back along the flattened direction keeps the eye exactly height above the point,
  // however steep the flume.
  const Vec3 eye = at - flat * behind + Dir::Up * height;
  // Past the end the query clamps, so the view settles on the track's last point.
  const Vec3 target = track.GetPos(dist + lookAhead);
  camera.SetPositionAndRotation(eye, Math::LookRotation(target - eye));
}

}  // namespace qw
