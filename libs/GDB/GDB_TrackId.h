// The key of a track in the geodata database: the track's name and its type. Keys order
// by the name alone (case and surrounding white space ignored), so a database holds at
// most one track per name whatever its type.
//
// Stream form: the name (text only); from data version 165 on, the type as a u32.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "GDB_Key.h"
#include "GDB_Name.h"
#include "GDB_TrackType.h"

namespace gdb {

class TrackId_t : public Key_t {
 public:
  TrackId_t() = default;
  TrackId_t(Name_t const& name, TrackType_t::Type_t type) : mName(name), mType(type) {}

  Name_t Name() const override { return mName; }
  // The same name, without a copy.
  Name_t const& NameRef() const { return mName; }
  // "Track: " and the name's text.
  std::wstring String() const override;

  TrackType_t const& Type() const { return mType; }

  // Bookkeeping of the database that stores the key; not part of the stream form, and
  // cleared by the constructor and by Read.
  bool Flag() const { return mFlag; }
  void Flag(bool flag) { mFlag = flag; }

  // By the name alone.
  bool LessThan(TrackId_t const& other) const { return mName.LessThan(other.mName); }
  bool operator<(TrackId_t const& other) const { return LessThan(other); }

  // Nothing happens on a failed stream. The key changes (name, type, cleared flag) only
  // when the stream is still good after its last field; a record of data version 164 or
  // older yields type 0.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;
  // Reads the same stored form from the front of `bytes` (a document of `dataVersion`) and
  // moves `bytes` past it; false, with the key and `bytes` unchanged, where Read would fail
  // the stream.
  bool Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion);
  // Appends the stored form that Write writes in a document of `dataVersion`.
  void Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const;

 private:
  gdb::Name_t mName;
  TrackType_t mType;
  bool mFlag = false;
};

}  // namespace gdb
