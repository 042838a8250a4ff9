// What a call carried to a host's event loop answers when the loop went before running it.
#pragma once

#include <type_traits>

#include "common/result.h"

namespace zintrel::window_host {

inline constexpr char kLoopEnded[] = "the application has ended";

template <class T>
struct IsExpected : std::false_type {};
template <class T, class E>
struct IsExpected<Expected<T, E>> : std::true_type {};

// The failure kLoopEnded for a result, else the type's empty value (a null window, an empty
// handle, false).
template <class T>
T answer_of_ended_loop() {
  if constexpr (IsExpected<T>::value) {
    return Fail(kLoopEnded);
  } else {
    return T{};
  }
}

}  // namespace zintrel::window_host
