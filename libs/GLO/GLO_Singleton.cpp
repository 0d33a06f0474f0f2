#include "GLO_Singleton.h"

namespace glo {

win::CriticalSection_t& SingletonCriticalSection() {
  // Never destroyed: accessors of objects that live through exit (the crash context
  // buffer) still take it while static destructors run.
  static win::DummyCriticalSection_t* section = new win::DummyCriticalSection_t();
  return *section;
}

}  // namespace glo
