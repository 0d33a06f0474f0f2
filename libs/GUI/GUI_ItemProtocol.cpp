/*
 * Anchors the item interface by defining its virtual destructor out of line.
 */
#include "GUI_ItemProtocol.h"

GUIItemProtocol::~GUIItemProtocol() = default;
