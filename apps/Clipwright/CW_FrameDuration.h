// The length of one frame, which several editor pages step by: app::FrameDuration of the
// editor's movie helpers (1 over the frame rate truncated to a whole time scale).
#pragma once

#include "PROJECT_AppMovies.h"
