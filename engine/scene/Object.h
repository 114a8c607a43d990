#pragma once
// Base of everything in a scene (nodes and components) and the weak reference that knows when its
// object is gone. Destruction in a world is deferred to the end of the frame; once an object is
// really deleted, every Ref to it reads as none.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace qw {

class Object {
 public:
  struct Life {
    Object* object;
  };

  Object() : m_life(std::make_shared<Life>(Life{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { m_life->object = nullptr; }

  const std::shared_ptr<Life>& LifeToken() const { return m_life; }

 private:
  std::shared_ptr<Life> m_life;
};

// Weak reference to a node or component. Copying one never allocates.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                              // NOLINT: reads like a pointer on purpose
  Ref(T* object) : m_life(object ? object->LifeToken() : nullptr) {}  // NOLINT
  Ref(T& object) : m_life(object.LifeToken()) {}                      // NOLINT

  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

  // The object, or nullptr once it has been deleted (or if the reference was never set).
  T* Get() const { return m_life && m_life->object ? static_cast<T*>(m_life->object) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { m_life.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  std::shared_ptr<Object::Life> m_life;
};

}  // namespace qw
