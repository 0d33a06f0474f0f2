// Following network links against a loopback server: what is fetched, how often, what is
// copied where, the caller's leave to fetch, and the warnings of links not taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

#include "GDB_SideFileFolders.h"
#include "KML_Document.h"
#include "KML_Reader.h"
#include "KmlTestSupport.h"
#include "TLX_HttpServer.h"
#include "WIN_Folders.h"

namespace kml_networklinktest {

using namespace kmltest;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Reads local KML files whose links point to a small HTTP server inside the test, and compares the
// overlays, warnings, requests and files that result. The server answers from the fixture folder
// unless a test sets an override. The reader asks a permission callback before it fetches; the
// fixture installs one that notes each question and answers with a flag the tests can change.
// Permission and limits are set for the library as a whole and not per read, so they are reset
// after each test.
class KmlNetworkLink : public KmlTest_t {
 protected:
  KmlNetworkLink()
      : mServer([this](const HttpRequest_t& request) {
          // Takes what follows the last slash. Without a slash, npos + 1 wraps to 0 and the whole
          // target is used.
          const std::string name = request.target.substr(request.target.rfind('/') + 1);
          if (mOverride) return mOverride(request);
          const fs::path file = Fixtures() / "served" / name;
          // A name with no fixture file gets a 404, which is how the tests produce a link that
          // fails.
          if (name.empty() || !fs::is_regular_file(file)) return HttpReply_t(404, "missing");
          // The fixtures hold a marker in place of the server's address, which is known only while
          // the test runs.
          return HttpReply_t(200, WithBase(ReadBytes(file)));
        }) {
    // The caller allows every read's links to the server; the questions are counted.
    kml::SetNetworkLinkPermission([this](const std::wstring& document, const std::wstring& url) {
      mAsked.emplace_back(document, url);
      return mAllow;
    });
  }
  void TearDown() override {
    // The callback refers to this object, so it must be taken out before the object is destroyed.
    kml::SetNetworkLinkPermission(nullptr);
    kml::SetNetworkLinkLimits(kml::NetworkLinkLimits_t());
    KmlTest_t::TearDown();
  }

  std::string Base() const { return mServer.Url(""); }
  std::string WithBase(std::string text) const {
    // Each search begins again at the start, and 6 is the length of the marker. The loop ends
    // because the address put in does not contain the marker itself.
    for (size_t at; (at = text.find("{BASE}")) != std::string::npos;) text.replace(at, 6, Base());
    return text;
  }
  // A local KML file in the test's folder whose own overlay is followed by links to hrefs.
  fs::path LocalFile(const std::vector<std::string>& hrefs, const std::string& name = "local.kml") {
    std::string body = "<GroundOverlay><name>Own</name></GroundOverlay>";
    for (const std::string& href : hrefs) body += "<NetworkLink><Link><href>" + href + "</href></Link></NetworkLink>";
    const fs::path file = Own() / "reading" / name;
    WriteBytes(file, "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>" + body + "</Document></kml>");
    return file;
  }
  struct Result_t {
    std::vector<std::wstring> names;
    std::vector<std::wstring> warnings;
  };
  // Names and warnings are copied out before the document is released at the end of the function.
  // An overlay without a name appears as "?", so that it still counts in the comparison.
  Result_t Read(const fs::path& file) {
    glo::AutoPtr<kml::DocumentIntf_t> document = kml::ReadDocument(W(file), W(file.parent_path()) + L"/");
    Result_t result;
    if (document.get() == nullptr) {
      ADD_FAILURE() << "no document";
      return result;
    }
    for (const auto& overlay : document->GroundOverlays()) result.names.push_back(overlay.name.value_or(L"?"));
    result.warnings = document->Warnings();
    return result;
  }
  std::wstring Warning(const std::string& href) const {
    // The link is quoted as it stands in the document, not resolved or normalised.
    return Text(L"crl", L"IDS_CRL_NETWORKLINK_LOAD_ERR") + L": " + base::string::FromUtf8(href);
  }
  std::map<std::string, int> Fetches() const {
    std::map<std::string, int> count;
    // Counts requests since the server was started, so a test with several reads sees them added
    // up.
    for (const HttpRequest_t& request : mServer.Requests()) ++count[request.target];
    return count;
  }

