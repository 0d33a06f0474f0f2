// Inside the drawing layer only: the Pango layout of a text for the calling thread.
#pragma once

#include <pango/pangocairo.h>

#include "CG_Text.h"

namespace cg::text_private {

// A layout of the text made with the calling thread's font map, with one reference
// that the caller releases (g_object_unref).
PangoLayout* AcquireLayout(const TextLayout_t& text);

}  // namespace cg::text_private
