// Reads node templates from JSON:
//   { "name": "Duck", "active": true, "layer": "Enemy", "position": [0, 0, 0], "rotation": [0, 90, 0],
//     "scale": [1, 1, 1], "components": [ { "type": "Spinner", "enabled": true, "DegreesPerSecond": 45 } ],
//     "children": [ { "name": "Model" }, { "template": "props/Beak", "name": "Beak" } ] }
// A node with "template" starts as a copy of that template; the keys beside it override or add to it.
// The root's name defaults to the last piece of its path. Every key is checked: a key, component
// type or field that is not known, or a value of the wrong kind, fails the load with one message.

#include <string>

#include "scene/Component.h"
#include "scene/ComponentRegistry.h"
#include "scene/JsonAsset.h"
#include "scene/Layers.h"
#include "scene/Node.h"
#include "scene/Resources.h"

namespace qw {

namespace {

// Builds the detached node tree of a single template file. ParseNode recurses through the
// children, and Fail puts the file and node path into the messages. A nested template is loaded
// through Resources, which gives it a parser of its own, so its errors name its own file. A
// failure throws, and the unique_ptrs free the part already built.
class TemplateParser {
 public:
  TemplateParser(Resources& resources, std::string file) : m_resources(resources), m_file(std::move(file)) {
    m_context.resources = &resources;
  }

  // Works in two steps: first the base node, either a copy of a template or a new one, then the
  // remaining keys applied on top. An empty parentPath marks the root.
  std::unique_ptr<Node> ParseNode(const Json& json, const std::string& parentPath, const std::string& defaultName) {
    if (!json.is_object())
      Fail(parentPath.empty() ? defaultName : parentPath + "/?", "", "", "a node must be a JSON object");

    auto name = json.find("name");
    // Chosen before the name's kind is checked, so that the failure below can still say which node
    // it means.
    const std::string shownName = name != json.end() && name->is_string() ? name->get<std::string>() : defaultName;
    const std::string where = parentPath.empty() ? shownName : parentPath + "/" + shownName;
    if (name != json.end() && !name->is_string()) Fail(where, "", "name", "expected a text");

    std::unique_ptr<Node> node;
    if (auto it = json.find("template"); it != json.end()) {
      if (!it->is_string()) Fail(where, "", "template", "expected a template path");
      try {
        // The store keeps the loaded template and hands the same one to later users, so the
        // overrides below must go to a copy.
        node = m_resources.LoadTemplate(it->get<std::string>()).CloneTree();
      } catch (const AssetError& e) {
        // Missing and BadReference errors do not say where the path was written, so Fail adds this
        // node and field. It rethrows them as Invalid, which lets enclosing templates pass them on
        // unchanged.
        if (e.GetKind() == AssetError::Kind::Invalid) throw;  // a broken template names its own file
        Fail(where, "", "template", e.what());
      }
      if (name != json.end()) {
        node->SetName(name->get<std::string>());
      } else if (parentPath.empty()) {
        // A child without a "name" keeps the name its template gave it; only a root is renamed.
        node->SetName(defaultName);  // a root is named after its file
      }
    } else {
      node = Node::NewTemplate(name != json.end() ? name->get<std::string>() : defaultName);
    }
    // Built again after naming: an unnamed child made from a template was "Node" in the earlier
    // path, but now has its template's name.
    const std::string path = parentPath.empty() ? node->Name() : parentPath + "/" + node->Name();

    // The base node already exists, so the place of "template" among the keys does not matter.
    // Plain values replace those of the copy, while "components" and "children" are appended after
    // the ones it brought.
    for (const auto& [key, value] : json.items()) {
      if (key == "name" || key == "template") continue;
      if (key == "active") {
        node->SetActive(Read<bool>(value, path, key));
      } else if (key == "layer") {
        node->SetLayer(ReadLayer(value, path));
      } else if (key == "position") {
        node->SetLocalPosition(Read<Vec3>(value, path, key));
      } else if (key == "rotation") {
        node->SetLocalRotation(Read<Quat>(value, path, key));
      } else if (key == "scale") {
        // A single number scales all axes alike: 2 means [2, 2, 2].
        node->SetLocalScale(value.is_number() ? Vec3(Read<float>(value, path, key)) : Read<Vec3>(value, path, key));
      } else if (key == "components") {
        if (!value.is_array()) Fail(path, "", key, "expected a list of components");
        for (const Json& c : value) node->AddComponent(ParseComponent(c, path));
      } else if (key == "children") {
        if (!value.is_array()) Fail(path, "", key, "expected a list of nodes");
        for (const Json& child : value) node->AddChild(ParseNode(child, path, "Node"));
      } else {
        Fail(path, "", "", "unknown key \"" + key + "\"");
      }
    }
    return node;
  }

