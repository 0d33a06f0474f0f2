// The per-thread search-index directories of the map families and the table that holds them.
#include "MPL_MapDirectory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "BASE_Exception.h"
#include "GLO_WString.h"
#include "MDB_HostPort.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MPL_Exception.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_TitleCase.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_Lock.h"
#include "WIN_Thread.h"

namespace mpl_map_directory {

constexpr unsigned int kTitleCase = 0x800;
constexpr unsigned int kKeepCodePage = MDB_MDR_LBL_NO_CONVERSION;
constexpr unsigned int kStreetFullName = 0x2;
// Contains the 0x80 bit, the one StateName and CountryName take as a request for an abbreviation.
constexpr unsigned int kAbbreviation = 0x10080;
constexpr unsigned int kFullTitleCased = 0x10800;
// Stands in when a sort file gives 0 as its code page.
constexpr unsigned short kDefaultCodePage = 1252;

// The engine's label options of a request: title case is done here, the code page kept.
constexpr unsigned int IndexLabelFlags(unsigned int flags) { return (flags & ~kTitleCase) | kKeepCodePage; }

// This is a macro so that __LINE__ is the line of the failing call and not that of a shared
// helper.
#define MPL_MAP_DIRECTORY_CHECK(status) \
  ::mpl::MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), ::mpl::MdbSuccessOnly, 0)

std::wstring Decimal(unsigned int value) { return std::to_wstring(value); }

// The sort file of an index: the one of the same base name, else the only one there is.
std::wstring SortName(std::vector<std::wstring> const& sortNames, std::wstring const& indexName) {
  // The binary search relies on the list of sort names being in ascending order.
  auto const found = std::lower_bound(sortNames.begin(), sortNames.end(), indexName);
  if (found != sortNames.end() && *found == indexName) return indexName;
  // With the names A and C, index B finds no equal name and gets an empty result, because two
  // candidates leave the choice open. With A alone, B would use A. Open passes an empty name to
  // the engine as null.
  if (sortNames.size() == 1) return sortNames.front();
  return std::wstring();
}


// Clears the caller's record and reads record n into it; an engine failure throws.
template <class Record_t>
void ReadRecord(unsigned (*reader)(MDB_mdr_work_area_type*, Record_t*, uint32_t), MDB_mdr_work_area_type& wa,
                uint32_t n, Record_t& out) {
  // Clearing first means that no field of an earlier record survives in the caller's variable,
  // even when the read fails.
  out = Record_t();
  MPL_MAP_DIRECTORY_CHECK(reader(&wa, &out, n));
}
// Some engine readers take the number before the record. The compiler picks between the two
// overloads by the reader's signature, so the callers look the same.
template <class Record_t>
void ReadRecord(unsigned (*reader)(MDB_mdr_work_area_type*, uint32_t, Record_t*), MDB_mdr_work_area_type& wa,
                uint32_t n, Record_t& out) {
  out = Record_t();
  MPL_MAP_DIRECTORY_CHECK(reader(&wa, n, &out));
}

// (family id, thread id), ordered by family first.
using Key_t = std::pair<unsigned short, uint32_t>;

// One directory per family and thread. The table holds a counted reference to each; a
// product removal drops the table's references of that family, and a directory still in use
// on its thread goes with its user's last reference.
class DirectoryTable_t : public tdb::ProductDirListener_t {
 public:
  DirectoryTable_t() = default;
  // The directories go with the table; the product directory is not asked at exit, where
  // it may already be gone, and it sends no notices then.
  ~DirectoryTable_t() override = default;
  // The product directory is given this table's address as a listener, so the table must stay one
  // object in one place.
  DirectoryTable_t(DirectoryTable_t const&) = delete;
  DirectoryTable_t& operator=(DirectoryTable_t const&) = delete;

