#pragma once
// The parameters a prop is set up with, made by the level just before it asks a props container for
// a prop. One record per kind of prop; a prop takes the record of its own kind and refuses (logs)
// any other.

namespace qw {

class Track;

// Every prop stands on a track.
struct PropInitialiser {
  explicit PropInitialiser(qw::Track* track) : Track(track) {}
  PropInitialiser(const PropInitialiser&) = default;
  PropInitialiser& operator=(const PropInitialiser&) = default;
  virtual ~PropInitialiser() = default;

  qw::Track* Track = nullptr;
};

// A ramp stands across the flume at a track distance.
struct RampPropInitialiser : PropInitialiser {
  RampPropInitialiser(qw::Track* track, float distStart) : PropInitialiser(track), DistStart(distStart) {}

  float DistStart = 0;  // track distance where the ramp starts
};

// A jump ramp that either runs the rise-and-fall cycle or stands raised.
struct JumpRampPropInitialiser : RampPropInitialiser {
  JumpRampPropInitialiser(qw::Track* track, float distStart, bool elevate)
      : RampPropInitialiser(track, distStart), Elevate(elevate) {}

  bool Elevate = true;  // false: the ramp is placed raised and never moves
};

// The ramp past the finish line that throws the boats onto the next level.
struct LevelJumpRampPropInitialiser : RampPropInitialiser {
  using RampPropInitialiser::RampPropInitialiser;
};

// A ramp that runs one cycle and then takes itself away.
struct CheatRampPropInitialiser : RampPropInitialiser {
  using RampPropInitialiser::RampPropInitialiser;
};

// A post beside the flume: which side, where along it, and the height of the ground it stands on.
struct PostPropInitialiser : PropInitialiser {
  PostPropInitialiser(qw::Track* track, float groundHeight, float dist, bool left)
      : PropInitialiser(track), Left(left), Dist(dist), GroundHeight(groundHeight) {}

  bool Left = false;       // the side of the flume, as the racers see it going down the track
  float Dist = 0;          // track distance
  float GroundHeight = 0;  // world height of the post's foot
};

}  // namespace qw
