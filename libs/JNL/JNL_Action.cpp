#include "JNL_Action.h"

namespace jnl {

Action_t::~Action_t() = default;

bool Action_t::StartPlayback() const { return false; }

bool Action_t::StopPlayback() const { return false; }

void Action_t::Cleanup() {}

}  // namespace jnl
