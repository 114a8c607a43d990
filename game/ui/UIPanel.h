#pragma once
// One of the screen's panels: a plain object (not a component) that wraps one node below the UI
// manager and shows it or hides it. Each panel finds its nodes and labels by name when it is made
// and later only writes texts, switches nodes on and off and moves nodes, so nothing is looked up
// in play.

#include <string_view>

#include "core/Math.h"
#include "scene/Node.h"
#include "scene/Object.h"
#include "ui/PanelInitialiser.h"

namespace qw {

class Text;
class UIManager;

class UIPanel {
 public:
  // The rich-text prefix of every coin count: the coin sprite, then a space.
  static constexpr std::string_view kCoinPrefix = "<sprite=\"coin_icon\" index=0> ";

  UIPanel(UIManager& uiManager, Node& t);
  virtual ~UIPanel() = default;
  UIPanel(const UIPanel&) = delete;
  UIPanel& operator=(const UIPanel&) = delete;

  // Where coins flying to this panel's counter go, in world space; the origin when it has none.
  virtual Vec3 CurrencyCoinPosition() const { return Vec3(0.0f); }
  virtual void UpdateCoins(int /*count*/) {}
  // Once a frame while the panel is open.
  virtual void Tick() {}
  // Shows the panel; the record may be nullptr (a panel then keeps what it showed last).
  virtual void Open(const PanelInitialiser* initialiser);
  virtual void Close();

  // The panel's node; the panels live as long as the UI, so it is there unless the scene took it away.
  Node& Transform() const { return *m_transform.Get(); }
  bool IsOpen() const { return m_transform.Get() && m_transform->ActiveSelf(); }

  // The longest whole number a label shows.
  static constexpr std::string_view kLongestNumber = "-2147483648";

  // Texts without allocating: a number in decimal, and a coin count with the coin prefix.
  static void SetNumber(Text* label, int value);
  static void SetCoins(Text* label, int coins);
  // Room for what those write, made when the panel binds its labels.
  static void ReserveNumber(Text* label);
  static void ReserveCoins(Text* label);

 protected:
  // The node at a name or path below the panel's node (inactive ones included), or below from
  // when given; a missing one is logged, naming the panel, and gives nullptr.
  Node* FindNode(std::string_view path, Node* from = nullptr) const;
  // A component of type T on that node; missing ones are logged the same way.
  template <class T>
  T* Find(std::string_view path, Node* from = nullptr) const {
    Node* node = FindNode(path, from);
    if (!node) return nullptr;
    T* component = node->template GetComponent<T>();
    if (!component) LogMissing(path, T::StaticTypeName());
    return component;
  }

  Ref<Node> m_transform;
  UIManager& m_uiManager;

 private:
  void LogMissing(std::string_view path, std::string_view what) const;
};

}  // namespace qw