  // Finds the calling thread's directory of a family, or builds it on first use. Later calls on
  // the same thread return the same object until the family is removed.
  mpl::MapDirectoryPtr_t Get(unsigned short familyId) {
    // The lock is held while an index is opened, so other threads wait here meanwhile. It must be
    // recursive, because an unknown family calls Get again from inside.
    std::lock_guard<std::recursive_mutex> const guard(mLock);
    Key_t const key(familyId, win::GetThreadId());
    if (mEntries.find(key) == mEntries.end()) {
      // Family 0 is the closed directory. It needs neither the product directory nor a file, which
      // makes it the fallback for the cases where no index can be used.
      if (familyId == 0) {
        mEntries[key] = std::make_shared<mpl::MapDirectory_t>();
      } else {
        tdb::ProductDir_t const& products = tdb::ProductDir();
        // The product directory may have been rebuilt since the last family was opened:
        // listen to the one in use (a listener is kept once).
        products.AddListener(this);
        // Nothing is stored for an unknown family, so a later call looks again and finds the
        // family if it has been added by then.
        if (products.Families().find(familyId) == products.Families().end()) return Get(0);
        tdb::Family_t const& family = products.FindFamily(familyId);
        if (!family.SearchIndexFolder().IsKnown()) {
          // A known family without a search index does get its own entry, so the question is not
          // asked again until the family is removed.
          mEntries[key] = std::make_shared<mpl::MapDirectory_t>();
        } else {
          mpl::MapsDatabase_t const database = mpl::MapsDataFactory().OpenMdrDatabase(family, thr::CancelRequestedFunctor_t());
          std::vector<std::wstring> const names = database.FindAllDirectories();
          if (names.empty()) {
            // The throw comes before an entry is stored, so the next call for this family tries to
            // open it again.
            throw mpl::MapException_t(__FILE__, static_cast<unsigned short>(__LINE__),
                                      L"No map directory files found.\nFamily: " + Decimal(familyId) +
                                          L"\nMdr file name: " + family.SearchIndexFolder().Value() + L"\n");
          }
          // Only the first index in the list is opened, even if the database holds several.
          mEntries[key] = std::make_shared<mpl::MapDirectory_t>(familyId, database, names.front());
        }
      }
    }
    auto const found = mEntries.find(key);
    BASE_ASSERT(found != mEntries.end() && found->second != nullptr);
    return found->second;
  }

  // An update leaves open directories as they are; only a removal drops them.
  void ProductDirUpdate() override {}

  void ProductRemoved(unsigned int const& productId) override {
    // The family id is the upper half of the product id: product 0x00120003 belongs to family
    // 0x0012.
    unsigned short const familyId = static_cast<unsigned short>(productId >> 16);
    // The references are moved here so that closing a directory, which happens when its last
    // reference goes, does not run under the lock. The vector is declared outside the locked block
    // for that reason.
    std::vector<mpl::MapDirectoryPtr_t> released;
    {
      std::lock_guard<std::recursive_mutex> const guard(mLock);
      for (auto entry = mEntries.begin(); entry != mEntries.end();) {
        // Only the family is compared, so the entries of all threads go at once.
        if (entry->first.first == familyId) {
          released.push_back(std::move(entry->second));
          // erase returns the next entry; stepping the erased iterator would be undefined.
          entry = mEntries.erase(entry);
        } else {
          ++entry;
        }
      }
    }
    // The table's references go here, outside the lock; a directory in use lives on.
  }


 private:
  std::recursive_mutex mLock;
  std::map<Key_t, mpl::MapDirectoryPtr_t> mEntries;
};

DirectoryTable_t& DirectoryTable() {
  // The table is built on first use, and the language makes that first use safe between threads.
  static DirectoryTable_t table;
  return table;
}

}  // namespace mpl_map_directory