 private:
  std::unique_ptr<Component> ParseComponent(const Json& json, const std::string& path) {
    if (!json.is_object()) Fail(path, "", "components", "a component must be a JSON object");
    auto type = json.find("type");
    if (type == json.end() || !type->is_string()) Fail(path, "", "components", "a component needs a \"type\" text");
    const std::string typeName = type->get<std::string>();
    std::unique_ptr<Component> component = m_resources.Registry().Create(typeName);
    if (!component) Fail(path, typeName, "", "unknown component type");
    if (auto enabled = json.find("enabled"); enabled != json.end()) {
      if (!enabled->is_boolean()) Fail(path, typeName, "enabled", "expected true or false");
      component->SetEnabled(enabled->get<bool>());
    }
    try {
      // "type" and "enabled" were handled above and are passed as names that are not fields of the
      // component.
      ReadFields([&](FieldVisitor& v) { component->VisitFields(v); }, json, m_context, {"type", "enabled"});
      // Runs once all fields are read, so it sees their final values; inside the try, its
      // FieldErrors also gain the node and component.
      component->CheckFields();
    } catch (const FieldError& e) {
      Fail(path, typeName, e.Path(), e.what());
    }
    return component;
  }

  // Turns both kinds of read error into a message with node and key, so callers get either a value
  // that was read or an exception.
  template <class T>
  T Read(const Json& value, const std::string& path, const std::string& key) {
    T out{};
    try {
      FieldTraits<T>::Read(out, value, m_context);
    } catch (const FieldError& e) {
      Fail(path, "", key, e.what());
    } catch (const Json::exception& e) {
      Fail(path, "", key, std::string("unreadable value (") + e.what() + ")");
    }
    return out;
  }

  // Takes a layer name or a whole number from 0 to Layers::Count - 1. An unknown name, a number
  // out of range and any other kind of value all fall through to the one message that lists the
  // valid names.
  int ReadLayer(const Json& value, const std::string& path) {
    if (value.is_string()) {
      int layer = Layers::FromName(value.get<std::string>());
      if (layer >= 0) return layer;
    } else if (long long layer = 0; ReadIntegerInRange(value, 0, Layers::Count - 1, layer)) {
      return static_cast<int>(layer);
    }
    std::string names;
    for (int i = 0; i < Layers::Count; ++i) names += std::string(i ? ", " : "") + std::string(Layers::Name(i));
    Fail(path, "", "layer", "expected a layer name (" + names + ")");
  }

  // Throws an Invalid error such as: assets/boats/Dinghy.json: node "Dinghy/Model", component
  // "Spinner", field "Axis": problem. An empty component or field is left out. Being noreturn, it
  // lets callers use the checked value straight after, and lets ReadLayer end without a return.
  [[noreturn]] void Fail(const std::string& nodePath, const std::string& component, const std::string& field,
                         const std::string& problem) const {
    std::string message = m_file + ": node \"" + nodePath + "\"";
    if (!component.empty()) message += ", component \"" + component + "\"";
    if (!field.empty()) message += ", field \"" + field + "\"";
    throw AssetError(AssetError::Kind::Invalid, message + ": " + problem);
  }

  Resources& m_resources;
  std::string m_file;
  FieldReadContext m_context;
};

}  // namespace

// Called by Resources::Load, which caches the returned tree as the shared original. AssetErrors
// from the parser pass through unchanged; only JSON library exceptions are converted here.
std::unique_ptr<Node> AssetLoader<Node>::Load(Resources& resources, std::string_view path) {
  const std::string display = resources.DisplayName(path, ".json");
  const Json json = ReadJsonAsset(resources, path);
  TemplateParser parser(resources, display);
  try {
    return parser.ParseNode(json, "", AssetName(path));
  } catch (const Json::exception& e) {
    // The parser checks each value's kind before taking it; should one slip, the file is still named.
    throw AssetError(AssetError::Kind::Invalid, display + ": unreadable value (" + e.what() + ")");
  }
}

}  // namespace qw
