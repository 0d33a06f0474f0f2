// Process-wide library objects are reached through accessor functions that build the
// object on first use:
//
//   Registry_t& Registry() { return glo::Singleton<Registry_t>(); }
//
// The accessor holds the shared singleton lock while it builds the object; that lock does
// nothing, so the language's thread-safe initialisation of function-local statics is the
// real guard. The object is destroyed at process exit.
#pragma once

#include "WIN_Lock.h"

namespace glo {

// The shared singleton lock: a do-nothing critical section.
win::CriticalSection_t& SingletonCriticalSection();

template <class T>
T& Singleton() {
  win::SmartCriticalSection_t guard(&SingletonCriticalSection());
  static T instance;
  return instance;
}

}  // namespace glo
