#pragma once
// The designers' track viewer (`quillwave --view-track PATH`): builds one track template, checks
// its layout against the measured centreline, and flies the camera down the flume so a track can
// be looked at without playing it. Headless it only builds and checks, then ends the run with
// status 0 (good) or 1 (the problems are logged, each naming the file and field).

#include <string>
#include <string_view>

#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Camera;
class Resources;
class Track;

class TrackViewer : public Component {
  QW_COMPONENT(TrackViewer)

 public:
  std::string TrackPath;  // asset path of the track; the --view-track value overrides it
  float Speed = 10;       // camera speed along the centreline, units per second
  float StartDist = 0;    // where the flight starts
  float Behind = 3.5f;    // camera distance behind its point on the centreline
  float Height = 1.8f;    // and above it
  float LookAhead = 6;    // the camera looks at the centreline this far ahead

  void VisitFields(FieldVisitor& v) override {
    v("TrackPath", TrackPath);
    v("Speed", Speed);
    v("StartDist", StartDist);
    v("Behind", Behind);
    v("Height", Height);
    v("LookAhead", LookAhead);
  }

  void Start() override;
  void Update() override;

  Track* ViewedTrack() const { return m_track.Get(); }
  // Problems found by the last build (0 when the track is good).
  int ProblemCount() const { return m_problems; }

  // "assets/tracks/Meadow.json", "tracks/Meadow.json" or "tracks/Meadow" as an asset path below
  // the asset store's root ("tracks/Meadow"); empty, with why, for a file outside it.
  static std::string ToAssetPath(const Resources& resources, std::string_view path, std::string& why);
  // Checks the distances of a built track's layout against its measured centreline; each problem is
  // logged naming file (as messages name it) and field. Returns the number of problems.
  static int CheckLayout(const Track& track, const std::string& file);
  // Puts the camera behind and above the centreline at dist, looking lookAhead further along it:
  // the flight of both viewers.
  static void PlaceCameraOn(const Track& track, float dist, float behind, float height, float lookAhead, Node& camera);

 private:
  void PlaceCamera();

  Ref<Track> m_track;
  Ref<Camera> m_camera;
  std::string m_file;  // as messages name it
  float m_dist = 0;
  int m_problems = 0;
};

}  // namespace qw
