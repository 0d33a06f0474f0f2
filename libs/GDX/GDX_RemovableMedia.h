// A mounted removable volume (a memory card, a stick) as a device.
#pragma once

#include "impl/GDX_RemovableMedia.h"
