// A value behind one mutex that remembers a fault: when an exception unwinds through a locked
// region, the lock is poisoned for the life of the process, and later callers are refused the
// value instead of seeing what the faulting operation left half done.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace zintrel {

template <class T>
class PoisonableLock {
 public:
  // Access to the value while the mutex is held. Movable, not copyable; the mutex is released
  // when the last holder goes. Leaving its scope by an exception poisons the lock.
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_at_entry_(other.exceptions_at_entry_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_entry_) {
        owner_->poisoned_.store(true, std::memory_order_release);
      }
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class PoisonableLock;
    explicit Guard(PoisonableLock& owner)
        : owner_(&owner), lock_(owner.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}

    PoisonableLock* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  PoisonableLock() = default;
  explicit PoisonableLock(T value) : value_(std::move(value)) {}
  PoisonableLock(const PoisonableLock&) = delete;
  PoisonableLock& operator=(const PoisonableLock&) = delete;

  // Waits for the mutex; nullopt (with the mutex released again) when the lock is poisoned,
  // also when it was poisoned while this caller waited.
  [[nodiscard]] std::optional<Guard> lock() {
    Guard guard(*this);
    if (is_poisoned()) return std::nullopt;
    return std::optional<Guard>(std::move(guard));
  }

  // Runs `body` on the value while the mutex is held, for a short region called so often that
  // a guard's bookkeeping of exceptions shows: false (and `body` not run) when the lock is
  // poisoned. An exception out of `body` poisons the lock as a guard would, and propagates.
  template <class Body>
  bool with_value(Body&& body) {
    std::lock_guard<std::mutex> held(mutex_);
    if (is_poisoned()) return false;
    try {
      body(value_);
    } catch (...) {
      poisoned_.store(true, std::memory_order_release);
      throw;
    }
    return true;
  }

  bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace zintrel
