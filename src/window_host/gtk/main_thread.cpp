#include "window_host/gtk/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace zintrel::window_host::gtk {
namespace {

// Written once before the loop starts and only read afterwards.
std::atomic<std::thread::id> main_thread_id;

gboolean run_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  return G_SOURCE_REMOVE;
}

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> work) {
  // An idle source is queued even on the loop's own thread, so the caller always returns first.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)),
                  nullptr);
}

}  // namespace zintrel::window_host::gtk
