// The stream forms of the geodesy values as the geodesy fuzz target and its seed maker
// write and read them: a document of the given header version around the value.
#pragma once

#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GEO_Box.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_Polyline.h"
#include "GEO_PolylineWithAlt.h"
#include "GEO_Position.h"
#include "GEO_PositionWithAlt.h"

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

// Valid inputs of the target, each form at both header versions, written by the library's
// own writers: the fuzz seeds and the geodesy tests' damaged copies start from these.
inline std::vector<Bytes_t> SampleInputs() {
  const geo::Position_t p(-0x3FFFFFFF, 0x7FFFFFFF);
  const geo::PositionWithAlt_t withAlt(p, glo::Optional_t<double>(-12.25));
  const geo::PositionWithAlt_t without(geo::Position_t(5, 6), glo::Optional_t<double>());
  std::vector<Bytes_t> inputs;
  for (unsigned short version : {101, 102}) {
    auto add = [&](unsigned char form, Bytes_t const& payload) {
      Bytes_t input{static_cast<unsigned char>(form | (version == 101 ? 8 : 0))};
      input.insert(input.end(), payload.begin(), payload.end());
      inputs.push_back(input);
    };
    add(0, Write(p, version));
    add(1, Write(withAlt, version));
    add(1, Write(without, version));
    add(2, Write(geo::Box_t(geo::Position_t(100, -5), geo::Position_t(-100, 5)), version));
    add(2, Write(geo::Box_t(), version));
    add(3, Write(geo::BoxWithAlt_t(withAlt, without), version));
    add(4, Write(geo::Polyline_t{p, geo::Position_t(0, 0), p}, version));
    add(5, Write(geo::PolylineWithAlt_t{withAlt, without}, version));
  }
  return inputs;
}

}  // namespace geo_stream_fuzz
