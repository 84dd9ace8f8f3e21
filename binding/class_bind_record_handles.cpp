/*
 * Keeps scripts' records in one table under one mutex, so a record obtained from Find stays alive
 * for its holder even when Release drops the entry meanwhile.
 */
#include "binding/class_bind_record_handles.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex recordsMutex;
std::unordered_map<int64_t, std::shared_ptr<_ClassBind>> records;
// A released handle is not issued again, so a stale one finds null.
int64_t nextHandle = 1;

}  // namespace

int64_t ClassBindRecordHandles::Add(std::shared_ptr<_ClassBind> record) {
    std::lock_guard lock(recordsMutex);
    const int64_t handle = nextHandle++;
    records.emplace(handle, std::move(record));
    return handle;
}

std::shared_ptr<_ClassBind> ClassBindRecordHandles::Find(int64_t handle) {
    std::lock_guard lock(recordsMutex);
    auto found = records.find(handle);
    return found == records.end() ? nullptr : found->second;
}

void ClassBindRecordHandles::Release(int64_t handle) {
    std::lock_guard lock(recordsMutex);
    records.erase(handle);
}
