#include "GLO_XmlTransformer.h"

#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "FND_RegularFile.h"
#include "GLO_Blackbox.h"
#include "WIN_DebugServer.h"
#include "WIN_Resource.h"
#include "WIN_TempFile.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace glo {
namespace glo_xmltransformer {

const char* const kXsltproc = "/usr/bin/xsltproc";

std::mutex& ToolLock() {
  static std::mutex lock;
  return lock;
}

std::string& ToolPathForTesting() {
  static std::string path;
  return path;
}

std::string ToolPath() {
  std::lock_guard<std::mutex> guard(ToolLock());
  return ToolPathForTesting().empty() ? std::string(kXsltproc) : ToolPathForTesting();
}

void LogLine(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  win::DebugServer().PrintStr(text.c_str());
}

// A relative path that begins with "-" would be read by xsltproc as an option.
std::string AsOperand(const std::string& path) {
  if (!path.empty() && path.front() == '-') return "./" + path;
  return path;
}

// The permission bits for the output: those of the file it replaces, else the usual ones.
mode_t OutputMode(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  return 0644;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// ---- xsltproc in a child process ----

// Runs the tool with the arguments (no shell) and waits for it. Returns true when it ran
// to an end: status is then its exit status (or the number of the signal that ended it).
// Returns false with the reason when it could not be started or waited for.
bool RunTool(const std::string& tool, const std::vector<std::string>& arguments, int& status,
             std::string& reason) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool reads only the files it is given, and inherits none of our descriptors.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  pid_t pid = 0;
  const int error = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    reason = std::strerror(error);
    return false;
  }
  int waitStatus = 0;
  for (;;) {
    if (::waitpid(pid, &waitStatus, 0) == pid) break;
    if (errno != EINTR) {
      reason = std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(waitStatus)) {
    status = WEXITSTATUS(waitStatus);
  } else {
    status = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : -1;
  }
  return true;
}

// Returns true when xsltproc wrote the output.
bool TransformWithXsltproc(const std::string& input, const std::string& output, const std::string& xslString,
                           const std::map<std::string, std::string>& parameters) {
  try {
    win::SmartTempFile_t styleSheet(L"tempXslt", 0);
    const std::string styleSheetPath = base::string::ToUtf8(styleSheet.Path());
    const int fd = ::open(styleSheetPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    bool written = fd >= 0 && WriteAll(fd, xslString.data(), xslString.size());
    if (fd >= 0 && ::close(fd) != 0) written = false;

    int status = 0;
    std::string reason;
    // xsltproc writes a temporary file beside the output, which replaces the output only
    // when the tool succeeded: a failing or killed run never leaves a partial output.
    fnd::AtomicFileWriter_t writer(output, OutputMode(output));
    std::string openError;
    if (!written) {
      reason = "cannot write the style sheet " + styleSheetPath + ": " + std::strerror(errno);
    } else if (!writer.Open(&openError)) {
      reason = "cannot create the output beside " + output + ": " + openError;
    } else {
      writer.CloseFd();
      std::vector<std::string> arguments;
      // Nothing is fetched over the network and no external DTD is loaded. No folder is
      // created for the output either: an output in a missing folder fails, as in the
      // in-process engine.
      arguments.push_back("--nonet");
      arguments.push_back("--novalid");
      arguments.push_back("--nomkdir");
      for (const auto& [name, value] : parameters) {
        arguments.push_back("--param");
        arguments.push_back(name);
        arguments.push_back(value);
      }
      for (const char* argument : {"--maxdepth", "10000", "--output"}) arguments.push_back(argument);
      arguments.push_back(AsOperand(writer.TempPath()));
      arguments.push_back(AsOperand(styleSheetPath));
      arguments.push_back(AsOperand(input));
      if (RunTool(ToolPath(), arguments, status, reason) && status == 0) {
        std::string commitError;
        if (writer.Commit(&commitError)) return true;
        reason = "cannot replace " + output + ": " + commitError;
      }
      writer.Abort();
    }
    Blackbox().Add(reason.empty() ? "\n transformXmlFile xsltproc failed returnCode: " + std::to_string(status)
                                  : "\n transformXmlFile xsltproc exception: " + reason);
    // the style sheet file goes here
  } catch (const base::except::Exception_t& e) {
    // No temporary file could be made: the in-process engine still runs.
    Blackbox().Add("\n transformXmlFile xsltproc exception: " + std::string(e.what()));
  }

  const std::string details = "\n aInputXmlFile: " + input + "\n aOutputFile: " + output +
                              "\n aXslString.length() " + std::to_string(xslString.size()) +
                              "\naXsltParameters.size: " + std::to_string(parameters.size());
  Blackbox().Add(details);
  LogLine("GLO_XmlTransformer.transform NSTask failed for xsltproc: " + details + "\n");
  return false;
}

// ---- The in-process engine ----

void InitXmlLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    exsltRegisterAll();
  });
}

