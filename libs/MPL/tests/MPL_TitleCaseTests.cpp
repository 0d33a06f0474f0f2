#include <gtest/gtest.h>

#include "MPL_TitleCase.h"

namespace mpl::titlecasetest {

TEST(MplTitleCase, Words) {
  struct Case {
    std::wstring in, out;
  };
  for (Case const& c : {Case{L"", L""}, Case{L"last 7 days", L"Last 7 Days"}, Case{L"size is not micro", L"Size Is Not Micro"},
                        Case{L"the top of the hill", L"The Top of the Hill"}, Case{L"visit USA now", L"Visit USA Now"},
                        Case{L"MCDONALD farm", L"McDonald Farm"}, Case{L"o'brien's", L"O'brien's"},
                        Case{L"terrain ≤ 2.5", L"Terrain ≤ 2.5"}}) {
    std::wstring text = c.in;
    TitleCase(text, 0x08000100u);
    EXPECT_EQ(text, c.out);
  }
}

}  // namespace mpl::titlecasetest