namespace mpl {

MapDirectory_t::MapDirectory_t() { Init(); }

// The delegated constructor has finished before Open runs, so the object counts as constructed. If
// Open throws, the destructor still runs and closes what was opened.
MapDirectory_t::MapDirectory_t(unsigned short familyId, MapsDatabase_t const& database, std::wstring const& indexName)
    : MapDirectory_t() {
  Open(familyId, database, indexName);
}

MapDirectory_t::~MapDirectory_t() { Close(); }

// The work area must be initialised before anything else, since even Open begins by closing it.
void MapDirectory_t::Init() { MDB_init_mdr_work_area(&workArea); }

// Opens an index in a fixed order: the files, the code page, the Huffman table and last the sort
// image. Only the sort image may fail without an exception.
void MapDirectory_t::Open(unsigned short familyId, MapsDatabase_t const& database, std::wstring const& indexName) {
  // A directory can be opened again, so the old index and its buffers are released first.
  Close();
  std::wstring const sortName = mpl_map_directory::SortName(database.FindAllSort(), indexName);
  std::string const narrowIndex = glo::string(indexName.c_str(), win::AsciiEncoding());
  std::string const narrowSort = glo::string(sortName.c_str(), win::AsciiEncoding());
  // The handle is filled before the engine call, which receives its address. It is a member, so it
  // lives as long as the directory does.
  userHandle.database = database;
  userHandle.family_id = familyId;
  MPL_MAP_DIRECTORY_CHECK(
      MDB_mdr_open(&workArea, narrowIndex.c_str(), sortName.empty() ? nullptr : narrowSort.c_str(), &userHandle));
  // The default is written back into the work area, so the engine and the locale set next agree on
  // the code page.
  if (workArea.srt.code_page == 0) workArea.srt.code_page = mpl_map_directory::kDefaultCodePage;
  locale = win::EncodingFromWindowsCodePage(workArea.srt.code_page);

  // The first factor is widened before the multiplication, so the product is computed in size_t.
  std::size_t const huffmanBytes = std::size_t{workArea.huff.rec_sz} * workArea.huff.cnt;
  if (huffmanBytes > 0) {
    huffmanTable.assign(huffmanBytes, 0);
    // The engine gets a pointer to memory that this object owns. It must be set before the table
    // is initialised and stay valid until Close clears it.
    workArea.huff_buf = huffmanTable.data();
    unsigned const status = MDB_mdr_init_huff_tbl(&workArea);
    if (status != 0) {
      // The status was saved first, so the directory can be closed before the error is thrown. A
      // caller that catches it holds a closed directory, not a half-open one.
      Close();
      MPL_MAP_DIRECTORY_CHECK(status);
    }
  }

  // The whole sort file in memory: collation then reads no file. A failure here leaves the
  // collation reading the file.
  mdb_file_type const sortFile = workArea.srt.file;
  if (MDB_fopen_chk(sortFile) != 0) {
    // Seeking to the end yields the file size. Zero and all ones are both rejected, so neither an
    // empty file nor a failed seek leads to an allocation.
    uint32_t const size = mdb_fseek(sortFile, 0, 2);
    if (size != 0 && size != 0xFFFFFFFFu) {
      sortTable.assign(size, 0);
      // The work area learns of the image only after the whole file has been read, so collation
      // never sees a partly filled buffer.
      if (mdb_fread(sortFile, 0, sortTable.data(), size, nullptr) == 0) {
        workArea.srt.mem_image = sortTable.data();
        workArea.srt.mem_image_sz = size;
        workArea.srt_image = sortTable.data();
      }
    }
  }
}

// Also runs on a directory that was never opened, from the destructor and at the start of Open, so
// each step must be harmless on an empty state.
void MapDirectory_t::Close() {
  MDB_mdr_close(&workArea);
  // The engine has closed by now, so the table it pointed to can be freed. The pointer is cleared
  // first to keep it from dangling.
  workArea.huff_buf = nullptr;
  huffmanTable.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back.
  huffmanTable.shrink_to_fit();
  workArea.srt.mem_image = nullptr;
  workArea.srt.mem_image_sz = 0;
  workArea.srt_image = nullptr;
  // These lookups belong to the index just closed and would give wrong answers for the next one.
  countriesByName.clear();
  countriesByAbbreviation.clear();
  statesByName.clear();
  statesByAbbreviation.clear();
}

unsigned short MapDirectory_t::FamilyId() const {
  // The handle names a family only after Open has filled it, so asking a closed directory is a
  // programming error.
  BASE_ASSERT(IsOpen());
  return userHandle.family_id;
}

unsigned int MapDirectory_t::Encoding() const {
  unsigned short const codePage =
      workArea.srt.code_page == 0 ? mpl_map_directory::kDefaultCodePage : workArea.srt.code_page;
  return win::EncodingFromWindowsCodePage(codePage);
}

bool MapDirectory_t::HasFeatureCityTable() const {
  MDB_mdr_feat_hdr_type header;
  // A type of 1 in the first feature header marks the cities. A failed read counts as no such
  // table and does not throw.
  return MDB_mdr_get_feat_hdr_rec(&WorkArea(), &header, 1) == 0 && header.type == 1;
}

// This and the record getters that follow go through ReadRecord, so they clear the output and
// throw on failure. GetEuroPostalCodeInfo is the exception.
void MapDirectory_t::GetFeatureInfo(unsigned int record, MDB_mdr_ufeat_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_feat, WorkArea(), record, out);
}
void MapDirectory_t::GetCityInfo(unsigned int record, MDB_mdr_ucity_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_city, WorkArea(), record, out);
}
void MapDirectory_t::GetStateOldInfo(unsigned int record, MDB_mdr_ustate_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_state, WorkArea(), record, out);
}
void MapDirectory_t::GetStateAlphaInfo(unsigned int record, MDB_mdr_ustate_alpha_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_state_alpha, WorkArea(), record, out);
}
void MapDirectory_t::GetStateSpellInfo(unsigned int record, MDB_mdr_ustate_alpha_spl_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_state_alpha_spl, WorkArea(), record, out);
}
void MapDirectory_t::GetCountryOldInfo(unsigned int record, MDB_mdr_ucountry_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_country, WorkArea(), record, out);
}
void MapDirectory_t::GetCountryAlphaInfo(unsigned int record, MDB_mdr_ucntry_alpha_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_cntry_alpha, WorkArea(), record, out);
}
void MapDirectory_t::GetCountrySpellInfo(unsigned int record, MDB_mdr_ucntry_alpha_spl_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_cntry_alpha_spl, WorkArea(), record, out);
}
void MapDirectory_t::GetPostalCodeInfo(unsigned int record, MDB_mdr_upcode_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_pcode, WorkArea(), record, out);
}
void MapDirectory_t::GetPlsStateInfo(unsigned int record, MDB_mdr_pls_ustate_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_pls_state, WorkArea(), record, out);
}
void MapDirectory_t::GetPlsTownshipInfo(unsigned int record, MDB_mdr_pls_utownship_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_pls_township, WorkArea(), record, out);
}
void MapDirectory_t::GetPlsRangeInfo(unsigned int record, MDB_mdr_pls_urange_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_pls_range, WorkArea(), record, out);
}
void MapDirectory_t::GetPlsSectionInfo(unsigned int record, MDB_mdr_pls_usection_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_pls_section, WorkArea(), record, out);
}
void MapDirectory_t::GetPlsObjectInfo(unsigned int record, MDB_mdr_pls_uobj_type& out) const {
  mpl_map_directory::ReadRecord(MDB_mdr_get_pls_obj, WorkArea(), record, out);
}
bool MapDirectory_t::GetEuroPostalCodeInfo(unsigned int record, MDB_mdr_upcode_fndr_type& out) const {
  out = MDB_mdr_upcode_fndr_type();
  // A failed read is an answer here and not an error: the caller gets false and a cleared record.
  return MDB_mdr_get_pcode_fndr(&WorkArea(), &out, record) == 0;
}

