#pragma once
// Timed routines: run a callback once a span of game or real time has passed. Routines are checked
// after the frame steps; one that waits in real time keeps counting while the time scale is 0.
// A routine belongs to a component and is dropped when that component is disabled or destroyed.

#include <functional>
#include <vector>

namespace qw {

class Component;
class Time;
enum class TimeBase;

class Routines {
 public:
  Routines();
  // Due at the first routine check at which the chosen clock has advanced by seconds.
  void Start(Component& owner, const Time& time, float seconds, TimeBase base, std::function<void()> callback);
  void CancelAll(const Component& owner);
  // Runs the routines that are due (those started by a callback wait for the next frame).
  void RunDue(const Time& time);
  std::size_t Pending() const;

 private:
  struct Routine {
    Component* owner;
    double due;
    TimeBase base;
    std::function<void()> callback;
    bool live;
  };
  std::vector<Routine> m_routines;
};

}  // namespace qw
