/*
 * Connects the options menu's controls to the player record, the icons and the menu's animator.
 * Awake registers the three operations by name; Start finds Main and the two buttons, then passes
 * the stored options through SetSound and SetHaptic so that the icons match the record. A toggle
 * inverts the recorded value, stores it and shows the matching icon. Opening and closing is left
 * to the animator, whose current state is the menu's only record of being open.
 */
#include "ui/GameOptions.h"

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "gui/Animator.h"
#include "gui/Button.h"
#include "gui/Image.h"
#include "presentation/Extensions.h"
#include "scene/World.h"

namespace qw {

namespace {

void ShowIcon(Button* button, const Sprite* icon) {
  if (Image* image = button ? button->TargetImage() : nullptr) image->SetSprite(icon);
}

// A missing button is logged but stops nothing: ShowIcon accepts null, so the option can still
// change without an icon to show it.
Button* FindButton(Node& options, std::string_view name) {
  Node* node = Extensions::FindIncludingInactive(&options, name);
  Button* button = node ? node->GetComponent<Button>() : nullptr;
  if (!button) Log::Error("GameOptions on \"", options.Path(), "\": no button \"", name, "\"");
  return button;
}

}  // namespace

void GameOptions::Awake() {
  Operations& operations = GetWorld().GetOperations();
  operations.Register("GameOptions.ToggleSound", *this, [this] { ToggleSound(); });
  operations.Register("GameOptions.ToggleHaptic", *this, [this] { ToggleHaptic(); });
  operations.Register("GameOptions.ToggleOptions", *this, [this] { ToggleOptions(); });
}

void GameOptions::Start() {
  Node* mainNode = GetWorld().Find("Main");
  m_main = mainNode ? mainNode->GetComponent<qw::Main>() : nullptr;
  if (!m_main) Log::Error("GameOptions on \"", GetNode().Path(), "\": no Main in the scene");
  m_hapticButton = FindButton(GetNode(), "HapticButton");
  m_soundButton = FindButton(GetNode(), "SoundButton");
  if (Button* haptic = m_hapticButton.Get()) haptic->GetNode().SetActive(false);
  if (qw::Main* main = m_main.Get()) {
    SetSound(main->PlayerData().SoundOn());
    SetHaptic(main->PlayerData().HapticOn());
  }
}

void GameOptions::SetSound(bool on) {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  ShowIcon(m_soundButton.Get(), on ? settings.SoundOn.Get() : settings.SoundOff.Get());
  if (qw::Main* main = m_main.Get()) main->PlayerData().SetSoundOn(on);
}

void GameOptions::SetHaptic(bool on) {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  ShowIcon(m_hapticButton.Get(), on ? settings.HapticOn.Get() : settings.HapticOff.Get());
  if (qw::Main* main = m_main.Get()) main->PlayerData().SetHapticOn(on);
}

void GameOptions::ToggleSound() {
  qw::Main* main = m_main.Get();
  // The record, not the icon, holds the current value, so without a Main there is nothing to
  // invert.
  if (!main) return;
  const bool on = !main->PlayerData().SoundOn();
  main->PlayerData().SetSoundOn(on);
  SetSound(on);
  AudioSystem::Of(GetWorld()).SetMasterVolume(on ? 1.0f : 0.0f);
}

void GameOptions::ToggleHaptic() {
  qw::Main* main = m_main.Get();
  if (!main) return;
  const bool on = !main->PlayerData().HapticOn();
  main->PlayerData().SetHapticOn(on);
  SetHaptic(on);
}

// In a state other than these two no trigger is set, so a tap during the movement is not kept to
// reverse the menu later. Renaming either state in the animator would make this do nothing.
void GameOptions::ToggleOptions() {
  Animator* animator = GetComponent<Animator>();
  if (!animator) return;
  const std::string& state = animator->CurrentStateName();
  if (state == "OptionsClosed")
    animator->SetTrigger("Open");
  else if (state == "OptionsOpen")
    animator->SetTrigger("Close");
}

}  // namespace qw
