// The FIT files the decoder tests read, made by tools/fit/make_fit_fixtures.py (an independent
// writer of the file layout) into a private folder, once per test process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FIT_Mesg.h"
#include "FIT_MesgDefinition.h"
#include "FIT_MesgDefinitionListener.h"
#include "FIT_MesgListener.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace fit_test {

inline std::string FixtureScript() { return tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py"; }

// Runs the fixture script with the given names into a fresh folder; name -> file bytes.
inline std::map<std::string, std::string> MakeFixtures(const std::vector<std::string>& names) {
  tlx::test::TempFolder_t folder("fit_fixtures_");
  std::vector<std::string> command = {"/usr/bin/python3", FixtureScript(), folder.Path().string()};
  command.insert(command.end(), names.begin(), names.end());
  std::string messages;
  tlx::test::SpawnOptions_t options;
  options.output = &messages;
  options.mergeErrors = true;
  if (tlx::test::Spawn(command, options) != 0) throw std::runtime_error("make_fit_fixtures.py failed: " + messages);
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().stem().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Every fixture of the small set.
inline const std::map<std::string, std::string>& Fixtures() {
  static const std::map<std::string, std::string> files = MakeFixtures({});
  return files;
}

inline const std::string& Fixture(const std::string& name) {
  const auto it = Fixtures().find(name);
  if (it == Fixtures().end()) throw std::runtime_error("no FIT fixture " + name);
  return it->second;
}

// Keeps a copy of every message and definition it receives.
class Recorder : public fit::MesgListener, public fit::MesgDefinitionListener {
 public:
  void OnMesg(fit::Mesg& mesg) override { mesgs.push_back(mesg); }
  void OnMesgDefinition(fit::MesgDefinition& definition) override { definitions.push_back(definition); }

  std::vector<fit::Mesg> mesgs;
  std::vector<fit::MesgDefinition> definitions;
};

// Field numbers of a message in their order.
inline std::vector<int> FieldNums(const fit::Mesg& mesg) {
  std::vector<int> nums;
  for (const fit::Field& field : mesg.GetFields()) nums.push_back(field.GetNum());
  return nums;
}

}  // namespace fit_test
