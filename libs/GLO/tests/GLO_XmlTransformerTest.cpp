#include "GLO_XmlTransformer.h"

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GLO_Blackbox.h"
#include "WIN_Folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

namespace glo_xmltransformertest {

namespace fs = std::filesystem;

// A bundle resource, found because SetUp points the main bundle at the data folder. Tests that
// call transformXmlFile directly read the same sheet as text from that folder.
const std::pair<const wchar_t*, const wchar_t*> kStyleSheet{L"glo", L"GloTransformTest.xsl"};
// No program can be started from this path, which leaves the work to the in-process engine.
const char* const kMissingTool = "/nonexistent/xsltproc";

// What the test style sheet makes of GloTransformInput.xml, with and without the label.
std::string Expected(const std::string& label) {
  // The literal is split after \xA4 because a hexadecimal escape takes every hexadecimal digit
  // that follows, and the c of "ckerei" is one.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<summary label=\"" + label + "\" route=\"Morning ride\" count=\"3\" total=\"1943.75\">\n"
         "  <first>Aalen</first>\n"
         "  <stop name=\"Aalen\" height=\"433.3\"/>\n"
         "  <stop name=\"B\xC3\xA4" "ckerei\" height=\"310.0\"/>\n"
         "  <stop name=\"Cima\" height=\"1200.5\"/>\n"
         "  <remark>Steep climb &amp; fast descent</remark>\n"
         "</summary>\n";
}

// A file that cannot be opened gives an empty string. Searches for text that must be absent
// therefore also pass when a transform was refused and wrote nothing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // tool reads it. Existing contents are replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  // With the error code a folder that cannot be opened gives an empty set instead of an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

// A loopback HTTP server that answers every request with an empty document and counts
// the connections it accepts.
class LoopbackServer_t {
 public:
  // The port is left at 0, so the system picks a free one, and getsockname reads it back for Url.
  // The thread starts last, when the socket is listening and the port is known.
  LoopbackServer_t() {
    mSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(mSocket, 16) != 0 ||
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback server";
      return;
    }
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { Serve(); });
  }
  // The order matters: the flag ends the loop, the join waits for it, and only then is the socket
  // closed, so Serve never polls a closed or reused descriptor. The thread is not joinable if the
  // constructor gave up early.
  ~LoopbackServer_t() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
    close(mSocket);
  }
  std::string Url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + "/" + name;
  }
  int Requests() const { return mRequests; }

 private:
  // Serves one client at a time. The wait of 50 milliseconds bounds how long an idle server takes
  // to notice mStop.
  void Serve() {
    while (!mStop) {
      pollfd wait{mSocket, POLLIN, 0};
      if (poll(&wait, 1, 50) <= 0) continue;
      const int client = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Counted at the accept, before anything is read, so a client that connects and sends
      // nothing counts too.
      ++mRequests;
      char buffer[4096];
      pollfd in{client, POLLIN, 0};
      // The request is read but not looked at, and a silent client is dropped after a second. The
      // negation before the cast to void is there because GCC warns about an ignored read result
      // even when it is cast.
      if (poll(&in, 1, 1000) > 0) (void)!read(client, buffer, sizeof buffer);
      const char response[] = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 0\r\n\r\n";
      (void)!write(client, response, sizeof response - 1);
      close(client);
    }
  }

  int mSocket = -1;
  int mPort = 0;
  // Atomic, like the request count, because the test's thread and the server's thread both use it
  // without a lock.
  std::atomic<bool> mStop{false};
  std::atomic<int> mRequests{0};
  std::thread mThread;
};

class XmlTransformerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders.
    mFolder = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
              ("glo-xslt-" + std::to_string(getpid()));
    // Removes what an earlier process with the same id may have left behind, as some tests compare
    // the complete folder contents.
    fs::remove_all(mFolder);
    fs::create_directories(mFolder);
    mInput = mFolder / "input.xml";
    fs::copy_file(DataFolder() / "GloTransformInput.xml", mInput);
    // The test style sheet is a resource of a bundle of its own.
    fnd::Bundle_t::ResetMainForTesting(DataFolder().string());
    glo::GLOXmlTransformer::SetXsltprocPathForTesting("");
    // Snapshot for TearDown, which expects exactly the same set again: a temporary file that a
    // transform leaves behind fails the test that made it.
    mTempEntries = OwnTempFiles();
  }
  void TearDown() override {
    // The tool path and the bundle outlive the fixture, so they are put back here for whatever
    // runs next in this process.
    glo::GLOXmlTransformer::SetXsltprocPathForTesting("");
    fnd::Bundle_t::ResetMainForTesting();
    // No temporary file of a transform outlives it.
    EXPECT_EQ(OwnTempFiles(), mTempEntries);
    fs::remove_all(mFolder);
  }

  // The temporary files of this process that transforms make ("tempXslt<pid>...", "tmp<pid>...").
  static std::set<std::string> OwnTempFiles() {
    std::set<std::string> own;
    const std::string pid = std::to_string(getpid());
    for (const std::string& name : FolderEntries(base::string::ToUtf8(win::TempPath()))) {
      // Searching backwards from position 0 can only match at the start of the name, so this tests
      // for a prefix.
      if (name.rfind("tempXslt" + pid, 0) == 0 || name.rfind("tmp" + pid, 0) == 0) own.insert(name);
    }
    return own;
  }

  static fs::path DataFolder() { return fs::path(tlx::test::SourceDir()) / "libs/GLO/tests/data"; }
  static std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }

  // The text the crash context buffer gained since `before`.
  static std::string BlackboxSince(const std::string& before) {
    const std::string now = glo::Blackbox().CurrentText();
    // If the buffer no longer begins with the earlier text, its whole contents are returned, so
    // that an expected note can still be found.
    return now.compare(0, before.size(), before) == 0 ? now.substr(before.size()) : now;
  }

  fs::path mFolder;
  fs::path mInput;
  std::set<std::string> mTempEntries;
};

TEST_F(XmlTransformerTest, XsltprocAndTheInProcessEngineGiveTheSameOutput) {
  // Through xsltproc: nothing is noted as a failure.
  std::string before = glo::Blackbox().CurrentText();
  glo::TransformXmlFile(W(mInput), W(mFolder / "xsltproc.xml"), kStyleSheet);
  EXPECT_EQ(BlackboxSince(before).find("transformXmlFile xsltproc"), std::string::npos);
  EXPECT_EQ(ReadFile(mFolder / "xsltproc.xml"), Expected("none"));

  // Without the tool the in-process engine writes the same bytes.
  glo::GLOXmlTransformer::SetXsltprocPathForTesting(kMissingTool);
  // A new snapshot, so that only notes of the second transform are searched.
  before = glo::Blackbox().CurrentText();
  glo::TransformXmlFile(W(mInput), W(mFolder / "fallback.xml"), kStyleSheet);
  const std::string noted = BlackboxSince(before);
  EXPECT_NE(noted.find("\n transformXmlFile xsltproc exception: No such file or directory"), std::string::npos);
  EXPECT_NE(noted.find("\n aInputXmlFile: " + mInput.string() + "\n aOutputFile: "), std::string::npos);
  EXPECT_NE(noted.find("\naXsltParameters.size: 0"), std::string::npos);
  EXPECT_EQ(ReadFile(mFolder / "fallback.xml"), ReadFile(mFolder / "xsltproc.xml"));

  // Parameters are XPath expressions in both engines.
  const std::string xsl = ReadFile(DataFolder() / "GloTransformTest.xsl");
  // The inner quotes make the value an XPath string. Without them, given would select child
  // elements of that name.
  const std::map<std::string, std::string> parameters{{"label", "'given'"}};
  for (const char* tool : {"", kMissingTool}) {
    SCOPED_TRACE(tool);
    glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);
    const fs::path output = mFolder / "param.xml";
    EXPECT_EQ(glo::GLOXmlTransformer::transformXmlFile(mInput.string(), output.string(), xsl, parameters), 0);
    EXPECT_EQ(ReadFile(output), Expected("given"));
  }
}

