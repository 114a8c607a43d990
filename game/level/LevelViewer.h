#pragma once
// The designers' level viewer (`quillwave --view-level N`): builds level N and the level after it
// as a game builds them (the second placed after the first's end), activates both so every ramp,
// post, coin and duck stands in place, and flies the camera down the first track and on along the
// second. Headless it only builds and checks them, then ends the run with status 0 (good) or 1 (each
// problem logged, naming the file and field: the level list, a track's layout, a pool too small).

#include <array>
#include <string>

#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Level;

class LevelViewer : public Component {
  QW_COMPONENT(LevelViewer)

 public:
  int LevelNumber = 0;  // the first level shown; the --view-level value overrides it
  float Speed = 10;     // camera speed along the centreline, units per second
  float Behind = 3.5f;  // camera distance behind its point on the centreline
  float Height = 1.8f;  // and above it
  float LookAhead = 6;  // the camera looks at the centreline this far ahead

  void VisitFields(FieldVisitor& v) override {
    v("LevelNumber", LevelNumber);
    v("Speed", Speed);
    v("Behind", Behind);
    v("Height", Height);
    v("LookAhead", LookAhead);
  }

  void Start() override;
  void Update() override;

  // The two levels built (nullptr where one could not be built).
  Level* ViewedLevel(int i) const { return m_levels[static_cast<std::size_t>(i)].Get(); }
  int ProblemCount() const { return m_problems; }

  // "3" as a level number; false (with why) for anything but a whole number from 0 up.
  static bool ParseLevelNumber(const std::string& text, int& level, std::string& why);

 private:
  Level* Build(int level, Level* previous);
  void CheckLevel(const Level& level);
  void PlaceCamera();

  std::array<Ref<Level>, 2> m_levels;
  std::string m_settingsFile;  // as messages name it
  int m_current = 0;           // the level the camera is flying along
  float m_dist = 0;
  int m_problems = 0;
};

}  // namespace qw
