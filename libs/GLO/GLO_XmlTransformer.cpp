#include "GLO_XmlTransformer.h"

#include "BASE_Utf.h"
#include "GLO_Blackbox.h"
#include "WIN_DebugServer.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"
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
namespace {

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
    if (!written) {
      reason = "cannot write the style sheet " + styleSheetPath + ": " + std::strerror(errno);
    } else {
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
      arguments.push_back(AsOperand(output));
      arguments.push_back(AsOperand(styleSheetPath));
      arguments.push_back(AsOperand(input));
      if (RunTool(ToolPath(), arguments, status, reason) && status == 0) return true;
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
  // The file is opened here, so that its path is never taken for a URL to load.
  FileDescriptor_t file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

// Writes the bytes to a new file beside path and renames it over path.
bool WriteAtomically(const std::string& path, const xmlChar* bytes, int size) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".tmpXslt-" + win::CreateGUID();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool written = WriteAll(fd, reinterpret_cast<const char*>(bytes), size > 0 ? static_cast<size_t>(size) : 0);
  if (::close(fd) != 0) written = false;
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

int TransformInProcess(const std::string& input, const std::string& output, const std::string& xslString,
                       const std::map<std::string, std::string>& parameters) {
  InitXmlLibraries();

  std::string description;
  Doc_t doc = ReadInput(input, false, description);
  if (!doc) {
    LogLine("GLO_XmlTransformer.transform Error reading " + input + " " + description);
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
  const bool written = WriteAtomically(output, bytes, size);
  xmlFree(bytes);
  if (!written) {
    LogLine("GLO_XmlTransformer.transform Error writing: " + output + "\n");
    return 2;
  }
  return 0;
}

// ---- External entities ----

struct EntityScan_t {
  bool external = false;
};

void ScanEntityDecl(void* ctx, const xmlChar*, int type, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* context = static_cast<xmlParserCtxtPtr>(ctx);
  if (type == XML_EXTERNAL_GENERAL_PARSED_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY) {
    static_cast<EntityScan_t*>(context->_private)->external = true;
    xmlStopParser(context);
  }
}

void ScanStartElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                      const xmlChar**) {
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// True when the document's internal DTD subset declares an external parsed entity.
// xsltproc reads such entities from local files even with "--nonet --novalid"; the
// in-process engine never does. Only the prolog is read; nothing is loaded.
bool DeclaresExternalEntities(const std::string& path) {
  FileDescriptor_t file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return false;
  InitXmlLibraries();

  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  handler.initialized = XML_SAX2_MAGIC;
  handler.entityDecl = ScanEntityDecl;
  handler.startElementNs = ScanStartElement;
  handler.serror = IgnoreStructuredError;

  ParserContext_t context(xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, path.c_str()));
  if (!context) return false;
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
  EntityScan_t scan;
  context->_private = &scan;

  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    const bool end = n <= 0;
    const int error = xmlParseChunk(context.get(), buffer, end ? 0 : static_cast<int>(n), end ? 1 : 0);
    if (end || error != 0 || context->disableSAX || scan.external) break;
  }
  // The parser keeps the declarations it saw in a document of its own.
  if (context->myDoc) {
    xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
  }
  return scan.external;
}

}  // namespace

XsltException_t::XsltException_t(const char* file, uint16_t line, const std::wstring& path)
    : Exception_t(file, line, path) {}

int GLOXmlTransformer::transformXmlFile(const std::string& input, const std::string& output,
                                        const std::string& xslString,
                                        const std::map<std::string, std::string>& xsltParameters) {
  if (DeclaresExternalEntities(input)) {
    LogLine("GLO_XmlTransformer.transform " + input + " declares external entities: not run through xsltproc");
  } else if (TransformWithXsltproc(input, output, xslString, xsltParameters)) {
    return 0;
  }
  return TransformInProcess(input, output, xslString, xsltParameters);
}

void GLOXmlTransformer::SetXsltprocPathForTesting(const std::string& path) {
  std::lock_guard<std::mutex> guard(ToolLock());
  ToolPathForTesting() = path;
}

void TransformXmlFile(const std::wstring& input, const std::wstring& output,
                      const std::pair<const wchar_t*, const wchar_t*>& styleSheet) {
  const std::string xslString = win::LoadCustomResource(styleSheet.second ? styleSheet.second : L"");
  const int result = GLOXmlTransformer::transformXmlFile(base::string::ToUtf8(input), base::string::ToUtf8(output),
                                                         xslString, {});
  if (result == 1) BASE_THROW(XsltException_t, input);
  if (result == 2) BASE_THROW(XsltException_t, output);
}

void TransformXmlFile(const std::wstring& file, const std::pair<const wchar_t*, const wchar_t*>& styleSheet) {
  win::SmartTempFile_t temporary(L"tmp", 0);
  TransformXmlFile(file, temporary.Path(), styleSheet);
  // The result is first moved beside the file (possibly from another volume) and then
  // renamed over it in one step, so the file is never lost when a step fails.
  const std::wstring beside = file + L".tmpXslt-" + base::string::FromUtf8(win::CreateGUID());
  if (!win::MoveFile(temporary.Path(), beside)) BASE_THROW(XsltException_t, file);
  if (!win::RenameFile(beside, file)) {
    try {
      win::RemoveFile(beside);
    } catch (const base::except::Exception_t&) {
      // The failure that matters is the one thrown below.
    }
    BASE_THROW(XsltException_t, file);
  }
}

}  // namespace glo