TEST_F(XmlTransformerTest, XsltprocGetsItsArgumentsAsAnArgumentVector) {
  // A stand-in tool that records its arguments, one a line, and then runs xsltproc.
  const fs::path tool = mFolder / "recording-xsltproc";
  const fs::path recorded = mFolder / "argv.txt";
  // The script ends with exec, so its exit status is that of xsltproc and the transform still
  // produces real output to compare.
  WriteFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + recorded.string() + "'\nexec /usr/bin/xsltproc \"$@\"\n");
  fs::permissions(tool, fs::perms::owner_all);
  glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool.string());

  // Texts a shell would act on stay single arguments.
  const fs::path output = mFolder / "out $(touch pwned); *.xml";
  // If the arguments were joined into a shell command, this name would run touch and create
  // "pwned" in the current folder, which is checked below.
  const std::string xsl = ReadFile(DataFolder() / "GloTransformTest.xsl");
  ASSERT_EQ(glo::GLOXmlTransformer::transformXmlFile(mInput.string(), output.string(), xsl,
                                                     {{"label", "'a b; c'"}}),
            0);
  EXPECT_EQ(ReadFile(output), Expected("a b; c"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

  std::vector<std::string> argv;
  std::istringstream lines(ReadFile(recorded));
  for (std::string line; std::getline(lines, line);) argv.push_back(line);
  // Nine fixed arguments end with "--output"; after them come the temporary output, the style
  // sheet and the input.
  ASSERT_EQ(argv.size(), 12u);
  const std::vector<std::string> head{"--nonet", "--novalid", "--nomkdir", "--param", "label", "'a b; c'",
                                      "--maxdepth", "10000", "--output"};
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 9), head);
  // The tool writes a temporary file beside the output, which then replaces the output.
  EXPECT_EQ(argv[9].find((mFolder / ("." + output.filename().string() + ".tmp-")).string()), 0u) << argv[9];
  // The style sheet reaches the method as text but xsltproc needs a file, so the text is put into
  // the temporary folder.
  EXPECT_EQ(argv[10].find(base::string::ToUtf8(win::TempPath()) + "tempXslt"), 0u) << argv[10];
  EXPECT_EQ(argv[11], mInput.string());
}

TEST_F(XmlTransformerTest, FailuresNameTheFileConcerned) {
  // xsltproc itself, a missing tool and a tool that fails: the fallback decides.
  for (const char* tool : {"", kMissingTool, "/bin/false"}) {
    SCOPED_TRACE(tool);
    glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);

    const fs::path missing = mFolder / "missing.xml";
    try {
      glo::TransformXmlFile(W(missing), W(mFolder / "out.xml"), kStyleSheet);
      ADD_FAILURE() << "no error for a missing input";
    } catch (const glo::XsltException_t& e) {
      // The caller gets the path as it was passed in, whichever of the three tools was set.
      EXPECT_EQ(e.Message(), W(missing));
      EXPECT_EQ(e.SubId(), "");
      EXPECT_TRUE(e.StackTrace().empty());
    }

    const fs::path unwritable = mFolder / "no-such-folder" / "out.xml";
    try {
      glo::TransformXmlFile(W(mInput), W(unwritable), kStyleSheet);
      ADD_FAILURE() << "no error for an output in a missing folder";
    } catch (const glo::XsltException_t& e) {
      EXPECT_EQ(e.Message(), W(unwritable));
    }
    // A missing output folder is an error and is not created on the way.
    EXPECT_FALSE(fs::exists(mFolder / "no-such-folder"));
  }

  std::string before = glo::Blackbox().CurrentText();
  // /bin/false accepts any arguments and exits with 1. That status has to appear in the note,
  // while the output still comes out right through the fallback.
  glo::GLOXmlTransformer::SetXsltprocPathForTesting("/bin/false");
  glo::TransformXmlFile(W(mInput), W(mFolder / "out.xml"), kStyleSheet);
  EXPECT_NE(BlackboxSince(before).find("\n transformXmlFile xsltproc failed returnCode: 1"), std::string::npos);
  EXPECT_EQ(ReadFile(mFolder / "out.xml"), Expected("none"));
}