void MapDirectory_t::GetContainerLabelIds(unsigned int mapRecord, unsigned int value, unsigned int& cityLabel,
                                          unsigned int& stateLabel, unsigned int& countryLabel) const {
  // Starting at 0 means that a label the engine does not fill in comes back as 0. The engine's
  // status is ignored on purpose, so this method raises no error for it.
  uint32_t city = 0, state = 0, country = 0;
  (void)MDB_mdr_get_city_st_cntry(&WorkArea(), mapRecord, value, &city, &state, &country, false);
  cityLabel = city, stateLabel = state, countryLabel = country;
}

uint16_t MapDirectory_t::GetCountryLabelId(unsigned int mapRecord, unsigned int country) const {
  // Here 0xFFFF is what remains when the engine sets no country label. The country goes in with
  // bit 0x4000 set, so country 5 is asked for as 0x4005.
  uint32_t city = 0, state = 0, label = 0xFFFF;
  (void)MDB_mdr_get_city_st_cntry(&WorkArea(), mapRecord, country | 0x4000u, &city, &state, &label, false);
  return static_cast<uint16_t>(label);
}

// Cities can only be the first feature type, and their number is the distance to where the second
// type begins. With first groups 1 and 501 there are 500 cities.
unsigned int MapDirectory_t::CityFeatureCount() const {
  if (workArea.feat_hdr.cnt == 0) return 0;
  MDB_mdr_feat_hdr_type first;
  MPL_MAP_DIRECTORY_CHECK(MDB_mdr_get_feat_hdr_rec(&WorkArea(), &first, 1));
  if (first.type != 1) return 0;
  // With a single header there is no second type to measure against, and all feature records are
  // cities.
  if (workArea.feat_hdr.cnt == 1) return workArea.feat.cnt;
  MDB_mdr_feat_hdr_type second;
  MPL_MAP_DIRECTORY_CHECK(MDB_mdr_get_feat_hdr_rec(&WorkArea(), &second, 2));
  return second.first_grp - first.first_grp;
}

