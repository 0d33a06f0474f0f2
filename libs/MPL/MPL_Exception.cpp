/*
 * Checks return codes of the map engine and turns failures into exceptions. Both MdbAssert forms
 * return quietly on success; on failure they first add an entry to the black box and then throw an
 * MdbException_t whose text names the map, if there is one.
 */
#include "MPL_Exception.h"

#include "GLO_Blackbox.h"

namespace mpl_exception {

// Code 0 passes for every kind. Code 3, for example, passes as MdbSuccessOrEnd and as
// MdbAnyButFailure, code 2 only as the latter, and code 1 never.
bool Passes(int code, mpl::MdbReturnCodes_t kind) {
  if (code == 0) return true;
  switch (kind) {
    case mpl::MdbSuccessOrEnd: return code == 3 || code == 4;
    case mpl::MdbAnyButFailure: return code != 1;
    default: return false;
  }
}

// Map id 0 stands for no map and adds no line.
std::wstring MapLine(unsigned int mapId) {
  return mapId != 0 ? L"Map: " + std::to_wstring(mapId) + L"\n" : std::wstring();
}

std::string Position(char const* file, unsigned short line) {
  return " File: " + std::string(file ? file : "") + " Line: " + std::to_string(line);
}

}  // namespace mpl_exception

namespace mpl {

Exception_t::Exception_t(char const* file, unsigned short line, std::wstring const& text)
    : glo::Exception_t(file, line, text) {}

// The caller's text comes first and the code after it, so text should end in its own separator.
MdbException_t::MdbException_t(char const* file, unsigned short line, int code, std::wstring const& text)
    : Exception_t(file, line, text) {
  AppendToWhat(L"Error code: " + std::to_wstring(code) + L"\n");
  SetSubId(ErrString(static_cast<uint32_t>(code)));
}

// Passes an empty text to the base so that the searched string follows the code, as in "Error
// code: 5", then "String: main".
SearchException_t::SearchException_t(char const* file, unsigned short line, int code, std::wstring const& text)
    : MdbException_t(file, line, code, std::wstring()) {
  AppendToWhat(L"String: " + text + L"\n");
}

MapException_t::MapException_t(char const* file, unsigned short line, std::wstring const& text)
    : Exception_t(file, line, text) {}

MapClipLayersException_t::MapClipLayersException_t(char const* file, unsigned short line, std::wstring const& text)
    : Exception_t(file, line, text) {}

MapCardExtentsException_t::MapCardExtentsException_t(char const* file, unsigned short line, std::wstring const& text)
    : Exception_t(file, line, text) {}

void MdbAssert(int code, char const* file, unsigned short line, MdbReturnCodes_t kind, unsigned int mapId) {
  if (mpl_exception::Passes(code, kind)) return;
  // Logged before the throw, so the entry exists even if a caller swallows the exception.
  glo::Blackbox().Add(" Error: " + std::to_string(code) + " Map: " + std::to_string(mapId) + "\n" +
                      mpl_exception::Position(file, line));
  throw MdbException_t(file, line, code, mpl_exception::MapLine(mapId));
}

void MdbAssert(bool ok, char const* file, unsigned short line, unsigned int mapId) {
  if (ok) return;
  glo::Blackbox().Add(" Map: " + std::to_string(mapId) + "\n" + mpl_exception::Position(file, line));
  // A bool carries no engine code, so the failure is reported as code 1, which no kind accepts.
  throw MdbException_t(file, line, 1, mpl_exception::MapLine(mapId));
}

}  // namespace mpl
