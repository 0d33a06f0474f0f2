// The lease that keeps the XML parser library initialised while any XML object lives.
#pragma once

#include <cstdint>
#include <memory>

namespace xml {

class GrammarCache_t;
class MemoryManager_t;

// Owns the memory manager and, for its lifetime, the initialised parser library and the
// process's cache of schema grammars.
class ParserLibWrapper_t {
 public:
  ParserLibWrapper_t();
  ~ParserLibWrapper_t();
  ParserLibWrapper_t(const ParserLibWrapper_t&) = delete;
  ParserLibWrapper_t& operator=(const ParserLibWrapper_t&) = delete;

  MemoryManager_t& Manager() { return *mManager; }
  GrammarCache_t& Grammars() { return *mGrammars; }

 private:
  std::unique_ptr<MemoryManager_t> mManager;
  std::unique_ptr<GrammarCache_t> mGrammars;
};

// Every object that touches the parser library holds one of these for its whole life.
// The first lease initialises the library; it stays initialised for later leases and
// is terminated only when the last lease goes after a workload whose peak memory
// exceeded 10,000,000 bytes.
class Lib_t {
 public:
  Lib_t();
  // A copy is one more lease.
  Lib_t(const Lib_t&);
  Lib_t& operator=(const Lib_t&) { return *this; }
  ~Lib_t();

  // The holder of the one wrapper; empty before the first lease and after termination.
  static std::unique_ptr<ParserLibWrapper_t>& ParserLibWrapper();
  // The number of live leases.
  static uint64_t InstanceCount();

  // Termination threshold for the memory manager's peak.
  static constexpr uint64_t mcTerminatePeak = 10000000ULL;

 private:
  static void Take();
  static uint64_t mInstanceCount;
};

}  // namespace xml
