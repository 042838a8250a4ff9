// Errors as values: a fallible function returns its value or an error, never throws across a
// module boundary. `Result<T>` carries an English error text, which is what reaches the user.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zintrel {

// Wraps an error so that `return Fail(...)` reads as what it is at the call site.
template <class E>
struct Failure {
  E error;
};

template <class E>
Failure<std::decay_t<E>> Fail(E&& error) {
  return {std::forward<E>(error)};
}
inline Failure<std::string> Fail(const char* error) { return {std::string(error)}; }

// Holds either a value of T or an error of E. Accessing the wrong side is a programming error.
template <class T, class E>
class [[nodiscard]] Expected {
 public:
  Expected(T value)
      : data_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Expected> &&
                                              !std::is_same_v<std::decay_t<U>, T>>>
  Expected(U&& value) : data_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G&&>>>
  Expected(Failure<G> failure)  // NOLINT: implicit by design
      : data_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(data_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(data_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(data_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const& {
    assert(!ok());
    return std::get<1>(data_);
  }
  E&& error() && {
    assert(!ok());
    return std::get<1>(std::move(data_));
  }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : T(std::forward<U>(fallback));
  }

 private:
  std::variant<T, E> data_;
};

// Success carries nothing; only the error side holds data.
template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  template <class G, class = std::enable_if_t<std::is_constructible_v<E, G&&>>>
  Expected(Failure<G> failure) : error_(E(std::move(failure.error))) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const& {
    assert(!ok());
    return *error_;
  }
  E&& error() && {
    assert(!ok());
    return std::move(*error_);
  }

 private:
  std::optional<E> error_;
};

template <class T>
using Result = Expected<T, std::string>;
using Status = Expected<void, std::string>;

inline Status Ok() { return {}; }

}  // namespace zintrel
