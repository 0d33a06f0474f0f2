// The errors of a service answer that does not fit the request.
#include <gtest/gtest.h>

#include "NETWORK_Exception.h"

namespace network_exceptiontest {

TEST(NetworkExceptions, MessagesAndFamily) {
  const net::InvalidResponse_t both("f.cpp", 1, "req=a", "<html>\xC3\xA9");
  EXPECT_EQ(both.Message(), L"Request=req=a\nResponse=<html>\u00C3\u00A9\n");
  EXPECT_EQ(net::InvalidResponse_t("f.cpp", 1, "", "x").Message(), L"Response=x\n");
  EXPECT_EQ(net::InvalidResponse_t("f.cpp", 1, "", "").Message(), L"");
  const net::InvalidRequest_t refused("f.cpp", 2, "req=b");
  EXPECT_EQ(refused.Message(), L"Request=req=b\n");
  EXPECT_EQ(refused.Request(), "req=b");
  // A refused request is caught as an invalid answer, and both as errors of the layer.
  try {
    BASE_THROW(net::InvalidRequest_t, "q");
  } catch (const net::InvalidResponse_t& e) {
    EXPECT_EQ(e.Request(), "q");
  }
  EXPECT_THROW(BASE_THROW(net::InvalidResponse_t, "", ""), glo::Exception_t);
}

}  // namespace network_exceptiontest