// The type of the exception shows how far the call got: a file exception means that loading the
// sheet failed, an XsltException_t that the transform had begun.
TEST_F(XmlTransformerTest, AMissingStyleSheetFailsBeforeAnythingRuns) {
  const fs::path output = mFolder / "out.xml";
  try {
    glo::TransformXmlFile(W(mInput), W(output), {L"glo", L"Missing/NoSuchSheet.xsl"});
    ADD_FAILURE() << "no error for a missing style sheet";
  } catch (const glo::XsltException_t&) {
    ADD_FAILURE() << "the transform ran";
  } catch (const base::file::Exception_t&) {
  }
  EXPECT_FALSE(fs::exists(output));
}

// The point B is opened and never closed, so </route> does not match it. Only the route name and
// the first point are checked, not how the rest was nested.
TEST_F(XmlTransformerTest, ABrokenInputIsReadAgainForgivingly) {
  // Not well-formed: xsltproc and the strict read reject it, the forgiving read keeps
  // the points it finds.
  WriteFile(mInput,
            "<route name=\"Broken\"><point name=\"B\" ele=\"2\"><point name=\"A\" ele=\"1\"/></route>");
  const std::string before = glo::Blackbox().CurrentText();
  glo::TransformXmlFile(W(mInput), W(mFolder / "out.xml"), kStyleSheet);
  EXPECT_NE(BlackboxSince(before).find("transformXmlFile xsltproc failed returnCode: "), std::string::npos);
  const std::string output = ReadFile(mFolder / "out.xml");
  EXPECT_NE(output.find("route=\"Broken\""), std::string::npos) << output;
  EXPECT_NE(output.find("<first>B</first>"), std::string::npos) << output;
}

// Uses the same broken text as the forgiving case, so the two tests differ only in the function
// called. The refusal must also leave no output file.
TEST_F(XmlTransformerTest, TheWellFormedFormRefusesABrokenInput) {
  WriteFile(mInput,
            "<route name=\"Broken\"><point name=\"B\" ele=\"2\"><point name=\"A\" ele=\"1\"/></route>");
  EXPECT_THROW(glo::TransformWellFormedXmlFile(W(mInput), W(mFolder / "out.xml"), kStyleSheet),
               glo::XsltException_t);
  EXPECT_FALSE(std::filesystem::exists(mFolder / "out.xml"));
  // A well-formed input runs as in the other form.
  WriteFile(mInput, "<route name=\"Fine\"><point name=\"B\" ele=\"2\"/></route>");
  glo::TransformWellFormedXmlFile(W(mInput), W(mFolder / "out.xml"), kStyleSheet);
  EXPECT_NE(ReadFile(mFolder / "out.xml").find("route=\"Fine\""), std::string::npos);
}

