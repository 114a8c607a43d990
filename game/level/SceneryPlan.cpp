/*
 * Chooses where trees, rocks and hills stand, from centreline samples and a seed. For each wanted
 * piece Place draws a size, a sample and a side, sets the piece out from that sample, and keeps it
 * only if GapToFlume finds enough room along the whole track. Kept pieces then get their height
 * from the ground field and the index of their nearest sample, which Scenery uses to group them.
 * Distances are measured flat, ignoring height.
 */
#include "level/SceneryPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Random.h"
#include "level/GroundField.h"

namespace qw {

namespace {

float Flat(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// On a tie the earlier sample wins; with no samples the result is 0, which is not a valid index
// then.
int Nearest(std::span<const CentrelineSample> samples, const Vec3& position) {
  int best = 0;
  float bestDistance = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float d = Flat(samples[i].position, position);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// The flat direction to the side of the centreline at sample i.
Vec3 Side(std::span<const CentrelineSample> samples, std::size_t i) {
  // The first and last samples have one neighbour, so they stand in for the missing one
  // themselves.
  const std::size_t before = i > 0 ? i - 1 : i;
  const std::size_t after = i + 1 < samples.size() ? i + 1 : i;
  Vec3 along = samples[after].position - samples[before].position;
  along.y = 0;
  // Coinciding or vertically stacked neighbours give no flat direction to normalise.
  if (glm::dot(along, along) < 1e-8f) return Dir::Right;
  along = Math::Normalized(along);
  return {along.z, 0.0f, -along.x};
}

}  // namespace

// Negative when the piece overlaps the flume; with no samples it is the largest float, so nothing
// is in the way.
float SceneryPlan::GapToFlume(std::span<const CentrelineSample> samples, const Vec3& position, float radius) {
  float gap = std::numeric_limits<float>::max();
  for (const CentrelineSample& s : samples) gap = std::min(gap, Flat(s.position, position) - s.halfWidth - radius);
  return gap;
}

float SceneryPlan::GroundHeight(std::span<const CentrelineSample> samples, float x, float z, float groundDepth) {
  return GroundField(samples).Height(x, z, groundDepth);
}

std::vector<SceneryPiece> SceneryPlan::Place(std::span<const CentrelineSample> samples, const SceneryOptions& options) {
  std::vector<SceneryPiece> pieces;
  if (samples.empty()) return pieces;
  Random random(options.Seed);
  const GroundField ground(samples);
  const int counts[] = {std::max(options.Trees, 0), std::max(options.Rocks, 0), std::max(options.Hills, 0)};
  pieces.reserve(static_cast<std::size_t>(counts[0] + counts[1] + counts[2]));
  const int sampleCount = static_cast<int>(samples.size());
  for (int k = 0; k < 3; ++k) {
    const auto kind = static_cast<SceneryKind>(k);
    for (int n = 0; n < counts[k]; ++n) {
      // A piece that fails every attempt is dropped, so the result can hold fewer pieces than
      // asked for. Failed attempts still use up random draws, so a change to the track or
      // clearance can also move later pieces.
      for (int attempt = 0; attempt < std::max(options.Attempts, 1); ++attempt) {
        SceneryPiece piece;
        piece.kind = kind;
        float spread = options.Spread;
        float clearance = options.Clearance;
        switch (kind) {
          case SceneryKind::Tree:
            piece.radius = random.Range(1.2f, 2.2f);
            piece.height = piece.radius * random.Range(2.4f, 3.6f);
            break;
          case SceneryKind::Rock:
            piece.radius = random.Range(0.6f, 1.8f);
            piece.height = piece.radius * random.Range(0.6f, 1.1f);
            break;
          case SceneryKind::Hill:
            piece.radius = random.Range(14.0f, 34.0f);
            piece.height = piece.radius * random.Range(0.35f, 0.6f);
            spread = options.HillSpread;
            clearance = std::max(options.HillClearance, options.Clearance);
            break;
        }
        piece.yaw = random.Range(0.0f, 360.0f);
        const auto at = static_cast<std::size_t>(random.Range(0, sampleCount));
        const float side = random.Value() < 0.5f ? -1.0f : 1.0f;
        const CentrelineSample& s = samples[at];
        // With a half width of 2, clearance 3, radius 1.5 and a draw of 10 the centre stands 16.5
        // out, a gap of 13 to this sample.
        const float offset = s.halfWidth + clearance + piece.radius + random.Range(0.0f, std::max(spread, 0.0f));
        piece.position = s.position + Side(samples, at) * (side * offset);
        // A bend of the flume elsewhere may pass closer than the sample the piece was set beside.
        if (GapToFlume(samples, piece.position, piece.radius) < clearance) continue;
        // Left until the spot is accepted, since the gap test does not read y.
        piece.position.y = ground.Height(piece.position.x, piece.position.z, options.GroundDepth);
        // Searched afresh because on a bend the nearest sample may not be the one the piece was
        // set out from.
        piece.nearestSample = Nearest(samples, piece.position);
        pieces.push_back(piece);
        break;
      }
    }
  }
  return pieces;
}

}  // namespace qw
