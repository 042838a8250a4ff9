// The result of one apply or one rollback of a tweak.
#pragma once

#include "common/result.h"

namespace zintrel {

// Success, or an error text for the user. Every applier and every rollback returns one, and so
// do the engine's two dispatchers.
using TweakOutcome = Status;

}  // namespace zintrel
