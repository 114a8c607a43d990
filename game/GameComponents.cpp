#include "GameComponents.h"

#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "level/Scenery.h"
#include "players/Player.h"
#include "presentation/AttractedCoinsEffect.h"
#include "scene/ComponentRegistry.h"
#include "scene/Spinner.h"
#include "track/Track.h"
#include "track/TrackViewer.h"
#include "ui/GameOptions.h"
#include "ui/PanelPreview.h"
#include "ui/Tutorial.h"
#include "ui/UIManager.h"

namespace qw {

void RegisterGameComponents(ComponentRegistry& registry) {
  RegisterSceneComponents(registry);
  registry.Register<GameSettings>();
  registry.Register<Main>();
  registry.Register<Game>();
  registry.Register<UIManager>();
  registry.Register<PanelPreview>();
  registry.Register<GameOptions>();
  registry.Register<Tutorial>();
  registry.Register<AttractedCoinsEffect>();
  registry.Register<Scenery>();
  registry.Register<PickupAttractedCoinsEffect>();
  registry.Register<Player>();
  registry.Register<Track>();
  registry.Register<TrackViewer>();
  registry.AddStartUpLoad(&GameSettings::LoadForStartUp);
}

}  // namespace qw
