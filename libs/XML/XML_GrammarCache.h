// The process's schema grammars: one pool of grammars per list of schemas, loaded once and
// then locked, so that every parser validating against that list shares it instead of
// loading the schemas again. A locked pool is read-only and may be used by parsers on
// several threads at once. The cache belongs to the parser library's lease holder
// (XML_Lib.h) and goes before the library is terminated.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "XML_XercesFwd.h"

XERCES_CPP_NAMESPACE_BEGIN
class XMLGrammarPool;
XERCES_CPP_NAMESPACE_END

namespace xml {

class GrammarCache_t {
 public:
  // Which schemas, in which order, under which resource folder: the namespaces and
  // resource names of the list, flattened, and the folder the resources are read from.
  using Key_t = std::vector<std::u16string>;
  // Fills a new, unlocked pool with the list's grammars; answers false when loading
  // reported an error, in which case the pool is handed to the caller but not kept.
  using Load_t = std::function<bool(xercesc::XMLGrammarPool& pool)>;

  // A locked pool beyond this many namespace names added by documents since it was locked
  // is dropped from the cache and built anew on next request: every document parsed with a
  // shared pool adds the namespace names it uses to the pool's name table, for the pool's
  // whole life.
  static constexpr unsigned mcMaxAddedNamespaces = 10000;

  GrammarCache_t();
  ~GrammarCache_t();
  GrammarCache_t(const GrammarCache_t&) = delete;
  GrammarCache_t& operator=(const GrammarCache_t&) = delete;

  // The locked pool for `key`, built by `load` when none is cached. The build runs under
  // the cache's lock, so that two parsers never load one list at once. What `load` throws
  // passes through and nothing is cached.
  std::shared_ptr<xercesc::XMLGrammarPool> Pool(const Key_t& key, const Load_t& load);

  // Pools built since the process started, for tests.
  static uint64_t BuildCount();

 private:
  struct Entry_t {
    std::shared_ptr<xercesc::XMLGrammarPool> pool;
    unsigned namespacesAtLock = 0;
  };

  std::mutex mLock;
  std::map<Key_t, Entry_t> mPools;
};

}  // namespace xml
