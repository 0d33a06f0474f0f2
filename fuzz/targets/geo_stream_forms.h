// The stream forms of the geodesy values as the geodesy fuzz target and its seed maker
// write and read them: a document of the given header version around the value.
#pragma once

#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"

namespace geo_stream_fuzz {

using Bytes_t = std::vector<unsigned char>;

inline doc::Info_t Info(unsigned short headerVersion) {
  return doc::Info_t(0x54534554u, doc::ApplicationDataVersion_t(188), doc::AppBuildInfo_t(100, L"u", L"d", L"t"),
                     glo::Optional_t<doc::AppName_t>(std::wstring(L"Fuzz")), headerVersion);
}

template <class T>
Bytes_t Write(T const& value, unsigned short headerVersion) {
  bin::stringstream stream;
  doc::Output_t out(stream, Info(headerVersion), L"");
  out << value;
  return stream.Buffer();
}

// Reads a T; true when the read succeeded.
template <class T>
bool Read(Bytes_t const& bytes, unsigned short headerVersion, T& value) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, Info(headerVersion), false, L"");
  in >> value;
  return stream.good();
}

}  // namespace geo_stream_fuzz
