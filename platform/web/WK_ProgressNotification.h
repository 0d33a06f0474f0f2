// The notification that a web view finished loading its page ("progress finished"), sent
// by the web view with itself as the sender and heard by observers of any sender.
//
// The web view itself (over the toolkit's web engine) posts it when a load ends; code that
// follows page loads registers here without knowing the engine. Observers are called on
// the thread that posts, which for web views is the main thread.
#pragma once

#include <functional>

namespace wk {

using ProgressObserver_t = std::function<void(const void* sender)>;

// Registers the observer; gives a token for RemoveProgressFinishedObserver (never 0).
unsigned long AddProgressFinishedObserver(ProgressObserver_t observer);
void RemoveProgressFinishedObserver(unsigned long token);

// Tells every observer registered now that `sender` finished loading. An observer may
// register or remove observers while it is called.
void PostProgressFinished(const void* sender);

}  // namespace wk
