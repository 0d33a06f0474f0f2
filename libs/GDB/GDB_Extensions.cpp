#include "GDB_Extensions.h"

#include <algorithm>
#include <climits>
#include <string>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"

namespace gdb {

namespace gdb_extensions {

// Bytes read at a time when the input cannot tell how much it holds, so that a damaged
// length never reserves more memory than the data that is really there.
constexpr unsigned long kChunk = 64 * 1024;

// Reads `length` bytes; false with the input failed when they are not all there.
bool ReadBlock(bin::istream& in, unsigned long length, Extensions_t::ExtensionBlob_t& block) {
  const unsigned long remaining = in.RemainingSize();
  if (remaining != ULONG_MAX && length > remaining) {
    in.setstate(bin::ios::errorbit);
    return false;
  }
  block.clear();
  while (block.size() < length && in.good()) {
    const unsigned long n = std::min(kChunk, length - static_cast<unsigned long>(block.size()));
    const std::size_t start = block.size();
    block.resize(start + n);
    in.BinInput(block.data() + start, n);
  }
  return in.good();
}

// A 64-bit key index or block length goes into an 8-byte field of which readers keep
// only the low 32 bits: a larger value would come back as another one.
unsigned long FieldValue(uint64_t value, wchar_t const* what) {
  if (value > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, what);
  return static_cast<unsigned long>(value);
}

void WriteEntry(doc::Output_t& out, Extensions_t::Key_t const& key, Extensions_t::ExtensionBlob_t const& block) {
  bin::ostream& stream = out.Stream();
  stream << key.first;
  stream << FieldValue(key.second, L"Extension index beyond 32 bits.");
  stream << FieldValue(block.size(), L"Extension block of 4 GiB or more.");
  if (!block.empty()) stream.write(block.data(), block.size());
}

}  // namespace gdb_extensions

Extensions_t::Extensions_t(Extensions_t const& other) : base::containers::Extensions_t(other) {
  for (auto const& [key, block] : other.mBlobs) mBlobs.emplace(key, std::make_unique<ExtensionBlob_t>(*block));
}

Extensions_t& Extensions_t::operator=(Extensions_t const& other) {
  if (&other == this) return *this;
  base::containers::Extensions_t::operator=(other);
  mBlobs.clear();
  for (auto const& [key, block] : other.mBlobs) mBlobs.emplace(key, std::make_unique<ExtensionBlob_t>(*block));
  return *this;
}

Extensions_t::~Extensions_t() = default;

std::shared_ptr<Extensions_t::Extension_t> Extensions_t::LoadExtension(Key_t const& key,
                                                                       std::unique_ptr<Extension_t> object) {
  if (!object || !object->IsSerializable()) return nullptr;
  auto* serializable = dynamic_cast<SerializableIntf_t*>(object.get());
  // A type that calls itself storable must implement the interface.
  BASE_ASSERT(serializable != nullptr);

  auto found = mBlobs.find(key);
  if (found == mBlobs.end()) return nullptr;
  std::unique_ptr<ExtensionBlob_t> block = std::move(found->second);
  mBlobs.erase(found);

  // The block is a document of its own: its header states the data version under
  // which the payload was written. Reads stop at the block's end.
  bin::stringstream stream(std::move(*block));
  try {
    doc::Input_t in(stream, false);
    if (stream.good()) serializable->Read(in);
  } catch (doc::InvalidRecordTypeException_t const&) {
    // A block whose header is damaged is dropped like any other unreadable block.
    return nullptr;
  }
  if (!stream.good()) return nullptr;

  std::shared_ptr<Extension_t> record(std::move(object));
  mExtensions.emplace(key, record);
  return record;
}

void Extensions_t::Read(doc::Input_t& in) {
  using namespace gdb_extensions;
  bin::istream& stream = in.Stream();
  uint32_t count = 0;
  stream >> count;
  for (uint32_t i = 0; i < count && stream.good(); ++i) {
    std::string guid;
    unsigned long index = 0;
    unsigned long length = 0;
    stream >> guid >> index >> length;
    if (!stream.good()) break;
    auto block = std::make_unique<ExtensionBlob_t>();
    if (!ReadBlock(stream, length, *block)) break;
    // The first block of a key stays.
    mBlobs.emplace(Key_t(guid, index), std::move(block));
  }
  if (!stream.good()) mBlobs.clear();
}

void Extensions_t::Write(doc::Output_t& out) const {
  using namespace gdb_extensions;
  std::vector<std::pair<Key_t const*, SerializableIntf_t const*>> records;
  for (auto const& [key, record] : mExtensions) {
    if (!record || !record->IsSerializable()) continue;
    auto const* serializable = dynamic_cast<SerializableIntf_t const*>(record.get());
    BASE_ASSERT(serializable != nullptr);
    records.emplace_back(&key, serializable);
  }
  const std::size_t count = records.size() + mBlobs.size();
  if (count > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many extension records.");
  out.Stream() << static_cast<uint32_t>(count);

  for (auto const& [key, serializable] : records) {
    bin::stringstream block;
    {
      doc::Output_t blockOut(out.Info(), block);
      serializable->Write(blockOut);
    }
    WriteEntry(out, *key, block.Buffer());
  }
  for (auto const& [key, block] : mBlobs) WriteEntry(out, key, *block);
}

}  // namespace gdb
