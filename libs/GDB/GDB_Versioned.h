// Version-gated fields of the geodata payloads.
//
// Every payload is written for the data version of its document (doc::Output_t's info)
// and read under the data version stated by the document it comes from; each field is
// present only in a range of data versions. The helpers here are the one place where
// that gate is decided, so a payload's Read and Write list their fields as a table:
//
//   WriteField(out, Since(144), mAltitude);     ReadField(in, Since(144), fresh.mAltitude);
//   WriteOptional(out, mDepth);                 ReadOptional(in, fresh.mDepth);
//   return CommitIfGood(in, *this, fresh);
//
// A field value is written by the first of these that applies to its type: its member
// Write(doc::Output_t&) const / Read(doc::Input_t&), a free operator<< / operator>> on
// doc::Output_t / doc::Input_t, or the binary stream's own operator for a plain value.
#pragma once

#include <utility>

#include "DOC_Document.h"
#include "GLO_Optional.h"

namespace gdb {

// The data version of the document (the gate of every payload field).
inline unsigned short DataVersion(doc::Input_t const& in) { return in.Info().DataVersion().Version().Value(); }
inline unsigned short DataVersion(doc::Output_t const& out) { return out.Info().DataVersion().Version().Value(); }
// The header version of the document (decides the placeholders of absent optionals).
inline unsigned short HeaderVersion(doc::Input_t const& in) { return in.Info().HeaderVersion().Value(); }
inline unsigned short HeaderVersion(doc::Output_t const& out) { return out.Info().HeaderVersion().Value(); }

// The data versions in which a field is stored: first to last, both included.
struct Versions_t {
  unsigned short first = 0;
  unsigned short last = 0xFFFF;
  constexpr bool Contains(unsigned short version) const { return version >= first && version <= last; }
};
// Stored from `first` on.
constexpr Versions_t Since(unsigned short first) { return Versions_t{first, 0xFFFF}; }
// Stored up to and including `last`.
constexpr Versions_t Until(unsigned short last) { return Versions_t{0, last}; }
// Stored from `first` up to and including `last`.
constexpr Versions_t Between(unsigned short first, unsigned short last) { return Versions_t{first, last}; }
// Stored in every version.
inline constexpr Versions_t gcAllVersions{};

inline bool Stores(doc::Input_t const& in, Versions_t versions) { return versions.Contains(DataVersion(in)); }
inline bool Stores(doc::Output_t const& out, Versions_t versions) { return versions.Contains(DataVersion(out)); }

// Below this header version an absent optional is followed by a placeholder value.
inline constexpr unsigned short gcLastHeaderVersionWithPlaceholders = 101;

inline bool HasPlaceholders(doc::Input_t const& in) { return HeaderVersion(in) <= gcLastHeaderVersionWithPlaceholders; }
inline bool HasPlaceholders(doc::Output_t const& out) { return HeaderVersion(out) <= gcLastHeaderVersionWithPlaceholders; }

// One value, in the form its type defines (see the top of this file).
template <class T>
void Put(doc::Output_t& out, T const& value) {
  if constexpr (requires { value.Write(out); }) {
    value.Write(out);
  } else if constexpr (requires { out << value; }) {
    out << value;
  } else {
    out.Stream() << value;
  }
}

template <class T>
void Get(doc::Input_t& in, T& value) {
  if constexpr (requires { value.Read(in); }) {
    value.Read(in);
  } else if constexpr (requires { in >> value; }) {
    in >> value;
  } else {
    in.Stream() >> value;
  }
}

// Writes the value when the document's data version stores the field; true when written.
template <class T>
bool WriteField(doc::Output_t& out, Versions_t versions, T const& value) {
  if (!Stores(out, versions)) return false;
  Put(out, value);
  return true;
}

// Reads the value when the document's data version stores the field (the value is left
// as it was otherwise); true when the field was stored.
template <class T>
bool ReadField(doc::Input_t& in, Versions_t versions, T& value) {
  if (!Stores(in, versions)) return false;
  Get(in, value);
  return true;
}

// An optional value: the presence byte 1 and the value, or the byte 0; after a 0, a
// document of header version 101 or lower carries `placeholder`.
template <class T>
void WriteOptional(doc::Output_t& out, glo::Optional_t<T> const& value, T const& placeholder = T()) {
  if (value.IsKnown()) {
    out.Stream() << true;
    Put(out, value.Value());
    return;
  }
  out.Stream() << false;
  if (HasPlaceholders(out)) Put(out, placeholder);
}

// Reads what WriteOptional wrote. A present value replaces the target's only when it was
// read whole; an absent one (its placeholder read and dropped) leaves the target as it
// was, so a payload reads into a fresh value whose optionals start unknown.
template <class T>
void ReadOptional(doc::Input_t& in, glo::Optional_t<T>& value) {
  bool present = false;
  in.Stream() >> present;
  if (!in.Stream().good()) return;
  T read{};
  if (present || HasPlaceholders(in)) Get(in, read);
  if (present && in.Stream().good()) value.Value(read);
}

// The same, gated by the data versions that store the field.
template <class T>
bool WriteOptionalField(doc::Output_t& out, Versions_t versions, glo::Optional_t<T> const& value,
                        T const& placeholder = T()) {
  if (!Stores(out, versions)) return false;
  WriteOptional(out, value, placeholder);
  return true;
}

template <class T>
bool ReadOptionalField(doc::Input_t& in, Versions_t versions, glo::Optional_t<T>& value) {
  if (!Stores(in, versions)) return false;
  ReadOptional(in, value);
  return true;
}

// The read rule of every payload: a value read into `fresh` replaces `target` only when
// the stream is still good after the last field; true when it did.
template <class T>
bool CommitIfGood(doc::Input_t const& in, T& target, T&& fresh) {
  if (!in.Stream().good()) return false;
  target = std::move(fresh);
  return true;
}

}  // namespace gdb
