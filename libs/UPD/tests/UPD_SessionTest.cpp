// The update session against a loopback server: paths, the form body, answers of every
// kind and the time-out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BASE_Utf.h"
#include "NET_HttpExceptions.h"
#include "NET_UriParam.h"
#include "NET_XmlRequest.h"
#include "THR_Cancel.h"
#include "TLX_HttpServer.h"
#include "UPD_FirmwareUpdates.h"
#include "UPD_Settings.h"
#include "UPD_TestSupport.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"

namespace upd_sessiontest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// The debug log is on for the whole test program, made so before any test writes to it.
class DebugLogOn_t : public ::testing::Environment {
 public:
  // The framework runs this once, after main has started and ahead of the first test.
  void SetUp() override { win::Registry().ShowDebug().Set(true); }
};
// The framework takes ownership of the environment and deletes it, so nothing here may. Being
// initialised at namespace scope, it is registered before the tests are run.
const ::testing::Environment* const kDebugLogOn = ::testing::AddGlobalTestEnvironment(new DebugLogOn_t);

// Points the update web server at the loopback server for the test's lifetime.
class UpdSession : public ::testing::Test {
 protected:
  // The server has to exist first, because its port is known only then. The tests call this before
  // they make their session, so that the session finds the loopback address in the settings.
  void Serve(HttpServer_t::Handler_t handler) {
    mServer = std::make_unique<HttpServer_t>(std::move(handler));
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                   static_cast<unsigned int>(mServer->Port()));
  }
  // Runs after a failed assertion too, so no later test meets the address of a server that is
  // gone. The path is written by one test only but is removed here for all.
  void TearDown() override {
    win::SettingsKey().Delete(L"UpdateWebServer");
    win::SettingsKey().Delete(L"UpdateServerPort");
    win::TalvexLocalMachineKey().Delete(L"UpdateUrlPath");
  }
  // The requests are all alike; only their number matters. A count of 0 gives a root without
  // children.
  static updpc2::Requests_t PcRequests(size_t count) {
    xml::Vector_t<updpc2::Request_t> requests;
    for (size_t i = 0; i < count; ++i)
      requests.push_back(updpc2::Request_t(updpc2::PartNumber_t(L"006-A1234-12"),
                                           updpc2::Version_t(1, 4, 2, 0, updpc2::BuildType_t(L"Release")), 0));
    return updpc2::Requests_t(requests);
  }
  // The document of a posted body: "req=" and the form encoding undone.
  static std::string Document(const std::string& body) {
    EXPECT_EQ(body.rfind("req=", 0), 0u);
    std::string out;
    // Starts behind the four characters of "req=".
    for (size_t i = 4; i < body.size(); ++i) {
      // "%3c" becomes "<": the two digits are read as base 16 and skipped, and the loop's own step
      // passes the last of them. The bound keeps a cut-off escape at the end from being read
      // beyond the body.
      if (body[i] == '%' && i + 2 < body.size()) {
        out += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += body[i];
      }
    }
    return out;
  }

  // Held by pointer so that a test can take the server down while its session lives on.
  std::unique_ptr<HttpServer_t> mServer;
  thr::CancelRequestedFunctor_t mNever;
};

TEST_F(UpdSession, PostsTheDocumentAsAFormFieldToTheServlets) {
  Serve([](const HttpRequest_t& r) {
    // The answer must fit the schema of the question, and the servlet's name in the target tells
    // which one was asked.
    if (r.target.find("WF") != std::string::npos) return HttpReply_t(200, updtest::UnitResponses(""));
    return HttpReply_t(200, updtest::PcResponses(""));
  });
  upd::ServerSession_t session;
  EXPECT_TRUE(session.PostUpdateRequestsNoProgress(PcRequests(2), mNever).responses.empty());
  EXPECT_TRUE(session.PostUpdateRequestsNoProgress(updunit3::Requests_t(xml::Vector_t<updunit3::Request_t>()), mNever)
                  .responses.empty());
  win::TalvexLocalMachineKey().Delete(L"UpdateUrlPath");
  // An empty path is not the same as an absent one: absent gives "/support", empty gives no prefix
  // at all. The session was made before this write and still follows it, so the path is looked up
  // for each post.
  win::reg_detail::Stored_t<std::wstring>::Write(win::TalvexLocalMachineKey(), L"UpdateUrlPath", L"");
  session.PostUpdateRequestsNoProgress(PcRequests(0), mNever);

  const std::vector<HttpRequest_t> requests = mServer->Requests();
  // Asserted, since the lines below index the three requests.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/support/PCSoftwareUpdate.jsp");
  EXPECT_EQ(requests[1].target, "/support/WFSoftwareUpdate.jsp");
  EXPECT_EQ(requests[2].target, "/PCSoftwareUpdate.jsp");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
  // Every byte other than a letter or digit is "%" and two lower-case hex digits.
  for (const HttpRequest_t& r : requests) {
    // The field name and its "=" are not encoded, so the check starts behind them.
    for (size_t i = 4; i < r.body.size(); ++i) {
      const char c = r.body[i];
      if (c == '%') {
        // Guards the two reads that follow.
        ASSERT_LT(i + 2, r.body.size());
        for (size_t k = i + 1; k <= i + 2; ++k) EXPECT_TRUE(std::isdigit(r.body[k]) || (r.body[k] >= 'a' && r.body[k] <= 'f'));
        i += 2;
      } else {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
      }
    }
  }
  const std::string first = Document(requests[0].body);
  // Undoing the encoding must give back the serialised document byte for byte.
  EXPECT_EQ(first, net::SerializeXml(PcRequests(2)));
  EXPECT_TRUE(updtest::XmllintValid(updtest::PcSchema(), first)) << first;
  const std::string unit = Document(requests[1].body);
  // Without children the root is written as one self-closed element.
  EXPECT_NE(unit.find("<Requests xmlns=\"http://www.talvex.com/xmlschemas/UnitSoftwareUpdate/v3\"/>"),
            std::string::npos)
      << unit;
  // The encoding works on UTF-8 bytes, so the accented letter takes two escapes, and a space
  // becomes "%20" and not "+".
  EXPECT_EQ(net::UrlEncodeString("a&\xC3\xA9 Z9"), "a%26%c3%a9%20Z9");
}

