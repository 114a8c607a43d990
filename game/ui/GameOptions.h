#pragma once
// The options menu of the home panel: opens and closes it through the animator on its node (states
// "OptionsClosed" and "OptionsOpen", triggers "Open" and "Close") and toggles sound and vibration,
// each button showing its option's state and the option kept in the player record. The vibration
// toggle is not offered: its button is switched off at set-up (nothing in the game vibrates).
//
// Controls call it by name: "GameOptions.ToggleSound", "GameOptions.ToggleHaptic" and
// "GameOptions.ToggleOptions".

#include "flow/Main.h"
#include "gui/Button.h"
#include "scene/Component.h"

namespace qw {

class GameOptions : public Component {
  QW_COMPONENT(GameOptions)

 public:
  // The sound button shows the settings' SoundOn or SoundOff icon; the record keeps the option.
  void SetSound(bool on);
  void SetHaptic(bool on);
  // Inverts the stored option and shows it; sound also sets the master volume (1 on, 0 off).
  void ToggleSound();
  void ToggleHaptic();
  // Opens the closed menu or closes the open one; while it moves between the two, nothing.
  void ToggleOptions();

  Button* SoundButton() const { return m_soundButton.Get(); }
  Button* HapticButton() const { return m_hapticButton.Get(); }

  void Awake() override;
  void Start() override;

 private:
  Ref<qw::Main> m_main;
  Ref<Button> m_soundButton;
  Ref<Button> m_hapticButton;
};

}  // namespace qw