TEST_F(XmlTransformerTest, InPlaceTransformReplacesTheFileOrLeavesItAlone) {
  for (const char* tool : {"", kMissingTool}) {
    SCOPED_TRACE(tool);
    glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);
    // Each round starts from the original again, since the round before replaced the file with
    // other contents.
    fs::copy_file(DataFolder() / "GloTransformInput.xml", mInput, fs::copy_options::overwrite_existing);
    glo::TransformXmlFile(W(mInput), kStyleSheet);
    EXPECT_EQ(ReadFile(mInput), Expected("none"));

    const std::string garbage = "not XML at all\n";
    WriteFile(mInput, garbage);
    EXPECT_THROW(glo::TransformXmlFile(W(mInput), kStyleSheet), glo::XsltException_t);
    EXPECT_EQ(ReadFile(mInput), garbage);
    // With a single entry left, neither the good nor the failed transform has kept a temporary
    // file beside the input.
    EXPECT_EQ(FolderEntries(mFolder), std::set<std::string>{"input.xml"});

    // The replaced file keeps its permissions.
    fs::copy_file(DataFolder() / "GloTransformInput.xml", mInput, fs::copy_options::overwrite_existing);
    // Mode 0640. Under the common umask of 022 a newly created file would get 0644, so the check
    // shows that the mode was carried over to the replacement.
    fs::permissions(mInput, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    glo::TransformXmlFile(W(mInput), kStyleSheet);
    EXPECT_EQ(fs::status(mInput).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}

TEST_F(XmlTransformerTest, AFailedTransformLeavesTheOutputAlone) {
  // A tool that writes half an output and fails; the input defeats the fallback too.
  const fs::path tool = mFolder / "partial-xsltproc";
  // The script skips to "--output", writes to the path after it and exits with 1. That path is the
  // temporary file beside the output, so the partial text must not reach out.xml.
  WriteFile(tool,
            "#!/bin/sh\nwhile [ \"$1\" != --output ]; do shift; done\nprintf partial > \"$2\"\nexit 1\n");
  fs::permissions(tool, fs::perms::owner_all);
  glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool.string());
  WriteFile(mInput, "<route name='R'><point name='A' ele='1'/></route>");
  const fs::path output = mFolder / "out.xml";
  WriteFile(output, "old");
  // It is this sheet that stops the in-process engine: "nonsense((" is not a valid XPath
  // expression, while the input is well-formed.
  const std::string xsl = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                          "<xsl:template match='/'><xsl:value-of select='nonsense(('/></xsl:template>"
                          "</xsl:stylesheet>";
  EXPECT_EQ(glo::GLOXmlTransformer::transformXmlFile(mInput.string(), output.string(), xsl, {}), 1);
  EXPECT_EQ(ReadFile(output), "old");
  // The old output is untouched and the temporary file holding the partial text is gone.
  EXPECT_EQ(FolderEntries(mFolder), (std::set<std::string>{"input.xml", "out.xml", "partial-xsltproc"}));
}

// Runs the work on another thread; if it has not ended in time, writers open the pipe until
// every reader blocked on it has come free, and the test fails.
template <class Work>
void WithinTime(const fs::path& fifo, Work work) {
  // A future from std::async waits for its thread when destroyed, so a reader stuck on the pipe
  // would hang the whole test run. That is why the loop below frees it.
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on the named pipe";
    // Every reader that blocks on the pipe comes free when a writer opens it.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      // Without a reader, a nonblocking open for writing fails at once, so this loop cannot get
      // stuck itself. Opening and closing lets a blocked reader go on and see the end of the file.
      const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
  }
  // Passes on an exception thrown by the work, which would otherwise be lost with the other
  // thread.
  done.get();
}

TEST_F(XmlTransformerTest, ANamedPipeIsRefusedWithoutBlocking) {
  const fs::path fifo = mFolder / "pipe.xml";
  // Opening a named pipe for reading normally waits until a writer opens it, and none does here,
  // so the transform has to notice the file type beforehand.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* tool : {"", kMissingTool}) {
    SCOPED_TRACE(tool);
    glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);
    WithinTime(fifo, [&] {
      EXPECT_THROW(glo::TransformXmlFile(W(fifo), W(mFolder / "out.xml"), kStyleSheet), glo::XsltException_t);
    });
  }
  EXPECT_FALSE(fs::exists(mFolder / "out.xml"));
}

// Writes the byte order mark, then widens each character with a zero byte: "r" becomes 00 72 in
// big-endian and 72 00 in little-endian order. This holds for ASCII text only.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : ascii) {
    // The braces build the string from single characters, so the zero byte is kept; a C string
    // would end at it.
    bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return bytes;
}