TEST_F(UpdSession, AnswersThatAreNoResponsesDocument) {
  // The handler holds a reference to this text, so one server can give a different answer to each
  // post. It must be set before the post is made.
  std::string answer;
  Serve([&answer](const HttpRequest_t&) { return HttpReply_t(200, answer); });
  upd::ServerSession_t session;
  // The status is still 200; the text of the body alone makes this a refused request. The
  // exception then carries the document that was sent.
  answer = "400 Bad Request";
  try {
    session.PostUpdateRequestsNoProgress(PcRequests(1), mNever);
    FAIL();
  } catch (const net::InvalidRequest_t& e) {
    EXPECT_EQ(e.Request(), net::SerializeXml(PcRequests(1)));
  }
  // None of these texts is a document of the schema, the empty one included. The two wrong
  // exceptions are caught ahead of the expected one, so they count as failures even if one of them
  // derives from it.
  for (const char* text : {"<html><body>Not here</body></html>", "", "Service down"}) {
    answer = text;
    try {
      session.PostUpdateRequestsNoProgress(PcRequests(1), mNever);
      FAIL() << text;
    } catch (const net::InvalidRequest_t&) {
      FAIL() << text;
    } catch (const upd::InvalidResponse_t&) {
      FAIL() << text;
    } catch (const net::InvalidResponse_t& e) {
      EXPECT_TRUE(e.Request().empty());
    }
  }
  // A valid Requests document as the answer.
  answer = net::SerializeXml(PcRequests(1));
  // This answer passes the validating parse but has the wrong root. That is a different exception
  // from the one for unreadable text, and its message quotes both documents.
  try {
    session.PostUpdateRequestsNoProgress(PcRequests(1), mNever);
    FAIL();
  } catch (const upd::InvalidResponse_t& e) {
    EXPECT_EQ(e.PartNumber(), L"006-A1234-12");
    const std::wstring message = e.Message();
    EXPECT_NE(message.find(L"Request=<?xml"), std::wstring::npos) << message;
    EXPECT_NE(message.find(L"Response=<?xml"), std::wstring::npos) << message;
  }
  // An answer beyond the bound is refused as an invalid answer.
  answer = updtest::PcResponses("<!--" + std::string(net::kMaxXmlAnswerBytes, 'x') + "-->");
  // The padding is an XML comment as long as the bound itself, so the whole answer exceeds it
  // while staying well-formed and valid. Its size is the only reason to refuse it.
  EXPECT_THROW(session.PostUpdateRequestsNoProgress(PcRequests(1), mNever), net::InvalidResponse_t);
}

TEST_F(UpdSession, AnAnswerHeldPastTheTimeOutIsATimeOut) {
  // The answer is held for 4000 against limits of 1000, a margin wide enough for a slow machine.
  Serve([](const HttpRequest_t&) { return HttpReply_t(200, updtest::PcResponses(""), {}, 4000); });
  upd::ServerSession_t session(1000, 1000);
  EXPECT_THROW(session.PostUpdateRequestsNoProgress(PcRequests(1), mNever), net::ConnectionTimeout_t);
  mServer.reset();  // no server: a communication error
  // Only the common base type is expected, since how a refused connection is reported may differ.
  EXPECT_THROW(session.PostUpdateRequestsNoProgress(PcRequests(1), mNever), net::Exception_t);
}