  std::function<HttpReply_t(const HttpRequest_t&)> mOverride;
  bool mAllow = true;
  std::vector<std::pair<std::wstring, std::wstring>> mAsked;
  // Declared last, so it is built after the members its callback uses and destroyed before them.
  HttpServer_t mServer;
};

TEST_F(KmlNetworkLink, LinkedOverlaysFollowAndAFailedLinkWarnsOnce) {
  for (const char* version : {"v2.0", "v2.1", "v2.2"}) {
    SCOPED_TRACE(version);
    const fs::path file = Own() / version / "net.kml";
    WriteBytes(file, WithBase(ReadBytes(Fixtures() / "net" / (std::string(version) + ".kml"))));
    const Result_t result = Read(file);
    // A linked document's overlays come after those of the document that links to it.
    EXPECT_EQ(result.names, (std::vector<std::wstring>{L"Own", L"Linked"}));
    EXPECT_EQ(result.warnings, (std::vector<std::wstring>{Warning(Base() + "/missing.kml")}));
  }
}

TEST_F(KmlNetworkLink, ALinkTheBindingCannotParseWarnsAndTheReadGoesOn) {
  glo::AutoPtr<kml::DocumentIntf_t> document =
      kml::ReadDocument(W(Fixtures() / "bad" / "badlink.kml"), W(Own()) + L"/");
  ASSERT_NE(document.get(), nullptr);
  EXPECT_EQ(document->GroundOverlays().size(), 1u);
  // The message ends in a full stop and not in a link, because a link that could not be parsed
  // cannot be quoted.
  EXPECT_EQ(document->Warnings(), (std::vector<std::wstring>{Text(L"crl", L"IDS_CRL_NETWORKLINK_LOAD_ERR") + L"."}));
  EXPECT_EQ(mServer.RequestCount(), 0u);
}

TEST_F(KmlNetworkLink, FilesOfALinkedArchiveJoinTheFilesFolderWhenItExists) {
  const fs::path file = LocalFile({Base() + "/linked.kmz"});
  Result_t result = Read(file);
  EXPECT_EQ(result.names, (std::vector<std::wstring>{L"Own", L"FromArchive"}));
  EXPECT_TRUE(result.warnings.empty()) << U(result.warnings.empty() ? L"" : result.warnings[0]);
  // The folder decides what is kept: without it, the archive's overlays are read, its pictures are
  // dropped, and neither a folder nor a warning is made.
  EXPECT_FALSE(fs::exists(file.parent_path() / "files"));

  fs::create_directories(file.parent_path() / "files");
  // Reads the same file again, with the files folder as the only difference, so the copied picture
  // is due to that folder.
  result = Read(file);
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(FilesBelow(file.parent_path() / "files"), (std::vector<std::string>{"a.png"}));
  // The archive was unpacked aside, not into the workspace KML folder.
  EXPECT_FALSE(fs::exists(fs::path(U(gdb::KmlFilesPath())) / "linked"));
}

// A linked archive named like a stored overlay ("Alps.kmz" and the overlay folder "Alps")
// leaves that overlay's files byte for byte, and nothing lands in the workspace or stays in
// the temporary folder.
TEST_F(KmlNetworkLink, ALinkedArchiveLeavesTheStoredOverlayOfItsNameAsItWas) {
  const fs::path stored = fs::path(U(gdb::KmlFilesPath())) / "Alps";
  WriteBytes(stored / "Alps.kml", "<kml>the stored overlay</kml>");
  WriteBytes(stored / "doc.kml", "<kml>kept too</kml>");
  WriteBytes(stored / "files" / "a.png", "the stored picture");
  // Maps each path to its content, so that one comparison catches added, removed and changed
  // files.
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    for (const std::string& path : FilesBelow(stored)) files[path] = ReadBytes(stored / path);
    return files;
  };
  const std::map<std::string, std::string> before = contents();
  const std::string archive = ReadBytes(Fixtures() / "served" / "linked.kmz");
  // Answers any request with the archive, so the link can carry the name of the stored overlay
  // without a fixture file of that name.
  mOverride = [&](const HttpRequest_t&) { return HttpReply_t(200, archive); };
  const fs::path file = LocalFile({Base() + "/Alps.kmz"});
  fs::create_directories(file.parent_path() / "files");
  // Both snapshots are taken after the test's own files are written and directly before the read,
  // so a difference can only come from the read.
  const std::vector<std::string> workspace = FilesBelow(Workspace().Path());
  const size_t temporaries = std::distance(fs::directory_iterator(U(win::TempPath())), fs::directory_iterator());