TEST_F(XmlTransformerTest, DocumentsWithADocumentTypeNeverReachXsltproc) {
  const fs::path secret = mFolder / "secret.txt";
  WriteFile(secret, "SECRET-CONTENT");
  const std::string url = "file://" + secret.string();
  // Copies the whole document, so the text of an expanded entity would show up in the output.
  const std::string identity = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                               "<xsl:template match='/'><xsl:copy-of select='.'/></xsl:template></xsl:stylesheet>";
  // The value of p is itself a declaration. Only when %p; is expanded does x exist, and &x; then
  // stands for the contents of the secret file.
  const std::string nested = "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY x SYSTEM '" + url + "'>\"> %p;]><r>&x;</r>";

  // The way in: xsltproc itself reads the entity, "--nonet --novalid" or not.
  WriteFile(mInput, nested);
  WriteFile(mFolder / "identity.xsl", identity);
  // A control run: the two options alone do not keep the file out, so the later checks for its
  // absence have something to prove.
  EXPECT_NE(tlx::test::SpawnOutput({"/usr/bin/xsltproc", "--nonet", "--novalid", (mFolder / "identity.xsl").string(),
                                    mInput.string()})
                .find("SECRET"),
            std::string::npos);

  // The references hide markup from a plain text search: &#x3C; and &#60; are "<", &#x25; and
  // &#37; are "%". In the two UTF-16 forms zero bytes separate the letters, so a byte search for
  // "<!DOCTYPE" finds nothing either.
  const std::vector<std::string> documents{
      nested,
      // Markup spelled with character references, one and two levels deep.
      "<!DOCTYPE r [<!ENTITY % p \"&#x3C;!ENTITY x SYSTEM '" + url + "'&#x3E;\"> %p;]><r>&x;</r>",
      "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY &#x25; q '&#x3C;!ENTITY x SYSTEM &#x27;" + url +
          "&#x27;&#x3E;'>\"> %p; %q;]><r>&x;</r>",
      "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY &#37; q '&#60;!ENTITY x SYSTEM &#39;" + url +
          "&#39;&#62;'>\"> %p; %q;]><r>&x;</r>",
      // After a comment and a processing instruction, with odd white space.
      "<?xml version='1.0'?>\n<!-- c --><?pi x?>\n<!DOCTYPE\n\tr\r\n[<!ENTITY % p \"<!ENTITY x SYSTEM '" + url +
          "'>\">\n%p;\n]\n><r>&x;</r>",
      // Lower case is not XML; nothing may read it either.
      "<!doctype r [<!ENTITY x SYSTEM '" + url + "'>]><r>&x;</r>",
      Utf16(nested, false),
      Utf16(nested, true),
  };

  // A stand-in that notes each run and then runs xsltproc.
  const fs::path tool = mFolder / "noting-xsltproc";
  const fs::path runs = mFolder / "runs.txt";
  // Appends one line for each start, so the file exists only after a run and its lines count the
  // runs.
  WriteFile(tool, "#!/bin/sh\necho run >> '" + runs.string() + "'\nexec /usr/bin/xsltproc \"$@\"\n");
  fs::permissions(tool, fs::perms::owner_all);
  glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool.string());

  for (size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE("document " + std::to_string(i));
    WriteFile(mInput, documents[i]);
    const fs::path output = mFolder / "out.xml";
    // Removes the result of the previous document, so the search below sees only what this one
    // produced.
    fs::remove(output);
    // The returned status is ignored on purpose: refusing the document and transforming it without
    // the secret both pass.
    glo::GLOXmlTransformer::transformXmlFile(mInput.string(), output.string(), identity, {});
    EXPECT_EQ(ReadFile(output).find("SECRET"), std::string::npos) << ReadFile(output);
    EXPECT_FALSE(fs::exists(runs));
  }

  // A document without a document type still goes to xsltproc.
  WriteFile(mInput, "<?xml version='1.0'?>\n<!-- c --><r>x</r>");
  EXPECT_EQ(glo::GLOXmlTransformer::transformXmlFile(mInput.string(), (mFolder / "out.xml").string(), identity, {}),
            0);
  EXPECT_EQ(ReadFile(runs), "run\n");
}

