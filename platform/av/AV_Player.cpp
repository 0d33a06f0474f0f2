/*
 * Gives a source's duration, the composition's taking precedence over the movie's, and holds the
 * out-of-line destructors of the player interfaces.
 */
#include "AV_Player.h"

#include "AV_Asset.h"
#include "AV_MutableComposition.h"

namespace av {

Time_t PlayerSource_t::duration() const {
  if (composition) return composition->duration();
  if (asset) return asset->duration();
  return gcTimeZero;
}

PlayerItem_t::~PlayerItem_t() = default;
PlayerObserver_t::~PlayerObserver_t() = default;
PlayerFrameSink_t::~PlayerFrameSink_t() = default;
Player_t::~Player_t() = default;

}  // namespace av
