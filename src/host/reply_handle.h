// How one call of the front end is answered: what the page receives, and the handle that
// delivers it exactly once.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace zintrel::host {

// What the page receives for one call: the value its call completes with (success) or fails
// with (failure), each as JSON text.
struct Reply {
  bool success = false;
  std::string json;
  friend bool operator==(const Reply&, const Reply&) = default;
};

// Answers one call of the front end exactly once. Copies of the handle's guard share its state,
// so whoever answers first wins and every later answer is dropped; the page never sees two.
class ReplyHandle {
  struct State;

 public:
  using Deliver = std::function<void(Reply)>;

  // Lets the host (or a command's fault boundary) answer a call whose handle has moved on or
  // was released unanswered, so that no call of the page stays pending.
  class Guard {
   public:
    bool answered() const { return !state_ || state_->answered.load(); }
    // Answers with the error text when nobody has answered yet; gives whether it did.
    bool fail_if_pending(std::string_view error_text) const {
      return state_ && state_->answer({false, error_json(error_text)});
    }

   private:
    friend class ReplyHandle;
    explicit Guard(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  ReplyHandle() = default;  // answers nothing; for a call that has none
  explicit ReplyHandle(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver))) {}
  ReplyHandle(ReplyHandle&&) noexcept = default;
  ReplyHandle& operator=(ReplyHandle&&) noexcept = default;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;

  // Answers with a JSON text as the success value; consumes the handle.
  void succeed(std::string json) && { take({true, std::move(json)}); }
  // Answers with the error text, as a JSON string, as the failure value; consumes the handle.
  void fail(std::string_view error_text) && { take({false, error_json(error_text)}); }

  // Whether this handle can still answer (it was not consumed, moved from or answered
  // through its guard).
  bool pending() const { return state_ && !state_->answered.load(); }
  Guard guard() const { return Guard(state_); }

  // An error text as a JSON string. Bytes that are not UTF-8 become U+FFFD, so an error
  // always reaches the page.
  static std::string error_json(std::string_view error_text);

 private:
  struct State {
    explicit State(Deliver d) : deliver(std::move(d)) {}
    bool answer(Reply reply) {
      if (answered.exchange(true)) return false;
      if (deliver) deliver(std::move(reply));
      return true;
    }
    std::atomic<bool> answered{false};
    Deliver deliver;
  };

  void take(Reply reply) {
    if (!state_) return;
    std::shared_ptr<State> state = std::move(state_);
    state->answer(std::move(reply));
  }

  std::shared_ptr<State> state_;
};

}  // namespace zintrel::host
