/*
 * Keeps one name per thread in thread-local storage; each thread is "unnamed" until it sets its
 * own.
 */
#include "common/thread_name.h"

namespace zintrel {
namespace {
thread_local std::string g_thread_name = "unnamed";
}

void set_current_thread_name(std::string name) { g_thread_name = std::move(name); }
const std::string& current_thread_name() { return g_thread_name; }

}  // namespace zintrel
