/*
 * Counts the live leases on the parser library under one lock. A lease that finds no wrapper
 * builds one, which initialises the library and then creates the grammar cache. When the last
 * lease goes, the wrapper stays for the next one unless peak memory passed the threshold.
 */
#include "XML_Lib.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "WIN_Lock.h"
#include "XML_Exception.h"
#include "XML_GrammarCache.h"
#include "XML_MemoryManager.h"

namespace xml {

namespace xml_lib {

win::CriticalSection_t& LibLock() {
  static win::CriticalSection_t lock;
  return lock;
}

}  // namespace xml_lib

ParserLibWrapper_t::ParserLibWrapper_t() : mManager(std::make_unique<MemoryManager_t>()) {
  try {
    xercesc::XMLPlatformUtils::Initialize(1344, 524288, 0, xercesc::XMLUni::fgXercescDefaultLocale,
                                          nullptr, nullptr, mManager.get());
  } catch (const xercesc::XMLException& e) {
    ConvertXmlException(e, std::wstring());
  }
  mGrammars = std::make_unique<GrammarCache_t>();
}

ParserLibWrapper_t::~ParserLibWrapper_t() {
  // The cached grammars belong to the library: they go while it is still initialised (no
  // parser holds one any more, as each holds a lease).
  mGrammars.reset();
  try {
    // The memory manager is a member, destroyed only after this body, so the library can still
    // free its blocks through it.
    xercesc::XMLPlatformUtils::Terminate();
  } catch (...) {
  }
}

uint64_t Lib_t::mInstanceCount = 0;

std::unique_ptr<ParserLibWrapper_t>& Lib_t::ParserLibWrapper() {
  static std::unique_ptr<ParserLibWrapper_t> holder;
  return holder;
}

void Lib_t::Take() {
  win::SmartCriticalSection_t guard(&xml_lib::LibLock());
  auto& holder = ParserLibWrapper();
  // The count rises only after construction, so a wrapper that throws leaves it at zero and the
  // next lease tries again.
  if (mInstanceCount == 0 && !holder) holder = std::make_unique<ParserLibWrapper_t>();
  ++mInstanceCount;
}

Lib_t::Lib_t() { Take(); }

Lib_t::Lib_t(const Lib_t&) { Take(); }

Lib_t::~Lib_t() {
  win::SmartCriticalSection_t guard(&xml_lib::LibLock());
  --mInstanceCount;
  auto& holder = ParserLibWrapper();
  // A peak of exactly 10000000 bytes keeps the library; 10000001 ends it.
  if (mInstanceCount == 0 && holder && holder->Manager().PeakBytes() > mcTerminatePeak) {
    holder.reset();
  }
}

uint64_t Lib_t::InstanceCount() {
  win::SmartCriticalSection_t guard(&xml_lib::LibLock());
  return mInstanceCount;
}

}  // namespace xml