unsigned int MapDirectory_t::CityFeatureIndex(unsigned int group) const {
  MDB_mdr_feat_grp_type record;
  MPL_MAP_DIRECTORY_CHECK(MDB_mdr_get_feat_grp_rec(&WorkArea(), &record, group));
  uint8_t countWidth = 1;
  // Doubling the count makes room for one flag bit above the largest record number, so the width
  // found here covers both.
  mdb_mdr_get_rnum_fld_sz(workArea.feat.cnt * 2, &countWidth);
  unsigned const width = countWidth + 1u;
  // This is the top bit of a field of countWidth bytes. A countWidth of 2 gives width 3 and
  // flagBit 15, so a stored 0x8005 becomes feature 5.
  unsigned const flagBit = 8 * width - 9;
  // Shifting a 32-bit value by 32 or more is undefined, so for such widths the field is returned
  // unchanged.
  return flagBit < 32 ? record.feature & ~(1u << flagBit) : record.feature;
}

unsigned int MapDirectory_t::ConvertMapRNumToId(unsigned int record) const {
  uint32_t id = 0;
  unsigned const status = MDB_mdr_map_rnum_to_id(&WorkArea(), record, &id);
  if (status != 0) {
    throw MdbException_t(__FILE__, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                         L"RecNum: " + mpl_map_directory::Decimal(record) + L"\nBad record num\n");
  }
  // The engine can report success and still give 0, which is no valid map id. That case has no
  // engine status, so it throws the general exception.
  if (id == 0) {
    throw Exception_t(__FILE__, static_cast<unsigned short>(__LINE__),
                      L"RecNum: " + mpl_map_directory::Decimal(record) + L"\nBad map id result\n");
  }
  return id;
}

unsigned short MapDirectory_t::ConvertMapIdToRNum(unsigned int mapId) const {
  uint32_t record = 0;
  unsigned const status = MDB_mdr_map_id_to_rnum(&WorkArea(), mapId, &record);
  if (status != 0) {
    throw MdbException_t(__FILE__, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                         L"MapId: " + mpl_map_directory::Decimal(mapId) + L"\nBad map id\n");
  }
  return static_cast<unsigned short>(record);
}

