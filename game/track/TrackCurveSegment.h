#pragma once
// One piece of a curve's strip: the strip of one segment drawn over the widened lane, a trigger
// slab around it and a "StarEffect" below it. It shows dim and translucent (a quarter of every
// channel, alpha too) until the user's boat passes through it; then it lights at full strength,
// opaque, and throws a burst of stars from its middle. Computer racers never light it, and a piece
// lights once.

#include <span>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Node;
class TrackCurve;
class TrackDetails;
class TrackSegment;
struct Contact;

class TrackCurveSegment : public Component {
  QW_COMPONENT(TrackCurveSegment)

 public:
  // How strong an unlit piece is drawn: every channel of its colours, alpha included.
  static constexpr float kUnlitScale = 0.25f;

  bool Traversed = false;  // the user's boat passed through it, or it was forgiven

  // Names the object index + 1 ("1", "2", ...), shows the segment's strip with the track's curve
  // material, makes its slab the trigger, keeps the strip's colours as built and sizes the buffer
  // that lighting fills, so lighting allocates nothing; the star effect is switched off and takes
  // the hue at the piece's start. Ends unlit.
  void Setup(TrackCurve& curve, int index, const TrackSegment& segment, const TrackDetails& trackDetails);
  // Lights the piece once (later calls change nothing) and starts its stars; informCurve tells the
  // curve, which counts it (false for a piece the curve forgives).
  void SetTraversed(bool informCurve);
  // Full colours when highlighted, a quarter of them otherwise, into the mesh shown.
  void SetColors(bool highlighted);

  int Index() const { return m_index; }
  TrackCurve* Curve() const { return m_curve.Get(); }
  Node* StarEffect() const { return m_starEffect.Get(); }
  // The strip's colours as built, at full strength.
  std::span<const RGBA> BuiltColors() const { return m_colors; }

  // The user's boat (a collider on the layer "Player" with a HumanPlayer on it or above it) lights
  // the piece.
  void OnContact(const Contact& contact) override;

 private:
  Ref<TrackCurve> m_curve;
  int m_index = 0;
  std::vector<RGBA> m_colors;
  std::vector<RGBA> m_shown;  // what SetColors hands the mesh; sized at Setup
  Ref<Node> m_starEffect;
};

}  // namespace qw
