// The JSON value type with its whole interface. `common/json_write.h`, and through it most
// headers, only declares `Json`, since the library's full header costs every file that reads it
// seconds to compile; include this one where values are built, read or taken apart.
#pragma once

#include <nlohmann/json.hpp>

#include "common/json_write.h"
