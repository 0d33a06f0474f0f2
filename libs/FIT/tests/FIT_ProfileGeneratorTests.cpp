// The profile generator refuses tables that would give a broken profile, naming the line.
#include <gtest/gtest.h>

#include <string>

#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace fit_profile_generator_tests {

// Writes the table into the caller's folder, runs the generator on it and returns the exit status.
// Standard error is merged into messages, so a refusal's text can be searched there. The folder
// must outlive the call if the output is to be inspected.
int Generate(const tlx::test::TempFolder_t& folder, const std::string& table, std::string& messages) {
  folder.MakeTextFile("profile.txt", table);
  tlx::test::SpawnOptions_t options;
  options.output = &messages;
  options.mergeErrors = true;
  return tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/fit/gen_fit_profile.py",
                           (folder.Path() / "profile.txt").string(), (folder.Path() / "out").string()},
                          options);
}

// Small, but it exercises the main constructs: scale and units, a sub-field with two reference
// values, a packed field split into 12 + 4 bits with one part going nowhere, and a message without
// fields.
const std::string kGood =
    "mesg first 0\n"
    "  0 kind enum\n"
    "  1 value uint32 scale=10 units=\"m\"\n"
    "    sub alt_value uint16 when kind=1,2\n"
    "  2 packed byte\n"
    "    comp value bits=12 accumulate\n"
    "    comp none bits=4\n"
    "mesg pad 105\n";

TEST(FitProfileGenerator, AcceptsAGoodTable) {
  tlx::test::TempFolder_t folder;
  std::string messages;
  ASSERT_EQ(0, Generate(folder, kGood, messages)) << messages;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out" / "FIT_ProfileTable.cpp"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out" / "FIT_Mesgs.h"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out" / "FIT_ProfileMesgIndex.h"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out" / "FIT_MesgListeners.h"));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out" / "FIT_MesgList.inc"));
}

TEST(FitProfileGenerator, RefusesBrokenTables) {
  struct Case {
    const char* what;
    std::string table;
  };
  // Each table breaks one rule, so a refusal can be put down to that rule.
  const Case cases[] = {
      {"field number used twice", "mesg a 0\n  0 x enum\n  0 y enum\n"},
      {"field name used twice", "mesg a 0\n  0 x enum\n  1 x enum\n"},
      {"unknown base type", "mesg a 0\n  0 x uint24\n"},
      {"message number used twice", "mesg a 0\n  0 x enum\nmesg b 0\n  0 x enum\n"},
      {"sub-field named like a field", "mesg a 0\n  0 x enum\n  1 y uint8\n    sub x uint8 when x=1\n"},
      {"unknown reference field", "mesg a 0\n  0 x enum\n    sub z uint8 when nothing=1\n"},
      {"unknown component target", "mesg a 0\n  0 x byte\n    comp nothing bits=8\n"},
      {"component wider than a value", "mesg a 0\n  0 x byte\n  1 y uint32\n    comp x bits=33\n"},
      {"scale of zero", "mesg a 0\n  0 x uint8 scale=0\n"},
  };
  for (const Case& c : cases) {
    tlx::test::TempFolder_t folder;
    std::string messages;
    EXPECT_EQ(1, Generate(folder, c.table, messages)) << c.what;
    // An uncaught Python exception also exits with 1, so the status alone proves little. The
    // table's name followed by a colon shows that the generator reported a position in it.
    EXPECT_NE(std::string::npos, messages.find("profile.txt:")) << c.what << ": " << messages;
  }
}

}  // namespace fit_profile_generator_tests
