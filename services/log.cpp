/*
 * Puts a fixed prefix in front of each message and hands the joined line to the base log at the
 * matching severity; caught failures become text through the TextOf overloads.
 */
#include "services/log.h"

#include "base/log.h"

namespace rovane::services {
namespace {

std::string Prefixed(std::string_view prefix, std::string_view message) {
    std::string line;
    line.reserve(prefix.size() + message.size());
    line.append(prefix);
    line.append(message);
    return line;
}

}  // namespace

void Log::Print(std::string_view message) {
    base::Debug::Log(Prefixed(PRINT_PREFIX, message));
}

void Log::PrintWarning(std::string_view message) {
    base::Debug::LogWarning(Prefixed(WARNING_PREFIX, message));
}

void Log::PrintError(std::string_view message) {
    base::Debug::LogError(Prefixed(ERROR_PREFIX, message));
}

std::string Log::TextOf(const std::exception& error) {
    return base::ExceptionText(error);
}

std::string Log::TextOf(const std::exception_ptr& error) {
    // std::rethrow_exception must not be given a null pointer, so a missing exception becomes an
    // empty text.
    if (!error) return std::string();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return base::ExceptionText(caught);
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace rovane::services
