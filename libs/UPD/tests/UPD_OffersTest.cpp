// Offered program updates: which file an answer keeps for the running build.
#include <gtest/gtest.h>

#include "UPD_TestSupport.h"
#include "UPD_Update.h"

namespace upd_offerstest {

const wchar_t* const kPart = L"006-A1234-12";

// Goes through the validating reader, so an offer in these tests has the form a server's answer
// would have. The first response is returned by value and does not depend on the root, which ends
// here. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
updpc2::Response_t Response(const std::string& updates, const char* part = "006-A1234-12") {
  const xml::WildcardPtr_t root =
      updtest::Read(updtest::PcResponses(updtest::PcResponse(part, updates)), updtest::PcMap());
  EXPECT_NE(root.Get(), nullptr);
  return root.Make<updpc2::Responses_t>().responses.at(0);
}

// The flag is true for a release build. Both builds have the same version, so a difference in what
// they keep comes from the flag alone.
const upd::RunningBuild_t kRelease142{base::system::Version_t(1, 4, 2, 0), true};
const upd::RunningBuild_t kBeta142{base::system::Version_t(1, 4, 2, 0), false};

TEST(UpdOffers, TheBuildTypeDecidesWhatIsKept) {
  const updpc2::Response_t response = Response(updtest::PcUpdate("1.4.0.0", "Release") +
                                               updtest::PcUpdate("3.0.0.0", "Beta") +
                                               updtest::PcUpdate("3.1.0.0", "Alpha", 77));
  const upd::Update_t release(response, kPart, kRelease142);
  EXPECT_TRUE(release.Updates().files.empty());
  EXPECT_EQ(release.ProductUpdatesSize(), 0u);
  EXPECT_EQ(release.Version(), base::system::Version_t(1, 4, 0, 0));  // the first Update's
  const upd::Update_t beta(response, kPart, kBeta142);
  ASSERT_EQ(beta.Updates().files.size(), 1u);
  EXPECT_EQ(beta.Updates().files[0].version, base::system::Version_t(3, 0, 0, 0));
  // The size of the kept file alone. The Alpha was given 77 so that it would show in the sum if it
  // were counted.
  EXPECT_EQ(beta.ProductUpdatesSize(), 1024u);
  EXPECT_EQ(beta.PartNumber(), kPart);
}

TEST(UpdOffers, VersionsCompareFieldByFieldAndTheNewestWins) {
  const struct {
    std::string updates;
    base::system::Version_t running;
    const char* kept;  // nullptr: nothing
  } cases[] = {
      {updtest::PcUpdate("1.4.2.0", "Release"), {1, 4, 2, 0}, nullptr},
      {updtest::PcUpdate("1.10.0.0", "Release") + updtest::PcUpdate("1.9.5.0", "Release"), {1, 0, 0, 0}, "1.10.0.0"},
      {updtest::PcUpdate("3.0.0.0", "Release") + updtest::PcUpdate("3.0.1.0", "Release"), {1, 0, 0, 0}, "3.0.1.0"},
      {updtest::PcUpdate("3.0.1.0", "Release") + updtest::PcUpdate("3.0.0.0", "Release"), {1, 0, 0, 0}, "3.0.1.0"},
      {updtest::PcUpdate("65535.0.0.0", "Release") + updtest::PcUpdate("9.0.0.0", "Release"), {1, 0, 0, 0}, "65535.0.0.0"},
      {"", {1, 0, 0, 0}, nullptr},
  };
  for (const auto& c : cases) {
    const upd::Update_t update(Response(c.updates), kPart, upd::RunningBuild_t{c.running, true});
    if (c.kept == nullptr) {
      EXPECT_TRUE(update.Updates().files.empty()) << c.updates;
      EXPECT_EQ(update.ProductUpdatesSize(), 0u);
    } else {
      ASSERT_EQ(update.Updates().files.size(), 1u) << c.updates;
      EXPECT_EQ(base::system::StringFromVersion(update.Updates().files[0].version), base::string::FromUtf8(c.kept));
    }
  }
  // Without any update in the answer there is no first version to report, and the default one
  // stands in.
  EXPECT_EQ(upd::Update_t(Response(""), kPart, kRelease142).Version(), base::system::Version_t());
}

TEST(UpdOffers, AnswerForAnotherPartNumberIsRefused) {
  const updpc2::Response_t response = Response(updtest::PcUpdate("3.0.0.0", "Release"));
  try {
    // Part numbers are compared with regard to case, so one lower-case letter is enough to refuse
    // the answer.
    upd::Update_t(response, L"006-a1234-12", kRelease142);
    FAIL() << "accepted";
  } catch (const upd::InvalidResponse_t& e) {
    // The exception carries the part number of the answer, not the one that was asked for.
    EXPECT_EQ(e.PartNumber(), kPart);
  }
  EXPECT_THROW(upd::Update_t(response, L"006-A1234-11", kRelease142), upd::InvalidResponse_t);
}

// No file and an empty file must be told apart by the list, since the total is 0 for both.
TEST(UpdOffers, ASizeZeroFileIsKeptAndCopiesOwnTheirList) {
  const upd::Update_t update(Response(updtest::PcUpdate("3.0.0.0", "Release", 0)), kPart, kRelease142);
  EXPECT_EQ(update.Updates().files.size(), 1u);
  EXPECT_EQ(update.ProductUpdatesSize(), 0u);

  upd::Update_t copy = update;
  // Both the list and the total of the copy are changed; the original must show neither change.
  copy.Updates().files.clear();
  copy.Updates().totalSize = 99;
  EXPECT_EQ(update.Updates().files.size(), 1u);
  EXPECT_EQ(update.ProductUpdatesSize(), 0u);
}

TEST(UpdOffers, AnAnswerWritesBackAsAValidResponsesDocument) {
  const upd::Update_t update(Response(updtest::PcUpdate("3.0.0.0", "Beta", 5)), kPart, kBeta142);
  // What is written is the answer itself, with its schema's address, and not just the files that
  // were kept.
  xml::OStringStream_t stream;
  update.Write(stream);
  const std::string text = stream.Str();
  EXPECT_TRUE(updtest::XmllintValid(updtest::PcSchema(), text)) << text;
  EXPECT_NE(text.find("PcSoftwareUpdatev2.xsd"), std::string::npos);
  EXPECT_NE(text.find("<Size>5</Size>"), std::string::npos);
  upd::UpdateFile_t odd = update.Updates().files[0];
  // The member is plain text and takes any value. The rule is applied when Xml() turns it into a
  // checked build type, so that is where it throws.
  odd.buildType = L"Final";
  EXPECT_THROW(odd.Xml(), base::except::OutOfRange_t);
}

}  // namespace upd_offerstest
