// Seeds of the conversion reply target: the worker tests' replies, plain and gzip-packed
// (marked "gzip", and once marked "GZIP"), and replies of the tests' fake service.
#include "FUZZ_Seeds.h"
#include "KAV_BaiduReplySamples.h"
#include "KAV_BaiduTestSupport.h"

namespace tlx::fuzz {

Seeds_t KavBaiduReplySeeds() {
  Seeds_t seeds;
  constexpr uint8_t kThreePositions = 3 << 2;
  for (auto const& sample : kav_baidu_test::ReplySamples()) {
    seeds.emplace_back(std::string("plain-") + sample.name, WithOptions(kThreePositions, BytesOf(sample.reply)));
    seeds.emplace_back(std::string("gzip-") + sample.name,
                       WithOptions(kThreePositions | 1, BytesOf(kav_baidu_test::Gzip(sample.reply))));
  }
  seeds.emplace_back("upper-case-gzip", WithOptions(kThreePositions | 2, BytesOf(kav_baidu_test::Gzip(
                                                                             kav_baidu_test::ReplySamples()[0].reply))));
  seeds.emplace_back("fake-service-batch",
                     WithOptions(5 << 2, BytesOf(kav_baidu_test::FakeReply("/geoconv/v1/?coords=1.5,2.5;3,4;5.25,6;7,8;9,10"))));
  return seeds;
}

}  // namespace tlx::fuzz