TEST_F(XmlTransformerTest, OutsideDocumentsFetchNothing) {
  LoopbackServer_t server;
  const fs::path secret = mFolder / "secret.txt";
  WriteFile(secret, "SECRET-CONTENT");
  // The reference &e; makes a parser load the entity; declaring it alone need not cause a fetch.
  const std::string body = "<route name=\"R\"><point name=\"A\" ele=\"1\"/><note>&e;</note></route>\n";
  const std::vector<std::string> documents{
      // An external DTD subset, an external general entity, an external parameter entity.
      "<!DOCTYPE route SYSTEM \"" + server.Url("route.dtd") + "\">\n<route name=\"R\"/>\n",
      "<!DOCTYPE route [<!ENTITY e SYSTEM \"" + server.Url("e.xml") + "\">]>\n" + body,
      "<!DOCTYPE route [<!ENTITY % p SYSTEM \"" + server.Url("p.dtd") + "\"> %p;]>\n<route name=\"R\"/>\n",
      // A local file in an entity.
      "<!DOCTYPE route [<!ENTITY e SYSTEM \"file://" + secret.string() + "\">]>\n" + body,
  };

  // The documents do make xsltproc fetch when it is run without "--nonet".
  WriteFile(mFolder / "fetch.xml", documents[1]);
  tlx::test::Spawn({"/usr/bin/xsltproc", "--novalid", "--output", (mFolder / "fetched.xml").string(),
         (DataFolder() / "GloTransformTest.xsl").string(), (mFolder / "fetch.xml").string()});
  // If the server saw nothing here, an unchanged count at the end would prove nothing, so the test
  // stops.
  ASSERT_GE(server.Requests(), 1);
  // The control run's own requests are counted already, so the end is compared with this number
  // and not with zero.
  const int control = server.Requests();

  for (const char* tool : {"", kMissingTool}) {
    for (size_t i = 0; i < documents.size(); ++i) {
      SCOPED_TRACE(std::string(tool) + " document " + std::to_string(i));
      glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);
      WriteFile(mInput, "<?xml version=\"1.0\"?>\n" + documents[i]);
      const fs::path output = mFolder / "out.xml";
      fs::remove(output);
      try {
        glo::TransformXmlFile(W(mInput), W(output), kStyleSheet);
      } catch (const glo::XsltException_t&) {
        // Refusing the document is as good as transforming it without the entity.
      }
      // Empty when the document was refused, which passes as well; only the third kind of result,
      // one with the file's text in it, fails.
      EXPECT_EQ(ReadFile(output).find("SECRET"), std::string::npos);
    }
  }
  // Checked once after both tools have been through all four documents, so a single fetch by any
  // of these eight runs shows.
  EXPECT_EQ(server.Requests(), control);
}

TEST_F(XmlTransformerTest, NestedEntitiesAreNotExpandedWithoutBound) {
  // Ten levels of ten references: 10^10 copies of "lol" if expanded.
  std::string document = "<?xml version=\"1.0\"?>\n<!DOCTYPE route [\n<!ENTITY l0 \"lol\">\n";
  // Each level refers ten times to the one below: l1 stands for 30 characters, l2 for 300, and l10
  // for 30 thousand million, from a document of less than a kilobyte.
  for (int level = 1; level <= 10; ++level) {
    document += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) document += "&l" + std::to_string(level - 1) + ";";
    document += "\">\n";
  }
  document += "]>\n<route name=\"R\"><note>&l10;</note></route>\n";
  for (const char* tool : {"", kMissingTool}) {
    SCOPED_TRACE(tool);
    glo::GLOXmlTransformer::SetXsltprocPathForTesting(tool);
    WriteFile(mInput, document);
    const fs::path output = mFolder / "out.xml";
    fs::remove(output);
    try {
      glo::TransformXmlFile(W(mInput), W(output), kStyleSheet);
    } catch (const glo::XsltException_t&) {
    }
    // A missing output counts as size 0, so refusal passes too. The limit already catches five
    // expanded levels, which would give 300000 bytes.
    EXPECT_LT(fs::exists(output) ? fs::file_size(output) : 0, 100000u);
  }
}

}  // namespace glo_xmltransformertest