// Parser diagnostics are kept in the context's last error and reported through the debug
// log; nothing is printed on the console.
void IgnoreStructuredError(void*, xmlErrorPtr) {}

struct ParserContextDeleter_t {
  void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
using ParserContext_t = std::unique_ptr<xmlParserCtxt, ParserContextDeleter_t>;

struct DocDeleter_t {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Doc_t = std::unique_ptr<xmlDoc, DocDeleter_t>;

struct FileDescriptor_t {
  explicit FileDescriptor_t(int value) : fd(value) {}
  ~FileDescriptor_t() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor_t(const FileDescriptor_t&) = delete;
  FileDescriptor_t& operator=(const FileDescriptor_t&) = delete;
  int fd;
};

// Options for documents from outside: no network, no DTD loading, no entity substitution
// (so no external entity is ever read), white space and CDATA sections kept.
constexpr int kInputOptions = XML_PARSE_NONET;

// Reads the input file; recover selects the forgiving ("tidying") mode. On failure the
// error's description is set.
Doc_t ReadInput(const std::string& path, bool recover, std::string& description) {
  // The file is opened here, so that its path is never taken for a URL to load, and only
  // when it is a regular file.
  FileDescriptor_t file(fnd::OpenRegularFile(path, O_RDONLY));
  if (file.fd < 0) {
    description = std::strerror(errno);
    return nullptr;
  }
  ParserContext_t context(xmlNewParserCtxt());
  if (!context) {
    description = "out of memory";
    return nullptr;
  }
  context->sax->serror = IgnoreStructuredError;
  Doc_t doc(xmlCtxtReadFd(context.get(), file.fd, path.c_str(), nullptr,
                          kInputOptions | (recover ? XML_PARSE_RECOVER : 0)));
  // A forgiving read that found no element at all has read nothing.
  if (doc && (recover || context->wellFormed) && xmlDocGetRootElement(doc.get())) return doc;
  const char* message = context->lastError.message;
  description = message ? message : "the document has no root element";
  while (!description.empty() && (description.back() == '\n' || description.back() == ' ')) {
    description.pop_back();
  }
  return nullptr;
}

int TransformInProcess(const std::string& input, const std::string& output, const std::string& xslString,
                       const std::map<std::string, std::string>& parameters, bool forgiving = true) {
  InitXmlLibraries();

  std::string description;
  Doc_t doc = ReadInput(input, false, description);
  if (!doc) {
    LogLine("GLO_XmlTransformer.transform Error reading " + input + " " + description);
    if (!forgiving) return 1;
    doc = ReadInput(input, true, description);
    if (!doc) {
      LogLine("GLO_XmlTransformer.transform Error again reading " + input + " " + description);
      return 1;
    }
  }

  const auto transformFailed = [&input] {
    LogLine("GLO_XmlTransformer.transform NSXMLDocument.objectByApplyingXSLTString failed for: " + input + "\n");
    return 1;
  };

  // The style sheet is the program's own; it is read as the one in xsltproc, without
  // network access.
  xmlDocPtr styleDoc = xmlReadMemory(xslString.data(), static_cast<int>(xslString.size()), "tempXslt.xsl",
                                     nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA);
  if (!styleDoc) return transformFailed();
  std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheetPtr)> style(xsltParseStylesheetDoc(styleDoc),
                                                                     xsltFreeStylesheet);
  if (!style) {
    xmlFreeDoc(styleDoc);
    return transformFailed();
  }

  std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContextPtr)> context(
      xsltNewTransformContext(style.get(), doc.get()), xsltFreeTransformContext);
  std::unique_ptr<xsltSecurityPrefs, void (*)(xsltSecurityPrefsPtr)> security(xsltNewSecurityPrefs(),
                                                                              xsltFreeSecurityPrefs);
  if (!context || !security) return transformFailed();
  // The engine may read local files named by the style sheet (document()), but it reaches
  // no network and writes no file: the output is written below, by this function.
  xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
  xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
  xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
  xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
  if (xsltSetCtxtSecurityPrefs(security.get(), context.get()) != 0) return transformFailed();
  // Documents loaded through document() are read like the input.
  xsltSetCtxtParseOptions(context.get(), kInputOptions | XML_PARSE_NOCDATA);
  // The same template depth as xsltproc gets ("--maxdepth 10000").
  context->maxTemplateDepth = 10000;

  std::vector<const char*> params;
  for (const auto& [name, value] : parameters) {
    params.push_back(name.c_str());
    params.push_back(value.c_str());
  }
  params.push_back(nullptr);

  Doc_t result(xsltApplyStylesheetUser(style.get(), doc.get(), params.size() > 1 ? params.data() : nullptr,
                                       nullptr, nullptr, context.get()));
  if (!result || context->state != XSLT_STATE_OK) return transformFailed();

