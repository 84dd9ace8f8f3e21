// The resources shipped inside the app itself: object-tree documents (the
// launcher scene, the message box template) registered by name at start-up by
// the code that owns them. Process-wide, as the app's own contents are;
// any thread (one lock).
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rovane::engine {

class BuiltInResources {
  public:
    // Registers or replaces the resource `name`.
    static void Register(std::string name, nlohmann::json document);
    // Parses `text` as JSON; throws nlohmann::json::parse_error when it is not.
    static void RegisterText(std::string name, const std::string& text);
    // The document, or null when no resource has that name.
    static std::shared_ptr<const nlohmann::json> Load(const std::string& name);
    static bool Has(const std::string& name);
    static void Unregister(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace rovane::engine
