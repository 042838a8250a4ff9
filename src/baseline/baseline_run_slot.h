// Keeps baseline runs of this process one at a time: two at once would share the one scratch
// file. Registered at start-up as a shared state.
#pragma once

#include <atomic>
#include <memory>
#include <string_view>

namespace zintrel {

inline constexpr std::string_view kBaselineInProgress = "a baseline run is already in progress";

class BaselineRunSlot {
 public:
  // Held by the run that claimed the slot; the slot is free again when the last copy goes.
  using Claim = std::shared_ptr<void>;

  // The claim, or nullptr while another run holds it.
  Claim try_claim() {
    if (busy_.exchange(true)) return nullptr;
    return Claim(this, [](BaselineRunSlot* slot) { slot->busy_.store(false); });
  }

 private:
  std::atomic<bool> busy_{false};
};

}  // namespace zintrel
