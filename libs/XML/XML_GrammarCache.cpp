#include "XML_GrammarCache.h"

#include <atomic>

#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/StringPool.hpp>

namespace xml {

namespace xml_grammarcache {

std::atomic<uint64_t> gBuildCount{0};

unsigned NamespaceCount(xercesc::XMLGrammarPool& pool) { return pool.getURIStringPool()->getStringCount(); }

}  // namespace xml_grammarcache

GrammarCache_t::GrammarCache_t() = default;

GrammarCache_t::~GrammarCache_t() = default;

std::shared_ptr<xercesc::XMLGrammarPool> GrammarCache_t::Pool(const Key_t& key, const Load_t& load) {
  std::lock_guard<std::mutex> guard(mLock);
  auto found = mPools.find(key);
  if (found != mPools.end()) {
    if (xml_grammarcache::NamespaceCount(*found->second.pool) - found->second.namespacesAtLock <=
        mcMaxAddedNamespaces) {
      return found->second.pool;
    }
    // Parsers still using the old pool keep it until they go.
    mPools.erase(found);
  }
  // Allocated from the parser library's memory manager, as a parser's own pool is.
  std::shared_ptr<xercesc::XMLGrammarPool> pool(
      new xercesc::XMLGrammarPoolImpl(xercesc::XMLPlatformUtils::fgMemoryManager));
  ++xml_grammarcache::gBuildCount;
  const bool loaded = load(*pool);
  pool->lockPool();
  if (loaded) mPools[key] = Entry_t{pool, xml_grammarcache::NamespaceCount(*pool)};
  return pool;
}

uint64_t GrammarCache_t::BuildCount() { return xml_grammarcache::gBuildCount.load(); }

}  // namespace xml
