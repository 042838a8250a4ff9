// The running application's windows by label, on the event-loop thread. `Entry` is what a host
// keeps of one window: it tells whether its native window is gone or going (`closed()`). A
// closed window stays until the toolkit has finished with it, since its messages or signals may
// still be on their way.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "window_host/bridge/desktop_app.h"

namespace zintrel::window_host {

template <class Entry>
class WindowTable {
 public:
  // The entry labelled `label`, closed or not; nullptr when there is none.
  Entry* find(std::string_view label) {
    const auto it = entries_.find(label);
    return it == entries_.end() ? nullptr : &it->second;
  }
  // The entry labelled `label` while its window is open; nullptr otherwise.
  Entry* find_open(std::string_view label) {
    Entry* entry = find(label);
    return entry && !entry->closed() ? entry : nullptr;
  }

  // Makes room for a new window labelled `label`: fails while one with that label is open; a
  // closed one is taken out and handed back, for the caller to release once the toolkit has
  // finished with it.
  Result<std::optional<Entry>> make_room(const std::string& label) {
    const auto it = entries_.find(label);
    if (it == entries_.end()) return std::optional<Entry>();
    if (!it->second.closed()) return Fail("a window labelled " + label + " exists");
    std::optional<Entry> closed(std::move(it->second));
    entries_.erase(it);
    return closed;
  }
  Entry& add(const std::string& label, Entry entry) {
    return entries_.insert_or_assign(label, std::move(entry)).first->second;
  }

  // Forgets the window labelled `label` once the toolkit has finished with it, unless a new
  // window has taken the label meanwhile (`is_gone` tells the entry that went). Gives whether
  // the application ends with it.
  bool release(const std::string& label, const std::function<bool(const Entry&)>& is_gone) {
    const auto it = entries_.find(label);
    const bool released = it != entries_.end() && is_gone(it->second);
    if (released) entries_.erase(it);
    return (released && ends_the_application(label, entries_.size())) || entries_.empty();
  }

  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace zintrel::window_host
