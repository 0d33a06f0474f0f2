// Payload streams for the geodata tests: write a value under a chosen data and header
// version and get its bytes, or read a value back from given bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_DocInfo.h"
#include "GEO_Position.h"

namespace gdbtest {

using Bytes = std::vector<unsigned char>;

// A geodata header of the given versions (the build record of the running program).
inline doc::Info_t Info(unsigned short dataVersion, unsigned short headerVersion = 102) {
  doc::Info_t const& base = gdb::DatabaseInfo();
  glo::Optional_t<doc::AppName_t> name;
  if (headerVersion > 100) name.Value(L"Test");
  return doc::Info_t(base.DocumentType(), doc::ApplicationDataVersion_t(dataVersion), base.BuildInfo(), name,
                     headerVersion);
}

// An output without header: Data() is the payload alone.
class Writer_t {
 public:
  explicit Writer_t(unsigned short dataVersion, unsigned short headerVersion = 102)
      : mOut(mStream, Info(dataVersion, headerVersion), L"") {}
  explicit Writer_t(doc::Info_t const& info) : mOut(mStream, info, L"") {}
  doc::Output_t& Out() { return mOut; }
  bin::stringstream& Stream() { return mStream; }
  gdbtest::Bytes const& Data() const { return mStream.Buffer(); }

 private:
  bin::stringstream mStream;
  doc::Output_t mOut;
};

// An input without header over the given payload bytes.
class Reader_t {
 public:
  Reader_t(gdbtest::Bytes bytes, unsigned short dataVersion, unsigned short headerVersion = 102)
      : mStream(std::move(bytes)), mIn(mStream, Info(dataVersion, headerVersion), false, L"") {}
  Reader_t(gdbtest::Bytes bytes, doc::Info_t const& info) : mStream(std::move(bytes)), mIn(mStream, info, false, L"") {}
  doc::Input_t& In() { return mIn; }
  bin::stringstream& Stream() { return mStream; }
  bool Good() const { return mStream.good(); }

 private:
  bin::stringstream mStream;
  doc::Input_t mIn;
};

// The payload bytes of value.Write (or out << value) at the versions.
template <class T>
Bytes Written(T const& value, unsigned short dataVersion, unsigned short headerVersion = 102) {
  Writer_t w(dataVersion, headerVersion);
  if constexpr (requires { value.Write(w.Out()); }) {
    value.Write(w.Out());
  } else {
    w.Out() << value;
  }
  return w.Data();
}

// Little-endian bytes of a 32-bit number.
inline Bytes U32(uint32_t v) {
  return Bytes{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
               static_cast<unsigned char>(v >> 24)};
}

// Bytes of several parts, one after the other.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (Bytes const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The bytes of a narrow (or UTF-8) text and its NUL.
inline Bytes Text(std::string const& bytes) { return Bytes(bytes.begin(), bytes.end() + 1); }

inline Bytes I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }

// Little-endian bytes of a double.
inline Bytes F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Bytes b;
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(bits >> (8 * i)));
  return b;
}

// Bytes written out by hand in the payload tests, kept apart from the names above so that
// the tests that take all of gdbtest keep their own short names.
namespace literal {

// The bytes of the small numbers: B({1, 0, 0x2A}).
inline Bytes B(std::initializer_list<int> bytes) {
  Bytes b;
  for (int v : bytes) b.push_back(static_cast<unsigned char>(v));
  return b;
}

// A position's stored form: latitude, then longitude, in semicircles.
inline Bytes PositionBytes(geo::Position_t const& p) { return Cat({I32(p.Lat()), I32(p.Lon())}); }

}  // namespace literal

}  // namespace gdbtest
