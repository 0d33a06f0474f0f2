// A file as parser input, opened when the parser first reads it. Only a regular file is
// read: a named pipe, a device or a folder is refused at once instead of blocking the
// reading thread (a pipe without writer would block it for ever).
#pragma once

#include <string>

#include <xercesc/sax/InputSource.hpp>

namespace xml {

class FileInputSource_t : public xercesc::InputSource {
 public:
  // The system identifier is the path as given.
  explicit FileInputSource_t(const std::wstring& path);

  // Null when the file cannot be opened (the parser reports it); ParseException_t when
  // it is not a regular file.
  xercesc::BinInputStream* makeStream() const override;

 private:
  std::string mPath;
};

}  // namespace xml
