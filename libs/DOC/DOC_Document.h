// The reading and writing side of a binary document: the header, the document's folder
// (for files that lie beside it) and the stream, carried to every item reader and writer.
#pragma once

#include <string>

#include "BIN_Stream.h"
#include "DOC_Info.h"
#include "GLO_AutoPtr.h"
#include "GLO_NonCopyable.h"

namespace doc {

class Input_t : public glo::NonCopyable_t {
 public:
  // Reads the header from the caller's stream; no folder.
  Input_t(bin::istream& in, bool flag);
  // Opens the file and reads its header. When the file is missing or the header cannot
  // be read, the header keeps its defaults (type 0, data version 0, header version 102).
  Input_t(std::wstring const& path, bool flag);
  // Nested input over the caller's stream with the header, flag and folder given; reads
  // nothing.
  Input_t(bin::istream& in, Info_t const& info, bool flag, std::wstring const& folder);
  ~Input_t();

  Info_t const& Info() const { return mInfo; }
  // Handed on unchanged to nested inputs and to the item readers that consult it.
  bool Flag() const { return mFlag; }
  // The document's folder, ending in "/"; empty when unknown.
  std::wstring const& Folder() const { return mFolder; }
  bin::istream& Stream() const { return *mStream; }

 private:
  Info_t mInfo;
  bool mFlag;
  std::wstring mFolder;
  glo::AutoPtr<bin::istream> mOwnedStream;
  bin::istream* mStream;
};

class Output_t : public glo::NonCopyable_t {
 public:
  // Creates or truncates the file and writes the header.
  Output_t(Info_t const& info, std::wstring const& path);
  // Writes the header to the caller's stream; no folder.
  Output_t(Info_t const& info, bin::ostream& out);
  // Nested output over the caller's stream (a record's payload, say); writes nothing.
  Output_t(bin::ostream& out, Info_t const& info, std::wstring const& folder);
  ~Output_t();

  Info_t const& Info() const { return mInfo; }
  std::wstring const& Folder() const { return mFolder; }
  bin::ostream& Stream() const { return *mStream; }

 private:
  Info_t mInfo;
  std::wstring mFolder;
  glo::AutoPtr<bin::ostream> mOwnedStream;
  bin::ostream* mStream;
};

// Writes the marker of an absent optional field (bool false). Needs a header version
// above 101 (a failed assertion otherwise).
void OutputUnknownOptional(Output_t& out);

}  // namespace doc