// Collects the ids straight from the map table's bytes. The set sorts them and drops duplicates,
// so it may hold fewer ids than the table has records.
void MapDirectory_t::GetMapIds(std::set<unsigned int>& ids) const {
  ids.clear();
  // A record that ends past the index file cannot be read, nor can any after it: a table
  // that claims more records than the file holds ends at the file's end (instead of failing
  // one read for each of up to four thousand million claimed records).
  uint64_t const fileSize = workArea.read_buf.size != 0 ? workArea.read_buf.size : UINT64_MAX;
  for (unsigned int i = 0; i < MapCount(); ++i) {
    uint8_t bytes[4] = {};
    // The sum is done in 64 bits so that it cannot wrap around to a valid-looking offset. With the
    // table at 100 and records of 8 bytes, record index 2 starts at 116.
    uint64_t const offset = uint64_t{workArea.map.ofs} + uint64_t{i} * workArea.map.rec_sz;
    // Only the first four bytes of a record are read, so only they have to lie inside the file.
    if (offset + 4 > fileSize) break;
    // The engine's read takes a signed 32-bit offset; a larger one would turn negative in the
    // cast.
    if (offset > 0x7FFFFFFFu) continue;
    // A failed read skips this one record and keeps the others.
    if (mdb_fread(workArea.file, static_cast<int32_t>(offset), bytes, 4, nullptr) != 0) continue;
    // The id is stored with its lowest byte first: 78 56 34 12 becomes 0x12345678. Building it by
    // bytes makes the result independent of the machine's own byte order.
    ids.insert(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
  }
}

// The kind tells the engine what the untyped pointer refers to, so the two must match: 6 goes with
// a 32-bit label id, 8 with a street record.
std::wstring MapDirectory_t::ReadLabel(unsigned char kind, void const* record, unsigned int flags) const {
  char text[kLabelSize] = {};
  MPL_MAP_DIRECTORY_CHECK(
      MDB_mdr_get_lbl(&WorkArea(), record, kind, text, kLabelSize, mpl_map_directory::IndexLabelFlags(flags)));
  // Guarantees an end to the text even if the engine filled the whole buffer.
  text[kLabelSize - 1] = '\0';
  std::wstring label = glo::wstring(text, Encoding());
  // Title case is applied after the conversion, on wide characters and with the directory's
  // locale. IndexLabelFlags has already removed the bit from the engine's request.
  if (flags & mpl_map_directory::kTitleCase) TitleCase(label, Locale());
  return label;
}

std::wstring MapDirectory_t::GetCityInfoAndLabel(unsigned int record, MDB_mdr_ucity_type& out,
                                                 unsigned int flags) const {
  // The city's name of kind 1 is its index label when the table holds labels; otherwise the
  // record carries none and the separate reads say so.
  if (!HasLabelTable() || (workArea.city.flags & 0x8) == 0) {
    GetCityInfo(record, out);
    return out.lbl == kMdbMdrNoLabel ? std::wstring() : GetLabel(out.lbl, flags);
  }
  char text[kLabelSize] = {};
  unsigned nameStatus = 0;
  out = MDB_mdr_ucity_type();
  // One engine call reads the record and its name together. Its own status covers the record,
  // while nameStatus reports on the name separately.
  MPL_MAP_DIRECTORY_CHECK(MDB_mdr_get_city_named(&WorkArea(), &out, record, text, kLabelSize,
                                                 mpl_map_directory::IndexLabelFlags(flags), &nameStatus));
  // This test must come before the check of nameStatus, so that a city without a label gives an
  // empty name and not an exception.
  if (out.lbl == kMdbMdrNoLabel) return std::wstring();
  MPL_MAP_DIRECTORY_CHECK(nameStatus);
  text[kLabelSize - 1] = '\0';
  std::wstring label = glo::wstring(text, Encoding());
  if (flags & mpl_map_directory::kTitleCase) TitleCase(label, Locale());
  return label;
}

std::wstring MapDirectory_t::GetLabel(unsigned int labelId, unsigned int flags) const {
  if (!HasLabelTable()) return std::wstring();
  // The engine gets the address of the id, so it is copied into a variable of exactly 32 bits.
  uint32_t const id = labelId;
  return ReadLabel(6, &id, flags);
}

std::wstring MapDirectory_t::GetLabel(MDB_mdr_ustreet_type street, unsigned int flags) const {
  if (!HasLabelTable()) return std::wstring();
  // For the full name the engine needs the whole street record; otherwise the label id in it is
  // enough.
  if (flags & mpl_map_directory::kStreetFullName) return ReadLabel(8, &street, flags);
  uint32_t const id = street.lbl;
  return ReadLabel(6, &id, flags);
}

std::wstring MapDirectory_t::GetLabelAbbrOrText(unsigned int labelId) const {
  std::wstring label = GetLabel(labelId, mpl_map_directory::kAbbreviation);
  // An empty abbreviation is taken as missing, and the full text in title case is used in its
  // place.
  if (label.empty()) label = GetLabel(labelId, mpl_map_directory::kFullTitleCased);
  return label;
}

std::wstring MapDirectory_t::StateName(unsigned int labelId, unsigned int flags) const {
  // One bit decides here, so 0x880 also gives the abbreviation. CountryName below compares the
  // whole value and passes 0x880 on to GetLabel.
  return (flags & 0x80) ? GetLabelAbbrOrText(labelId) : GetLabel(labelId, flags);
}

std::wstring MapDirectory_t::CountryName(unsigned int labelId, unsigned int flags) const {
  return flags == 0x80 ? GetLabelAbbrOrText(labelId) : GetLabel(labelId, flags);
}

std::wstring MapDirectory_t::GetMapLabel(unsigned int mapRecord, unsigned int labelId, unsigned int flags) const {
  MDB_mdr_tmap_lbl_info_type const info{mapRecord, labelId};
  char text[kLabelSize] = {};
  // A label that cannot be read gives an empty string here, whereas ReadLabel throws.
  if (MDB_mdr_get_lbl(&WorkArea(), &info, 7, text, kLabelSize, mpl_map_directory::IndexLabelFlags(flags)) != 0) {
    return std::wstring();
  }
  text[kLabelSize - 1] = '\0';
  std::wstring label = glo::wstring(text, Encoding());
  if (flags & mpl_map_directory::kTitleCase) TitleCase(label, Locale());
  return label;
}

// Gives the label as raw bytes in the index's code page and returns the engine's status to the
// caller. The buffer must hold kLabelSize bytes. A request for title case is dropped and not
// carried out.
unsigned short MapDirectory_t::GetTmapLabelString(char* buffer, unsigned int mapRecord, unsigned int labelId,
                                                  unsigned int flags) const {
  MDB_mdr_tmap_lbl_info_type const info{mapRecord, labelId};
  return static_cast<unsigned short>(
      MDB_mdr_get_lbl(&WorkArea(), &info, 7, buffer, kLabelSize, mpl_map_directory::IndexLabelFlags(flags)));
}

void MapDirectory_t::SetSearchProgressCallback(unsigned char (*callback)(unsigned char, unsigned char, void*),
                                               void* context) const {
  MDB_mdr_set_srch_prg_cb(&WorkArea(), callback, context);
}

unsigned short MapDirectory_t::MapTable_t::FamilyId() const { return mDirectory.userHandle.family_id; }

bool MapDirectory_t::MapTable_t::MapIdOfRecord(unsigned int recordNumber, unsigned int& mapId) const {
  // Valid records run from 1 to MapCount. The open test stands first, so a closed directory is not
  // asked for its count.
  if (!mDirectory.IsOpen() || recordNumber == 0 || recordNumber > mDirectory.MapCount()) return false;
  uint32_t id = 0;
  // On false the caller's mapId keeps its old value.
  if (MDB_mdr_map_rnum_to_id(&mDirectory.WorkArea(), recordNumber, &id) != 0) return false;
  mapId = id;
  return true;
}

MapDirectoryPtr_t MapDirectory(unsigned short familyId) {
  try {
    return mpl_map_directory::DirectoryTable().Get(familyId);
  } catch (...) {
    // Any failure, also one while opening the index, ends in the closed directory. Callers
    // therefore get no error and have to test whether the result is open.
    return mpl_map_directory::DirectoryTable().Get(0);
  }
}

// The argument type selects the overload: an unsigned short is a family id, an unsigned int a
// product id. A family id of 18 passed as unsigned int would be shifted to 0 and give the closed
// directory.
MapDirectoryPtr_t MapDirectory(unsigned int productId) {
  return MapDirectory(static_cast<unsigned short>(productId >> 16));
}

// Answers without creating or storing a directory for the thread. The checks run from the product
// data to the database and the file system, and the first one that fails settles the answer.
bool MapDirectorySearchSupported(unsigned int productId) {
  unsigned short const familyId = static_cast<unsigned short>(productId >> 16);
  try {
    tdb::ProductDir_t const& products = tdb::ProductDir();
    if (products.Families().find(familyId) == products.Families().end()) return false;
    tdb::Family_t const& family = products.FindFamily(familyId);
    if (!family.SearchIndexFolder().IsKnown() || !family.MapIndexFile().IsKnown()) return false;
    MapsDatabase_t const database = MapsDataFactory().OpenMdrDatabase(family, thr::CancelRequestedFunctor_t());
    if (database.FindAllDirectories().empty()) return false;
    // Having an index in the database is not enough; the family's map index file must exist on
    // disk as well.
    return win::FileExists(family.MapIndexFile().Value());
  } catch (...) {
    // An error while looking counts as not supported, so callers need no handler of their own.
    return false;
  }
}

}  // namespace mpl
