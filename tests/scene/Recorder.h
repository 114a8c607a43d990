#pragma once
// A test component that writes every hook it receives into a shared journal ("A.Awake").

#include <string>
#include <vector>

#include "scene/AssetRef.h"
#include "scene/Component.h"
#include "scene/World.h"

namespace qw::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
  QW_COMPONENT(Recorder)

 public:
  // Designer values of several kinds, to exercise loading and cloning.
  std::string Tag = "R";
  int Count = 3;
  float Speed = 1.5f;
  bool Flag = false;
  Vec3 Offset{0, 1, 0};
  RGBA Colour{1, 1, 1, 1};
  std::vector<int> Steps;
  TemplateRef Prefab;

  static Journal* ms_journal;

  void VisitFields(FieldVisitor& v) override {
    v("Tag", Tag);
    v("Count", Count);
    v("Speed", Speed);
    v("Flag", Flag);
    v("Offset", Offset);
    v("Colour", Colour);
    v("Steps", Steps);
    v("Prefab", Prefab);
  }

  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }
  void Update() override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { ++lateUpdates; }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  int updates = 0;
  int lateUpdates = 0;
  std::function<void(Recorder&)> onUpdate;

 private:
  void Note(const char* hook) {
    if (ms_journal) ms_journal->push_back(Tag + "." + hook);
  }
};

// Installs a journal for the life of a test.
struct JournalScope {
  Journal journal;
  JournalScope() { Recorder::ms_journal = &journal; }
  ~JournalScope() { Recorder::ms_journal = nullptr; }
};

inline Recorder& AddRecorder(Node& node, const std::string& tag) {
  auto r = std::make_unique<Recorder>();
  r->Tag = tag;
  return static_cast<Recorder&>(node.AddComponent(std::move(r)));
}

}  // namespace qw::test
