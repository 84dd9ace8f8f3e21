/*
 * Keeps asset requests in one process-wide table and gives scripts a number for each. Release
 * takes the entry out of the table first and settles the loader's reference from the removed copy;
 * an entry that holds no reference is just forgotten.
 */
#include "script/api/script_asset_requests.h"

#include "engine/core/engine.h"
#include "script/api/id_table.h"

namespace rovane::script {
namespace {

struct Entry {
    std::shared_ptr<assets::AssetRequest> request;
    bool holdsReference = false;
};

IdTable<Entry>& Table() {
    static IdTable<Entry> table;
    return table;
}

}  // namespace

int64_t ScriptAssetRequests::Add(std::shared_ptr<assets::AssetRequest> request, bool holdsReference) {
    return Table().Add(Entry{std::move(request), holdsReference});
}

std::shared_ptr<assets::AssetRequest> ScriptAssetRequests::Find(int64_t id) {
    auto entry = Table().Find(id);
    return entry ? entry->request : nullptr;
}

void ScriptAssetRequests::Release(int64_t id) {
    auto entry = Table().Remove(id);
    if (!entry || !entry->holdsReference) return;
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return;  // the loader went with its engine
    auto request = std::move(entry->request);
    if (engine->IsMainThread()) {
        request->Release();
    } else {
        // The lambda's own copy of the pointer keeps the request alive until the main thread has
        // run it.
        engine->mainThread().Post([request] { request->Release(); });
    }
}

size_t ScriptAssetRequests::Count() {
    return Table().Size();
}

}  // namespace rovane::script
