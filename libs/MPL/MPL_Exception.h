// The map-product layer's exceptions, rooted in glo::Exception_t, and mpl::MdbAssert, which
// turns an engine status code into an exception unless the code counts as success.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace mpl {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(char const* file, unsigned short line, std::wstring const& text);
};

// An engine operation returned a status code it should not have; carries the code.
class MdbException_t : public Exception_t {
 public:
  MdbException_t(char const* file, unsigned short line, int code, std::wstring const& text);
};

// An engine search failed; carries the code and the searched text.
class SearchException_t : public MdbException_t {
 public:
  SearchException_t(char const* file, unsigned short line, int code, std::wstring const& text);
};

// A map, map index or maps database could not be found or opened.
class MapException_t : public Exception_t {
 public:
  MapException_t(char const* file, unsigned short line, std::wstring const& text);
};

class MapClipLayersException_t : public Exception_t {
 public:
  MapClipLayersException_t(char const* file, unsigned short line, std::wstring const& text);
};

class MapCardExtentsException_t : public Exception_t {
 public:
  MapCardExtentsException_t(char const* file, unsigned short line, std::wstring const& text);
};

// Which engine status codes count as success.
enum MdbReturnCodes_t {
  MdbSuccessOnly = 0,    // 0
  MdbSuccessOrEnd = 1,   // 0, 3 and 4
  MdbAnyButFailure = 2,  // all but 1
};

void MdbAssert(int code, char const* file, unsigned short line, MdbReturnCodes_t kind, unsigned int mapId);
void MdbAssert(bool ok, char const* file, unsigned short line, unsigned int mapId);

}  // namespace mpl
