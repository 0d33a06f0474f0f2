/*
 * Defaults that suit an ordinary edit: it bounds no transaction and needs no cleanup.
 */
#include "JNL_Action.h"

namespace journal {

Action_t::~Action_t() = default;

bool Action_t::StartPlayback() const { return false; }

bool Action_t::StopPlayback() const { return false; }

void Action_t::Cleanup() {}

}  // namespace journal
