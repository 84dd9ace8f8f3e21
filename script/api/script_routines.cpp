/*
 * Runs a script's iterator as an engine routine and remembers it under an id. Start asks the
 * iterator's own domain for its adaptor, has that make a native enumerator, starts it on the owner
 * and stores the handle; Stop and Find work from that entry.
 */
#include "script/api/script_routines.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/enumerator.h"
#include "script/api/id_table.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"

namespace rovane::script {
namespace {

struct Entry {
    engine::RoutineHandle routine;
    ScriptObject enumerator;
    // Compared by address and not dereferenced here, so it may outlast the behaviour.
    const engine::Behaviour* owner = nullptr;
};

constexpr size_t FIRST_PURGE = 64;

IdTable<Entry>& Table() {
    static IdTable<Entry> table;
    return table;
}

// Drops ended routines once the table has doubled since the last purge.
void PurgeIfDue() {
    // With 64 entries of which 50 still run, the purge leaves 50 and the next one is due at 100.
    // With 10 left it is due at 64 again, the lower bound.
    static size_t nextPurge = FIRST_PURGE;
    if (Table().Size() < nextPurge) return;
    Table().RemoveIf([](const Entry& entry) { return !entry.routine.IsRunning(); });
    nextPurge = std::max(FIRST_PURGE, Table().Size() * 2);
}

}  // namespace

int64_t ScriptRoutines::Start(engine::Behaviour& owner, const ScriptObject& enumerator) {
    Domain* domain = Runtime::Get().FindDomain(enumerator.Domain());
    auto adaptor = domain ? domain->FindCrossBindingAdaptor("System.Collections.IEnumerator") : nullptr;
    if (!adaptor) throw std::logic_error("the script domain has no adaptor for script iterators");
    auto routine =
        std::dynamic_pointer_cast<engine::IEnumerator>(adaptor->CreateCLRInstance(*domain, enumerator));
    if (!routine) throw std::logic_error("the iterator adaptor made no engine routine");
    engine::RoutineHandle handle = owner.StartCoroutine(std::move(routine));
    if (!handle) return 0;
    PurgeIfDue();
    return Table().Add(Entry{handle, enumerator, &owner});
}

void ScriptRoutines::Stop(engine::Behaviour& owner, int64_t id) {
    auto entry = Table().Find(id);
    if (entry && entry->owner == &owner) owner.StopCoroutine(entry->routine);
}

void ScriptRoutines::Stop(engine::Behaviour& owner, MonoObject* enumerator) {
    // The callback returns false so that the search visits every entry, as one enumerator may have
    // been started more than once. Stopping waits until the walk is over, so that no engine code
    // runs from inside the table.
    std::vector<engine::RoutineHandle> matching;
    Table().FindIf([&](const Entry& entry) {
        if (entry.owner == &owner && entry.enumerator.Get() == enumerator) matching.push_back(entry.routine);
        return false;
    });
    for (const auto& routine : matching) owner.StopCoroutine(routine);
}

engine::RoutineHandle ScriptRoutines::Find(int64_t id) {
    auto entry = Table().Find(id);
    return entry ? entry->routine : engine::RoutineHandle();
}

}  // namespace rovane::script
