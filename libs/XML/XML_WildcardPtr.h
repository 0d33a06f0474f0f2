// A shared pointer to a typed top-level or extension element.
#pragma once

#include "BASE_Exception.h"
#include "GLO_SmartPtr.h"
#include "XML_Wildcard.h"

namespace xml {

class WildcardPtr_t : public glo::SmartPtr_t<Wildcard_t> {
 public:
  using glo::SmartPtr_t<Wildcard_t>::SmartPtr_t;
  WildcardPtr_t() = default;

  // The held object as a T: a failed assertion when nothing is held, std::bad_cast when
  // the object is of another class.
  template <class T>
  T& Make() const {
    BASE_ASSERT(Get() != nullptr);
    return dynamic_cast<T&>(*Get());
  }
};

}  // namespace xml