  const Result_t result = Read(file);
  EXPECT_EQ(result.names, (std::vector<std::wstring>{L"Own", L"FromArchive"}));
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(FilesBelow(Workspace().Path()), workspace);
  EXPECT_EQ(FilesBelow(file.parent_path() / "files"), (std::vector<std::string>{"a.png"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(U(win::TempPath())), fs::directory_iterator()), temporaries);
}

// A local document has no host of its own: its links are fetched only with the caller's
// leave, asked once per read (with the document and the first link), whatever the answer.
TEST_F(KmlNetworkLink, LinksAreFetchedOnlyWithTheCallersLeaveAskedOncePerRead) {
  const std::vector<std::string> hrefs = {Base() + "/linked.kml", Base() + "/cycle_a.kml"};
  struct Case_t {
    bool asker;
    bool allow;
    std::vector<std::wstring> names;
    size_t asked;
  };
  // With leave, A and B both arrive, since the second link leads on from A to B. They bring no
  // further question, so one answer holds for the nested links too.
  for (const Case_t& c : {Case_t{true, true, {L"Own", L"Linked", L"A", L"B"}, 1},
                          Case_t{true, false, {L"Own"}, 1}, Case_t{false, false, {L"Own"}, 0}}) {
    SCOPED_TRACE(std::to_string(c.asker) + std::to_string(c.allow));
    // The callback is not set again, so the case without an asker has to come last.
    if (!c.asker) kml::SetNetworkLinkPermission(nullptr);
    mAllow = c.allow;
    mAsked.clear();
    // The server's count runs on through all cases, so each case compares with the value at its
    // own start.
    const size_t requests = mServer.RequestCount();
    const fs::path file = LocalFile(hrefs);
    const Result_t result = Read(file);
    EXPECT_EQ(result.names, c.names);
    ASSERT_EQ(mAsked.size(), c.asked);
    if (c.asked == 1) {
      EXPECT_EQ(mAsked[0].first, W(file));
      EXPECT_EQ(mAsked[0].second, base::string::FromUtf8(hrefs[0]));
    }
    // The allowed case stops here, as its requests and its cycle warning are the subject of
    // another test.
    if (c.allow) continue;
    EXPECT_EQ(mServer.RequestCount(), requests);
    // One refusal counts for the whole read: there is a single question, but both links warn.
    EXPECT_EQ(result.warnings, (std::vector<std::wstring>{Warning(hrefs[0]), Warning(hrefs[1])}));
  }
}

TEST_F(KmlNetworkLink, CyclesAndDeepChainsEnd) {
  Result_t result = Read(LocalFile({Base() + "/cycle_a.kml"}));
  EXPECT_EQ(result.names, (std::vector<std::wstring>{L"Own", L"A", L"B"}));
  // B links back to A. That link is reported as not taken, and the counts below show that A was
  // not fetched a second time.
  EXPECT_EQ(result.warnings, (std::vector<std::wstring>{Warning(Base() + "/cycle_a.kml")}));
  EXPECT_EQ(Fetches(), (std::map<std::string, int>{{"/cycle_a.kml", 1}, {"/cycle_b.kml", 1}}));

  // Five links deep are followed, the sixth is not.
  result = Read(LocalFile({Base() + "/deep0.kml"}, "deep.kml"));
  EXPECT_EQ(result.names, (std::vector<std::wstring>{L"Own", L"D0", L"D1", L"D2", L"D3", L"D4"}));
  EXPECT_EQ(result.warnings, (std::vector<std::wstring>{Warning(Base() + "/deep5.kml")}));
  // The link deep5.kml appears in the warning but never among the requests, so the depth is
  // checked before fetching.
  EXPECT_EQ(Fetches().count("/deep5.kml"), 0u);
}

TEST_F(KmlNetworkLink, OnlyHttpAndHttpsWithinTheSizeBoundAreTaken) {
  kml::NetworkLinkLimits_t limits;
  // The reply carries 100000 filler bytes against a limit of 4000, so the download has to be given
  // up.
  limits.maxBytes = 4000;
  kml::SetNetworkLinkLimits(limits);
  mOverride = [](const HttpRequest_t&) {
    HttpReply_t endless(200, "<kml xmlns=\"http://www.opengis.net/kml/2.2\">");
    endless.fillerBytes = 100000;
    return endless;
  };
  const std::vector<std::string> hrefs = {"file:///etc/hostname", "relative.kml", "ftp://127.0.0.1/x.kml",
                                          Base() + "/huge.kml"};
  const Result_t result = Read(LocalFile(hrefs));
  EXPECT_EQ(result.names, (std::vector<std::wstring>{L"Own"}));
  std::vector<std::wstring> expected;
  for (const std::string& href : hrefs) expected.push_back(Warning(href));
  // Each link warns, in document order, whether it was refused for its scheme or for its size.
  EXPECT_EQ(result.warnings, expected);
  // The one request is for huge.kml; the size limit can act only once the reply is coming in.
  EXPECT_EQ(mServer.RequestCount(), 1u);
  // The reader refuses the other schemes itself, before asking and whatever fetches links.
  ASSERT_EQ(mAsked.size(), 1u);
  EXPECT_EQ(mAsked[0].second, base::string::FromUtf8(hrefs[3]));
  int downloads = 0;
  // Takes the place of the real download and only counts calls, so zero means that the reader
  // turned the links down on its own.
  kml::SetDownloader([&](const std::wstring&, const std::wstring&) { ++downloads; });
  Read(LocalFile({hrefs[0], hrefs[1], hrefs[2], "HTTP:relative.kml", "https:///no-host.kml"}));
  // The replacement refers to a local variable and must not outlive this test.
  kml::SetDownloader(nullptr);
  EXPECT_EQ(downloads, 0);
}

TEST_F(KmlNetworkLink, LinkNamesNeverLeadOutOfTheirFolders) {
  const std::string archive = ReadBytes(Fixtures() / "served" / "linked.kmz");
  mOverride = [&](const HttpRequest_t&) { return HttpReply_t(200, archive); };
  // The file names are "..", ".", an empty one, one with the base name "." and one with nothing
  // before the extension. In the last, %2F decodes to a slash, giving a/../../x.kmz.
  const fs::path file = LocalFile({Base() + "/a/..", Base() + "/a/.", Base() + "/a/", Base() + "/..kmz",
                                   Base() + "/.kmz", Base() + "/a%2F..%2F..%2Fx.kmz"});
  fs::create_directories(file.parent_path() / "files");
  const std::vector<std::string> before = FilesBelow(Workspace().Path());
  const size_t temporaries = std::distance(fs::directory_iterator(U(win::TempPath())), fs::directory_iterator());
  // The result is ignored on purpose: links may be taken or refused, and only the places where
  // files end up matter.
  Read(file);
  for (const std::string& path : FilesBelow(Workspace().Path())) {
    if (std::find(before.begin(), before.end(), path) != before.end()) continue;
    // A search from position 0 that gives 0 means the path starts with this folder. Files that
    // were there before are skipped above.
    EXPECT_EQ(path.rfind("KmlOverlays/", 0), 0u) << path;
  }
  for (const std::string& path : FilesBelow(file.parent_path())) {
    EXPECT_TRUE(path == "local.kml" || path.rfind("files/", 0) == 0) << path;
  }
  // Compares the number of items in the temporary folder, so anything left from unpacking aside
  // would show.
  EXPECT_EQ(std::distance(fs::directory_iterator(U(win::TempPath())), fs::directory_iterator()), temporaries);
}

}  // namespace kml_networklinktest
