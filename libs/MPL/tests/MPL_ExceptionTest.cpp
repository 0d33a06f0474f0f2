// The map layer's exceptions and the check of engine status codes.
#include <gtest/gtest.h>

#include "GLO_Blackbox.h"
#include "MPL_Exception.h"

namespace {

// Whether a code passes depends on the kind: 3 passes as an end or as anything but failure, yet
// throws where only success will do.
TEST(MplMdbAssert, CodesThatPassForTheirKind) {
  struct Case_t {
    int code;
    mpl::MdbReturnCodes_t kind;
  };
  for (Case_t c : {Case_t{0, mpl::MdbSuccessOnly}, {0, mpl::MdbSuccessOrEnd}, {0, mpl::MdbAnyButFailure},
                   {3, mpl::MdbSuccessOrEnd}, {4, mpl::MdbSuccessOrEnd}, {2, mpl::MdbAnyButFailure},
                   {3, mpl::MdbAnyButFailure}}) {
    EXPECT_NO_THROW(mpl::MdbAssert(c.code, "libs/MPL/x", 1, c.kind, 7)) << c.code << " " << c.kind;
  }
  // One rejected code for each kind; 2 passes as MdbAnyButFailure above but throws here as
  // MdbSuccessOrEnd.
  for (Case_t c : {Case_t{3, mpl::MdbSuccessOnly}, {2, mpl::MdbSuccessOrEnd}, {1, mpl::MdbAnyButFailure}}) {
    EXPECT_THROW(mpl::MdbAssert(c.code, "libs/MPL/x", 1, c.kind, 7), mpl::MdbException_t) << c.code << " " << c.kind;
  }
}

// A failed check reports twice, in the exception's text and in the blackbox, and the two differ:
// map 0 drops the map line from the message, while the blackbox still records "Map: 0".
TEST(MplMdbAssert, TextSubIdAndDiagnosticLine) {
  try {
    mpl::MdbAssert(3, "libs/MPL/caller", 42, mpl::MdbSuccessOnly, 7);
    // Reached only when nothing was thrown; FAIL returns from the test at once, so the later
    // checks are skipped.
    FAIL();
  } catch (mpl::MdbException_t const& e) {
    EXPECT_EQ(L"Map: 7\nError code: 3\n", e.Message());
    EXPECT_EQ("3", e.SubId());
    EXPECT_EQ("libs/MPL/caller", e.File());
    EXPECT_EQ(42, e.Line());
  }
  EXPECT_NE(std::string::npos, glo::Blackbox().CurrentText().find(" Error: 3 Map: 7\n File: libs/MPL/caller Line: 42"));
  try {
    mpl::MdbAssert(1, "libs/MPL/caller", 43, mpl::MdbAnyButFailure, 0);
    FAIL();
  } catch (mpl::MdbException_t const& e) {
    EXPECT_EQ(L"Error code: 1\n", e.Message());
  }
  EXPECT_NE(std::string::npos, glo::Blackbox().CurrentText().find(" Error: 1 Map: 0\n File: libs/MPL/caller Line: 43"));
  // The overload for a bool has no engine status to pass on: true is silent, and false gives error
  // code 1 in the message.
  EXPECT_NO_THROW(mpl::MdbAssert(true, "libs/MPL/caller", 44, 9));
  try {
    mpl::MdbAssert(false, "libs/MPL/caller", 45, 9);
    FAIL();
  } catch (mpl::MdbException_t const& e) {
    EXPECT_EQ(L"Map: 9\nError code: 1\n", e.Message());
  }
  EXPECT_NE(std::string::npos, glo::Blackbox().CurrentText().find(" Map: 9\n File: libs/MPL/caller Line: 45"));
}

TEST(MplExceptions, SearchTextAndTheFamily) {
  mpl::SearchException_t const search("libs/MPL/x", 2, 1, L"MAIN");
  EXPECT_EQ(L"Error code: 1\nString: MAIN\n", search.Message());
  // Runs the thrower once for each base class, so 2 means that both handlers matched. A type
  // outside either base would escape the lambda instead of returning a lower count.
  auto caught = [](auto&& thrower) {
    int kinds = 0;
    try {
      thrower();
    } catch (mpl::Exception_t const&) {
      ++kinds;
    }
    try {
      thrower();
    } catch (glo::Exception_t const&) {
      ++kinds;
    }
    return kinds;
  };
  EXPECT_EQ(2, caught([] { throw mpl::Exception_t("f", 1, L"t"); }));
  EXPECT_EQ(2, caught([] { throw mpl::MdbException_t("f", 1, 2, L"t"); }));
  EXPECT_EQ(2, caught([] { throw mpl::SearchException_t("f", 1, 2, L"t"); }));
  EXPECT_EQ(2, caught([] { throw mpl::MapException_t("f", 1, L"t"); }));
  EXPECT_EQ(2, caught([] { throw mpl::MapClipLayersException_t("f", 1, L"t"); }));
  EXPECT_EQ(2, caught([] { throw mpl::MapCardExtentsException_t("f", 1, L"t"); }));
  // The search exception is also caught as an MdbException_t, which the count above does not show.
  EXPECT_THROW(throw mpl::SearchException_t("f", 1, 2, L"t"), mpl::MdbException_t);
}

}  // namespace
