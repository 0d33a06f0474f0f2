// XSL transforms of XML files. The system tool "/usr/bin/xsltproc" runs each transform in
// a child process; when it fails, the in-process XSLT 1.0 engine (libxslt) runs it instead.
//
// The input files come from outside (GPX, KML, device files), so neither engine fetches
// anything while reading them: no network access, no external DTD, no external entity.
// xsltproc runs with "--nonet --novalid" from an argument vector, never through a shell.
// It would still read local files named by external entities, so a document with a
// document type declaration (or a prolog that does not read cleanly) is handed to the
// in-process engine only, which loads no entity. Only regular files are read: a named
// pipe is refused instead of blocking. The output replaces its file in one step (a
// temporary file beside it, renamed): a failed transform leaves no partial output.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "GLO_Exception.h"

namespace glo {

// A transform failed. The message is the path of the file concerned: the input file, or
// the output file when writing the result failed.
class XsltException_t : public Exception_t {
 public:
  XsltException_t(const char* file, uint16_t line, const std::wstring& path);
};

// The style sheet is a resource of the program, named by a pair of the owning library's
// name and the resource name (the XML layer's schema-resource pair); only the resource
// name finds the file. Transforms input into output without parameters. Throws the
// resource loader's file error when the style sheet cannot be read (before anything
// runs) and glo::XsltException_t when the transform fails.
void TransformXmlFile(const std::wstring& input, const std::wstring& output,
                      const std::pair<const wchar_t*, const wchar_t*>& styleSheet);

// As above, but an input that is not well formed fails (glo::XsltException_t) instead of
// being read by the forgiving parser of the in-process engine, which repairs a broken
// document by guesswork and may silently cut it short (a control character inside an
// attribute value ends the document there).
void TransformWellFormedXmlFile(const std::wstring& input, const std::wstring& output,
                                const std::pair<const wchar_t*, const wchar_t*>& styleSheet);

// Transforms the file in place. On any failure the file is left as it was.
void TransformXmlFile(const std::wstring& file,
                      const std::pair<const wchar_t*, const wchar_t*>& styleSheet);

// The transform runner itself, on UTF-8 paths and texts.
class GLOXmlTransformer {
 public:
  // Applies the style sheet text to the input file and writes the result to the output
  // file. parameters maps a parameter name to an XPath expression (quote a string value
  // as "'text'"). Returns 0 when the output was written, 1 when reading or transforming
  // the input failed, 2 when writing the result failed. Failures are noted in the crash
  // context buffer and the debug log; a failing xsltproc whose fallback succeeds is not
  // reported to the caller.
  static int transformXmlFile(const std::string& input, const std::string& output,
                              const std::string& xslString,
                              const std::map<std::string, std::string>& xsltParameters);

  // For tests: the tool to run instead of "/usr/bin/xsltproc" (an empty path restores it).
  static void SetXsltprocPathForTesting(const std::string& path);
};

}  // namespace glo
