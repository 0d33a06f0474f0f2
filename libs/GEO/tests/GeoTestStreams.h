// Payload streams for the geodesy tests: write values under a chosen header version and
// take the bytes, or read values back from given bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"

namespace geotest {

using Bytes = std::vector<unsigned char>;

inline doc::Info_t Info(unsigned short headerVersion = 102) {
  glo::Optional_t<doc::AppName_t> name;
  if (headerVersion > 100) name.Value(L"Test");
  return doc::Info_t(0x54534554u, doc::ApplicationDataVersion_t(188), doc::AppBuildInfo_t(100, L"u", L"d", L"t"),
                     name, headerVersion);
}

// An output without header: Data() is the payload alone.
class Writer_t {
 public:
  explicit Writer_t(unsigned short headerVersion = 102) : mOut(mStream, Info(headerVersion), L"") {}
  doc::Output_t& Out() { return mOut; }
  Bytes const& Data() const { return mStream.Buffer(); }

 private:
  bin::stringstream mStream;
  doc::Output_t mOut;
};

// An input over given payload bytes.
class Reader_t {
 public:
  explicit Reader_t(Bytes bytes, unsigned short headerVersion = 102)
      : mStream(std::move(bytes)), mIn(mStream, Info(headerVersion), false, L"") {}
  doc::Input_t& In() { return mIn; }
  bool Good() const { return mStream.good(); }
  unsigned long Remaining() const { return mStream.RemainingSize(); }

 private:
  bin::stringstream mStream;
  doc::Input_t mIn;
};

template <class T>
Bytes Write(T const& value, unsigned short headerVersion = 102) {
  Writer_t writer(headerVersion);
  writer.Out() << value;
  return writer.Data();
}

// Little-endian bytes of a number.
template <class T>
void Append(Bytes& bytes, T value) {
  unsigned char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

}  // namespace geotest
