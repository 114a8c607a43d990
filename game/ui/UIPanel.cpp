/*
 * Shows and hides a panel's node, writes numbers into labels from stack buffers, and looks nodes
 * up, logging an error on a miss. The two Reserve methods build the longest text that the matching
 * Set methods can write, so they belong before the first write, at the time labels are bound. A
 * null label is skipped throughout.
 */
#include "ui/UIPanel.h"

#include <algorithm>
#include <charconv>

#include "core/Log.h"
#include "gui/Text.h"
#include "presentation/Extensions.h"

namespace qw {

UIPanel::UIPanel(UIManager& uiManager, Node& t) : m_transform(t), m_uiManager(uiManager) {}

void UIPanel::Open(const PanelInitialiser*) {
  // The base ignores the record. If the node is gone, opening does nothing.
  if (Node* node = m_transform.Get()) node->SetActive(true);
}

void UIPanel::Close() {
  if (Node* node = m_transform.Get()) node->SetActive(false);
}

void UIPanel::SetNumber(Text* label, int value) {
  if (!label) return;
  // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and its error code needs no check.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  label->SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void UIPanel::SetCoins(Text* label, int coins) {
  if (!label) return;
  char text[kCoinPrefix.size() + 16];
  char* out = std::copy(kCoinPrefix.begin(), kCoinPrefix.end(), text);
  out = std::to_chars(out, text + sizeof text, coins).ptr;
  // to_chars writes no closing zero, so the length must come from the pointer it returned.
  label->SetText(std::string_view(text, static_cast<std::size_t>(out - text)));
}

void UIPanel::ReserveNumber(Text* label) {
  if (label) label->Reserve(kLongestNumber);
}

void UIPanel::ReserveCoins(Text* label) {
  if (!label) return;
  char text[kCoinPrefix.size() + kLongestNumber.size()];
  char* out = std::copy(kCoinPrefix.begin(), kCoinPrefix.end(), text);
  out = std::copy(kLongestNumber.begin(), kLongestNumber.end(), out);
  label->Reserve(std::string_view(text, static_cast<std::size_t>(out - text)));
}

Node* UIPanel::FindNode(std::string_view path, Node* from) const {
  Node* node = Extensions::FindIncludingInactive(from ? from : m_transform.Get(), path);
  if (!node) LogMissing(path, "node");
  return node;
}

void UIPanel::LogMissing(std::string_view path, std::string_view what) const {
  // A panel whose node is gone is named "?", so the error can still be logged.
  Log::Error("UI panel \"", m_transform.Get() ? m_transform->Path() : std::string("?"), "\": no ", what, " at \"", path,
             "\"");
}

}  // namespace qw
