/*
 * Keeps parsed JSON documents in one process-wide map from name to shared, immutable document.
 * Registering text parses it and then takes the same path as a ready document, and a presence
 * check is a lookup. A document handed out stays valid after its name is replaced or unregistered,
 * because the caller shares its ownership.
 */
#include "engine/assets/built_in_resources.h"

#include <map>
#include <mutex>

namespace rovane::engine {

namespace {

struct Store {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> documents;
};

// Built on first use, so registrations made by static initialisers elsewhere find it ready.
Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

void BuiltInResources::Register(std::string name, nlohmann::json document) {
    auto shared = std::make_shared<const nlohmann::json>(std::move(document));
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.documents[std::move(name)] = std::move(shared);
}

// Parsing comes first, so malformed text throws before an earlier document of that name is
// touched.
void BuiltInResources::RegisterText(std::string name, const std::string& text) {
    Register(std::move(name), nlohmann::json::parse(text));
}

std::shared_ptr<const nlohmann::json> BuiltInResources::Load(const std::string& name) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    auto found = store.documents.find(name);
    return found != store.documents.end() ? found->second : nullptr;
}

// Tests the pointer, so a registered JSON null still counts as present.
bool BuiltInResources::Has(const std::string& name) {
    return Load(name) != nullptr;
}

void BuiltInResources::Unregister(const std::string& name) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.documents.erase(name);
}

std::vector<std::string> BuiltInResources::Names() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    std::vector<std::string> names;
    for (const auto& [name, document] : store.documents) names.push_back(name);
    return names;
}

}  // namespace rovane::engine
