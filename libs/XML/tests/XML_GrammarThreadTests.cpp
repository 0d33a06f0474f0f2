// Parsers on several threads at once validating against one list share one locked pool of
// grammars and judge every document as a single parser does.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "XML_Exception.h"
#include "XML_GrammarCache.h"
#include "XML_IStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "XML_TestSupport.h"

namespace xml_grammarthreadtests {

std::string Library(int i, bool valid) {
  const std::string stars = valid ? std::to_string(i % 200) : std::to_string(300 + i);
  return "<?xml version='1.0'?>\n<Library xmlns='urn:talvex:test:library' version='1'>\n<Name>n" +
         std::to_string(i) + "</Name>\n<Extensions><r:Rating xmlns:r='urn:talvex:test:rating' xmlns:t" +
         std::to_string(i) + "='urn:thread:" + std::to_string(i) + "' stars='" + stars +
         "'/></Extensions></Library>\n";
}

// The message of the read's failure; empty when the document is valid.
std::wstring Verdict(const std::string& text, const xml::SchemaList_t& schemas) {
  xml::IStringStream_t stream(text, xml::NamespaceMap_t());
  try {
    xml::Reader_t reader(stream.InputSource(), schemas);
    if (reader.Node().NodeName() != u"Library") return L"wrong root";
  } catch (const xml::ParseException_t& e) {
    return e.Message().empty() ? L"(no message)" : e.Message();
  }
  return std::wstring();
}

TEST(XmlGrammarThreads, ParsersOnSeveralThreadsShareOnePoolAndJudgeAlike) {
  // The test schemas in a folder of the test's own, so that the threads race to build
  // the pool.
  const xmltest::TempDir_t folder;
  for (const char* name : {"library.xsd", "rating.xsd", "track.xsd"}) {
    xmltest::WriteFile(folder.Path() + "/" + name, xmltest::ReadFile(xmltest::DataDir() + "/" + name));
  }
  xmltest::UseTestBundle(folder.Path());
  xml::Lib_t lease;
  xml::SchemaList_t list;
  list.Add(u"urn:talvex:test:rating", {L"xmltest", L"rating.xsd"});
  list.Add(u"urn:talvex:test:library", {L"xmltest", L"library.xsd"});
  list.Add(u"urn:talvex:test:track", {L"xmltest", L"track.xsd"});

  constexpr int kThreads = 4;
  constexpr int kDocuments = 24;
  const uint64_t before = xml::GrammarCache_t::BuildCount();
  std::vector<std::vector<std::wstring>> verdicts(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kDocuments; ++i) verdicts[t].push_back(Verdict(Library(i, i % 3 != 0), list));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 1);

  // The verdicts of parses on this thread alone are the reference.
  for (int i = 0; i < kDocuments; ++i) {
    const std::wstring expected = Verdict(Library(i, i % 3 != 0), list);
    EXPECT_EQ(expected.empty(), i % 3 != 0) << i << ": " << expected;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(verdicts[t][i], expected) << "thread " << t << ", document " << i;
  }
  xmltest::UseTestBundle();
}

}  // namespace xml_grammarthreadtests
