// Helpers shared by the XML layer's tests: a private temporary folder, files, the test
// schemas as the program's resources, and xmllint as an independent validity oracle.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace xmltest {

inline std::string DataDir() { return tlx::test::SourceDir() + "/libs/XML/tests/data"; }

// The test schemas stand in for the program's resources.
inline void UseTestBundle(const std::string& path = DataDir()) {
  fnd::Bundle_t::ResetMainForTesting(path);
}

// A private temporary folder, removed when the object goes.
class TempDir_t : public tlx::test::TempFolder_t {
 public:
  TempDir_t() : TempFolder_t("xmltest."), mPath(TempFolder_t::Path().string()) {}
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }

// Whether xmllint judges the file valid against the schema (exit status 0).
inline bool XmllintValid(const std::string& schema, const std::string& file) {
  const std::string command =
      "xmllint --noout --nonet --schema '" + schema + "' '" + file + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace xmltest
