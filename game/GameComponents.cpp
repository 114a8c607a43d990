/*
 * Fills a component registry with the types the game's data can name. The engine modules add their
 * own sets through one call each, then the game's types follow one by one, and last a start-up
 * load is handed over. Everything goes into the registry passed in, and no state is kept here.
 */
#include "GameComponents.h"

#include "audio/AudioSource.h"
#include "fracture/FractureComponents.h"
#include "gui/GuiComponents.h"
#include "particles/ParticleComponents.h"
#include "physics/PhysicsComponents.h"
#include "render/RenderComponents.h"
#include "spline/SplineComponents.h"

#include "flow/AutoplayBot.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "level/CheatRampProp.h"
#include "level/CoinPickup.h"
#include "level/DuckEnemy.h"
#include "level/Enemies.h"
#include "level/JumpRampProp.h"
#include "level/Level.h"
#include "level/LevelJumpRampProp.h"
#include "level/LevelViewer.h"
#include "level/Pickups.h"
#include "level/PostProp.h"
#include "level/Props.h"
#include "level/Scenery.h"
#include "players/AIPlayer.h"
#include "players/Boat.h"
#include "players/HumanPlayer.h"
#include "presentation/AttractedCoinsEffect.h"
#include "presentation/BlobShadow.h"
#include "presentation/BoatWake.h"
#include "presentation/CameraManager.h"
#include "presentation/FaceCam.h"
#include "presentation/FlipBonus.h"
#include "presentation/ParticleEffect.h"
#include "scene/ComponentRegistry.h"
#include "scene/Spinner.h"
#include "track/Track.h"
#include "track/TrackCurve.h"
#include "track/TrackCurveSegment.h"
#include "track/TrackDecal.h"
#include "track/TrackDecals.h"
#include "track/TrackViewer.h"
#include "ui/GameOptions.h"
#include "ui/PanelPreview.h"
#include "ui/Tutorial.h"
#include "ui/UIManager.h"

namespace qw {

// The registry is the caller's and is only added to, so it may already hold entries. A new game
// component needs its header included above and a line of its own below before a template or scene
// can name it.
void RegisterGameComponents(ComponentRegistry& registry) {
  // The engine's components the game's templates name, so a registry filled here reads every
  // shipped asset (the app registers them too; registering twice changes nothing).
  RegisterSceneComponents(registry);
  RegisterRenderComponents(registry);
  RegisterPhysicsComponents(registry);
  RegisterSplineComponents(registry);
  RegisterParticleComponents(registry);
  RegisterAudioComponents(registry);
  RegisterGuiComponents(registry);
  RegisterFractureComponents(registry);
  // Each call covers the one type given as its template argument. Related types therefore have
  // separate lines: registering RampProp does not register JumpRampProp or CheatRampProp, and
  // TrackDecal does not stand in for ChequerTrackDecal or WakeTrackDecal.
  registry.Register<GameSettings>();
  registry.Register<Main>();
  registry.Register<AutoplayBot>();
  registry.Register<Game>();
  registry.Register<UIManager>();
  registry.Register<PanelPreview>();
  registry.Register<GameOptions>();
  registry.Register<Tutorial>();
  registry.Register<AttractedCoinsEffect>();
  registry.Register<Scenery>();
  registry.Register<PickupAttractedCoinsEffect>();
  registry.Register<HumanPlayer>();
  registry.Register<AIPlayer>();
  registry.Register<Boat>();
  registry.Register<CameraManager>();
  registry.Register<BlobShadow>();
  registry.Register<BoatWake>();
  registry.Register<ParticleEffect>();
  registry.Register<FlipBonus>();
  registry.Register<FaceCam>();
  registry.Register<Level>();
  registry.Register<LevelViewer>();
  registry.Register<Track>();
  registry.Register<TrackDecals>();
  registry.Register<TrackDecal>();
  registry.Register<ChequerTrackDecal>();
  registry.Register<WakeTrackDecal>();
  registry.Register<Props>();
  registry.Register<RampProp>();
  registry.Register<JumpRampProp>();
  registry.Register<LevelJumpRampProp>();
  registry.Register<CheatRampProp>();
  registry.Register<PostProp>();
  registry.Register<TrackViewer>();
  registry.Register<Pickups>();
  registry.Register<CoinPickup>();
  registry.Register<Enemies>();
  registry.Register<DuckEnemy>();
  registry.Register<TrackCurve>();
  registry.Register<TrackCurveSegment>();
  // Passes the function itself rather than the result of calling it, so the registry holds what it
  // needs to run the load. This is the one entry here that is about loading and not about a
  // component type.
  registry.AddStartUpLoad(&GameSettings::LoadForStartUp);
}

}  // namespace qw