TEST_F(UpdSession, TheRequestAndTheAnswerAreLogged) {
  // Relies on the environment at the top of the file. With the log off there would be nothing to
  // read back.
  ASSERT_TRUE(win::DebugServer().IsOn());
  // The XML comment does not change the meaning of the answer but gives it a text that can be
  // found in the log.
  Serve([](const HttpRequest_t&) { return HttpReply_t(200, updtest::PcResponses("<!-- the answer -->")); });
  upd::ServerSession_t session;
  session.PostUpdateRequestsNoProgress(PcRequests(1), mNever);
  win::DebugServer().PrintStr("\n");
  std::ifstream in(base::string::ToUtf8(win::DebugServer().Path()));
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("<PartNumber>006-A1234-12</PartNumber>"), std::string::npos);
  EXPECT_NE(log.str().find("the answer"), std::string::npos);
}

TEST_F(UpdSession, DeviceChecksThroughTheRealClient) {
  std::string answer = updtest::UnitResponses("");
  Serve([&answer](const HttpRequest_t&) { return HttpReply_t(200, answer); });
  upd::ServerSession_t session;
  // Without products a request is still posted, with an empty root, and its empty answer gives no
  // records.
  EXPECT_TRUE(upd::GetFirmwareUpdates(session, {}, mNever).empty());
  ASSERT_EQ(mServer->RequestCount(), 1u);
  EXPECT_EQ(Document(mServer->Requests()[0].body).find("<Request>"), std::string::npos);

  // Two products of one part number: two requests, each with only its first region; every
  // Response goes to the first product.
  std::vector<upd::UnitProduct_t> products = {upd::UnitProduct_t(L"a", L"Cam A", L"006-B1234-00", L"USB"),
                                              upd::UnitProduct_t(L"b", L"Cam B", L"006-B1234-00", L"Serial")};
  // The second region, 2, is there to be left out: the document sent must not contain it.
  products[0].AddRegion(upd::UnitRegion_t(14, 3, 60));
  products[0].AddRegion(upd::UnitRegion_t(2, 1, 0));
  products[1].AddRegion(upd::UnitRegion_t(14, 2, 5));
  const std::string response =
      "<Response><RequestedPartNumber>006-B1234-00</RequestedPartNumber><LicenseLocation>l</LicenseLocation>"
      "</Response>";
  // The same Response twice, one for each request. As it holds no Update, the records below show
  // version "0.0" and size 0.
  answer = updtest::UnitResponses(response + response);
  const std::vector<upd::UnitFirmwareUpdate_t> records = upd::GetFirmwareUpdates(session, products, mNever);
  // One record for each Response, although both name the same product.
  ASSERT_EQ(records.size(), 2u);
  for (const upd::UnitFirmwareUpdate_t& record : records) {
    EXPECT_EQ(record.productName, L"Cam A");
    EXPECT_EQ(record.versionText, L"0.0");
    EXPECT_EQ(record.totalSize, 0u);
  }
  // The second post of this test; the first was the one without products.
  const std::string sent = Document(mServer->Requests().at(1).body);
  EXPECT_TRUE(updtest::XmllintValid(updtest::UnitSchema(), sent)) << sent;
  size_t requests = 0;
  // The search moves on by one character from each hit, so it cannot find the same one again. The
  // root's "<Requests" is not counted.
  for (size_t at = sent.find("<Request>"); at != std::string::npos; at = sent.find("<Request>", at + 1)) ++requests;
  EXPECT_EQ(requests, 2u);
  EXPECT_EQ(sent.find("<RegionId>2</RegionId>"), std::string::npos);
  // Belongs to the second product, so its request was not folded into the first one's.
  EXPECT_NE(sent.find("<TransferType>Serial</TransferType>"), std::string::npos);

  // A Response that names no product, and a part number outside its pattern.
  answer = updtest::UnitResponses(
      "<Response><RequestedPartNumber>006-B9999-00</RequestedPartNumber><LicenseLocation>l</LicenseLocation>"
      "</Response>");
  EXPECT_THROW(upd::GetFirmwareUpdates(session, products, mNever), upd::InvalidResponse_t);
  // The part number is empty and can be refused only when the request is built, as the product
  // itself accepts it.
  std::vector<upd::UnitProduct_t> odd = {upd::UnitProduct_t(L"a", L"Cam", L"", L"USB")};
  odd[0].AddRegion(upd::UnitRegion_t(14, 1, 0));
  const size_t before = mServer->RequestCount();
  EXPECT_THROW(upd::GetFirmwareUpdates(session, odd, mNever), base::except::OutOfRange_t);
  // The exception must come before anything is sent, so the server's count has not moved.
  EXPECT_EQ(mServer->RequestCount(), before);
}

}  // namespace upd_sessiontest