  xmlChar* bytes = nullptr;
  int size = 0;
  if (xsltSaveResultToString(&bytes, &size, result.get(), style.get()) != 0) return transformFailed();
  const bool written = fnd::WriteFileAtomically(
      output, std::string_view(reinterpret_cast<const char*>(bytes), size > 0 ? static_cast<size_t>(size) : 0),
      nullptr, OutputMode(output));
  xmlFree(bytes);
  if (!written) {
    LogLine("GLO_XmlTransformer.transform Error writing: " + output + "\n");
    return 2;
  }
  return 0;
}

// ---- Documents for xsltproc ----

// xsltproc reads external entities from local files even with "--nonet --novalid", also
// those that a document type declares through parameter entities, in any spelling or
// encoding. The in-process engine never loads them. So only a document that is known to
// have no document type goes to xsltproc: the scan reads the prolog up to the root's start
// tag with the same library as xsltproc and stops at the first sign of a document type.
struct PrologScan_t {
  bool documentType = false;
  bool rootReached = false;
};

void ScanInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* context = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<PrologScan_t*>(context->_private)->documentType = true;
  xmlStopParser(context);
}

void ScanStartElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                      const xmlChar**) {
  auto* context = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<PrologScan_t*>(context->_private)->rootReached = true;
  xmlStopParser(context);
}

// True when the file is a regular file whose prolog reads without error up to the root's
// start tag and holds no document type declaration. Nothing is loaded.
bool SafeForXsltproc(const std::string& path) {
  FileDescriptor_t file(fnd::OpenRegularFile(path, O_RDONLY));
  if (file.fd < 0) return false;
  InitXmlLibraries();

  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.initialized = XML_SAX2_MAGIC;
  handler.internalSubset = ScanInternalSubset;
  handler.startElementNs = ScanStartElement;
  handler.serror = IgnoreStructuredError;

  ParserContext_t context(xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, path.c_str()));
  if (!context) return false;
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
  PrologScan_t scan;
  context->_private = &scan;

  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    const bool end = n == 0;
    const int error = xmlParseChunk(context.get(), buffer, static_cast<int>(n), end ? 1 : 0);
    if (end || error != 0 || context->disableSAX || scan.documentType || scan.rootReached) break;
  }
  // The parser keeps what it saw in a document of its own.
  if (context->myDoc) {
    xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
  }
  return scan.rootReached && !scan.documentType;
}

int Transform(const std::string& input, const std::string& output, const std::string& xslString,
              const std::map<std::string, std::string>& parameters, bool forgiving) {
  if (!SafeForXsltproc(input)) {
    LogLine("GLO_XmlTransformer.transform " + input + " has a document type or no readable prolog: not run through xsltproc");
  } else if (TransformWithXsltproc(input, output, xslString, parameters)) {
    return 0;
  }
  return TransformInProcess(input, output, xslString, parameters, forgiving);
}

void TransformFile(const std::wstring& input, const std::wstring& output,
                   const std::pair<const wchar_t*, const wchar_t*>& styleSheet, bool forgiving) {
  const std::string xslString = win::LoadCustomResource(styleSheet.second ? styleSheet.second : L"");
  const int result =
      Transform(base::string::ToUtf8(input), base::string::ToUtf8(output), xslString, {}, forgiving);
  if (result == 1) BASE_THROW(XsltException_t, input);
  if (result == 2) BASE_THROW(XsltException_t, output);
}

}  // namespace glo_xmltransformer

XsltException_t::XsltException_t(const char* file, uint16_t line, const std::wstring& path)
    : Exception_t(file, line, path) {}

int GLOXmlTransformer::transformXmlFile(const std::string& input, const std::string& output,
                                        const std::string& xslString,
                                        const std::map<std::string, std::string>& xsltParameters) {
  return glo_xmltransformer::Transform(input, output, xslString, xsltParameters, true);
}

void GLOXmlTransformer::SetXsltprocPathForTesting(const std::string& path) {
  std::lock_guard<std::mutex> guard(glo_xmltransformer::ToolLock());
  glo_xmltransformer::ToolPathForTesting() = path;
}

void TransformXmlFile(const std::wstring& input, const std::wstring& output,
                      const std::pair<const wchar_t*, const wchar_t*>& styleSheet) {
  glo_xmltransformer::TransformFile(input, output, styleSheet, true);
}

void TransformWellFormedXmlFile(const std::wstring& input, const std::wstring& output,
                                const std::pair<const wchar_t*, const wchar_t*>& styleSheet) {
  glo_xmltransformer::TransformFile(input, output, styleSheet, false);
}

void TransformXmlFile(const std::wstring& file, const std::pair<const wchar_t*, const wchar_t*>& styleSheet) {
  // The result goes to a temporary file beside the file and is renamed over it in one
  // step, so the file is never lost or half written when a step fails.
  TransformXmlFile(file, file, styleSheet);
}

}  // namespace glo
