// Every test of the program: an alert that nobody answers fails its test after 30 s instead
// of holding the program for ever.
#include <gtest/gtest.h>

#include "TLX_AlertDriver.h"

namespace cw_alert_guard {

const bool kAlertGuardAppended =
    (::testing::UnitTest::GetInstance()->listeners().Append(new tlx::test::UnansweredAlertGuard_t(30000)), true);

}  // namespace cw_alert_guard
