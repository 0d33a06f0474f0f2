/*
 * Turns the description document of a map product folder into entries of the caller's family and
 * product maps. The constructor reads the version 2 document or falls back to version 1 and keeps
 * the result in mDocument; Info then picks Infov1 or Infov2 by the type of the document's root.
 * Both go through NewFamily first, which refuses paths that lead out of the folder and tells
 * whether the family is new. AddFileToMp2Bundle replaces mDocument, so a file added that way shows
 * up in later calls of Info.
 */
#include "TDB_ProductBundle.h"

#include <cstdio>
#include <unistd.h>

#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "GLO_WString.h"
#include "TDB_Exception.h"
#include "TDB_MapProductBindings.h"
#include "WIN_Folders.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_OStream.h"

namespace tdb_productbundle {

// Family and product ids get 16 bits each, because a product key holds the family id in its upper
// half and the product id in its lower half.
constexpr uint32_t kMaxId = 65535;

const std::pair<std::wstring, std::wstring> kV1Table{L"tdb", L"MapProductv1.xsd"};
const std::pair<std::wstring, std::wstring> kV2Table{L"tdb", L"MapProductv2.xsd"};

// A + B, then "/" when B is not empty and does not end in one.
std::wstring FolderJoin(const std::wstring& a, const std::wstring& b) {
  // No separator goes between the two, so a must already end in "/" or be empty: "maps/" and
  // "base" give "maps/base/". An empty b gives a unchanged.
  std::wstring joined = a + b;
  if (!b.empty() && b.back() != L'/') joined += L'/';
  return joined;
}

// Used to choose between two spellings of a file name, which are different files on a
// case-sensitive file system.
bool IsReadable(const std::wstring& path) { return ::access(base::string::ToUtf8(path).c_str(), R_OK) == 0; }

// The on-disk spelling of the path; unset, with a line on the standard error stream, when
// a component is missing.
glo::Optional_t<std::wstring> OnDisk(const std::wstring& path) {
  try {
    // Only a missing file becomes an unset result; other exceptions of the lookup go on to the
    // caller.
    return glo::Optional_t<std::wstring>(win::GetFilenameOnDisk(path));
  } catch (const fil::FileNotFound_t&) {
    // In UTF-8: "%ls" converts through the C locale and drops a path with umlauts.
    std::fprintf(stderr, "Missing file: %s\n", base::string::ToUtf8(path).c_str());
    return {};
  }
}

// Reads the file and insists on a root of type Root. A mismatch is thrown as xml::Exception_t
// because the constructor of ProductBundle_t catches that type: an Info_v2.xml with a foreign root
// thus leads on to the version 1 file.
template <class Root>
void ReadDocument(xml::Document_t& document, const std::wstring& path, const xml::NamespaceMap_t& table) {
  xml::IFileStream_t stream(path, xml::NamespaceMap_t());
  stream.AddNamespaces(table);
  document.Read(stream);
  // A root of another namespace or name reads as a placeholder: not a description.
  if (dynamic_cast<Root*>(document.Root().Get()) == nullptr) {
    throw xml::Exception_t(__FILE__, static_cast<uint16_t>(__LINE__), std::wstring(L"Not a map product description"));
  }
}

// Whether a path of the description leaves the folder it is relative to: an absolute
// path, or one with a ".." component.
bool Escapes(const std::wstring& text) {
  // A backslash counts as a separator too, here and in the loop below.
  if (!text.empty() && (text[0] == L'/' || text[0] == L'\\')) return true;
  size_t start = 0;
  // Goes component by component: "a/../b" gives "a", then ".." and is refused, while "a..b" is one
  // component and passes. At the last component end is the size of the text, so start moves past
  // it and the loop stops.
  while (start <= text.size()) {
    size_t end = text.find_first_of(L"/\\", start);
    if (end == std::wstring::npos) end = text.size();
    if (text.compare(start, end - start, L"..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// The texts of a description that name files and folders, all relative to the bundle or
// product folder.
std::vector<std::wstring> PathTexts(const mp1::Family_t& root) {
  std::vector<std::wstring> texts;
  for (const auto* item : {&root.IDX, &root.MDR, &root.TRF, &root.TYP}) {
    if (item->IsKnown()) texts.push_back(item->Value().Value());
  }
  for (const mp1::Product_t& product : root.SubProduct) {
    texts.insert(texts.end(), {product.BaseMap.Value(), product.TDB.Value(), product.Directory.Value()});
    if (product.Notice.IsKnown()) texts.push_back(product.Notice.Value().Value());
    if (product.MapLogosPath.IsKnown()) texts.push_back(product.MapLogosPath.Value().Value());
    for (const xml::String_t& logo : product.StartupLogo) texts.push_back(logo.Value());
    for (const xml::String_t& logo : product.AboutLogo) texts.push_back(logo.Value());
  }
  return texts;
}

// Takes the files of every kind, including kinds that Infov2 does not use, so one such path
// leading outside is enough to refuse the bundle.
std::vector<std::wstring> PathTexts(const mp2::Family_t& root) {
  std::vector<std::wstring> texts;
  if (root.Files.IsKnown()) {
    for (const mp2::File_t& file : root.Files.Value().File) texts.push_back(file.Value());
  }
  for (const mp2::Product_t& product : root.SubProduct) {
    texts.insert(texts.end(), {product.BaseMap.Value(), product.Directory.Value()});
    if (product.MapLogosPath.IsKnown()) texts.push_back(product.MapLogosPath.Value().Value());
    for (const mp2::File_t& file : product.Files.File) texts.push_back(file.Value());
  }
  return texts;
}

// A description whose paths leave the bundle is a bad installation.
template <class Root>
void CheckContained(const Root& root) {
  // The type of the root picks the PathTexts overload. A new path field of either version must be
  // added to its overload to be checked here.
  for (const std::wstring& text : PathTexts(root)) {
    if (Escapes(text)) {
      throw tdb::BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), root.Name.Value(),
                                          L"Path outside the bundle", L"");
    }
  }
}

uint16_t CheckedId(uint32_t value) {
  // Without the test the cast would wrap, 65536 becoming 0, and an entry would land under another
  // id's key.
  if (value > kMaxId) throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"");
  return static_cast<uint16_t>(value);
}

// Checks the description and gives its family id (0 without one); false when the family
// is known already, so that the bundle adds nothing.
template <class Root>
bool NewFamily(const Root& root, const tdb::Families_t& families, uint16_t& familyId) {
  // Comes before the lookup of the family, so a bad path is reported even for a bundle that would
  // add nothing.
  CheckContained(root);
  familyId = 0;
  // Without an id the family is neither looked up nor stored, but its products are still added,
  // with 0 in the upper half of their keys.
  if (!root.ID.IsKnown()) return true;
  familyId = CheckedId(root.ID.Value().Value());
  return families.count(familyId) == 0;
}

}  // namespace tdb_productbundle

namespace tdb {

namespace tpb = tdb_productbundle;

ProductBundle_t::ProductBundle_t(const std::wstring& folder) : mFolder(folder) {
  // File and folder names are appended to mFolder directly, here and in the Info methods, so it
  // needs its closing slash from the start.
  if (!mFolder.empty() && mFolder.back() != L'/') mFolder += L'/';
  std::wstring v2 = mFolder + L"Info_v2.xml";
  if (!tpb::IsReadable(v2)) v2 = mFolder + L"info_v2.xml";
  try {
    // An xml::Exception_t from here leads on to version 1; an exception of another type leaves the
    // constructor.
    tpb::ReadDocument<mp2::Family_t>(mDocument, v2, mp2::Namespaces(tpb::kV2Table));
    return;
  } catch (const xml::Exception_t&) {
  }
  std::wstring v1 = mFolder + L"Info.xml";
  if (!tpb::IsReadable(v1)) v1 = mFolder + L"info.xml";
  try {
    // Starts from an empty document, so that nothing of the failed version 2 read is left in it.
    mDocument = xml::Document_t();
    tpb::ReadDocument<mp1::Family_t>(mDocument, v1, mp1::Namespaces(tpb::kV1Table));
  } catch (const xml::Exception_t&) {
    throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), v1, L"", L"");
  }
}

ProductBundle_t::~ProductBundle_t() = default;

bool ProductBundle_t::IsMp2Bundle() const {
  return dynamic_cast<const mp2::Family_t*>(mDocument.Root().Get()) != nullptr;
}

void ProductBundle_t::Info(Families_t& families, ProductInfos_t& products) const {
  // The constructor accepts just the two root types tested here, so the assertion marks a state
  // that is not expected.
  if (dynamic_cast<const mp1::Family_t*>(mDocument.Root().Get()) != nullptr) {
    Infov1(families, products);
  } else if (IsMp2Bundle()) {
    Infov2(families, products);
  } else {
    ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
  }
}

// Looks up the family files, product folders, notices and logos through OnDisk, so their paths
// carry the spelling found on disk and a missing optional file stays unset. The base map and
// product file are appended to the product folder without a lookup of their own. Infov2 takes all
// paths as the description spells them.
void ProductBundle_t::Infov1(Families_t& families, ProductInfos_t& products) const {
  const mp1::Family_t& root = mDocument.Root().Make<mp1::Family_t>();
  const std::wstring familyName = root.Name.Value();
  uint16_t familyId = 0;
  if (!tpb::NewFamily(root, families, familyId)) return;
  if (root.ID.IsKnown()) {
    // An entry absent from the description gives an unset path without a lookup, so no
    // missing-file line is printed for it.
    const auto file = [&](const xml::Optional_t<xml::String_t>& text, bool folder) {
      if (!text.IsKnown()) return glo::Optional_t<std::wstring>();
      return tpb::OnDisk(folder ? tpb::FolderJoin(mFolder, text.Value().Value()) : mFolder + text.Value().Value());
    };
    const glo::Optional_t<std::wstring> idx = file(root.IDX, false);
    const glo::Optional_t<std::wstring> mdr = file(root.MDR, true);
    const glo::Optional_t<std::wstring> trf = file(root.TRF, false);
    const glo::Optional_t<std::wstring> typ = file(root.TYP, false);
    families.emplace(familyId, Family_t(familyId, familyName, eBundle, eLocalFileSystem, mdr, idx, trf, typ, {}, {},
                                        {}, {}, std::vector<std::wstring>()));
  }
  const DataFormat_t dataFormat = root.DataFormat.Value() == L"NT" ? eDataFormatNT : eDataFormatDefault;
  for (const mp1::Product_t& entry : root.SubProduct) {
    // Family 7 and product 3 give 7 * 65536 + 3 = 458755. The family id is widened first, since a
    // shift of the 16-bit value would be done in int and overflow from 32768 on.
    const uint32_t productId = (uint32_t{familyId} << 16) + tpb::CheckedId(entry.ID.Value());
    // A key that is already taken ends the call; the entries added before it stay.
    if (products.count(productId) != 0) return;
    const glo::Optional_t<std::wstring> folder = tpb::OnDisk(tpb::FolderJoin(mFolder, entry.Directory.Value()));
    const std::wstring productFolder = folder.IsKnown() ? folder.Value() : std::wstring();
    const std::wstring baseMap = tpb::FolderJoin(productFolder, entry.BaseMap.Value());
    const std::wstring productFile = productFolder + entry.TDB.Value();
    glo::Optional_t<std::wstring> notice;
    if (entry.Notice.IsKnown()) notice = tpb::OnDisk(productFolder + entry.Notice.Value().Value());
    std::vector<std::wstring> startupLogos;
    for (const xml::String_t& logo : entry.StartupLogo) {
      // A missing logo is dropped and the others keep their order.
      const glo::Optional_t<std::wstring> path = tpb::OnDisk(productFolder + logo.Value());
      if (path.IsKnown()) startupLogos.push_back(path.Value());
    }
    std::vector<std::wstring> aboutLogos;
    for (const xml::String_t& logo : entry.AboutLogo) {
      const glo::Optional_t<std::wstring> path = tpb::OnDisk(productFolder + logo.Value());
      if (path.IsKnown()) aboutLogos.push_back(path.Value());
    }
    glo::Optional_t<std::wstring> mapLogos;
    if (entry.MapLogosPath.IsKnown()) {
      mapLogos = tpb::OnDisk(tpb::FolderJoin(productFolder, entry.MapLogosPath.Value().Value()));
    }
    products.emplace(productId, ProductInfo_t(familyName, productFile, baseMap, productFolder, startupLogos,
                                              aboutLogos, notice, {}, false, dataFormat, eBundle, mapLogos, false));
  }
}

void ProductBundle_t::Infov2(Families_t& families, ProductInfos_t& products) const {
  const mp2::Family_t& root = mDocument.Root().Make<mp2::Family_t>();
  const std::wstring familyName = root.Name.Value();
  uint16_t familyId = 0;
  if (!tpb::NewFamily(root, families, familyId)) return;
  if (root.ID.IsKnown()) {
    glo::Optional_t<std::wstring> idx, mdr, trf, typ;
    Family_t::KeyedFiles_t keyed;
    if (root.Files.IsKnown()) {
      // The id of a file entry says what it is. A later IDX, MDR, TRF or TYP entry replaces an
      // earlier one, and other kinds are passed on under their own names in keyed.
      for (const mp2::File_t& file : root.Files.Value().File) {
        const std::wstring& text = file.Value();
        const std::wstring& kind = file.id.Value();
        const std::wstring path = mFolder + text;
        if (kind == L"IDX") {
          idx = path;
        } else if (kind == L"MDR") {
          // MDR is kept as a folder path: "mdr" gets a closing slash, "mdr/" is left alone, and an
          // empty text stands for the bundle folder itself, which gets none added.
          mdr = (!text.empty() && text.back() != L'/') ? path + L"/" : path;
        } else if (kind == L"TRF") {
          trf = path;
        } else if (kind == L"TYP") {
          typ = path;
        } else {
          keyed.emplace(kind, path);
        }
      }
    }
    families.emplace(familyId, Family_t(familyId, familyName, eBundle, eLocalFileSystem, mdr, idx, trf, typ, keyed));
  }
  const DataFormat_t dataFormat = root.DataFormat.Value() == L"NT" ? eDataFormatNT : eDataFormatDefault;
  for (const mp2::Product_t& entry : root.SubProduct) {
    const uint32_t productId = (uint32_t{familyId} << 16) + tpb::CheckedId(entry.ID.Value());
    if (products.count(productId) != 0) return;
    const std::wstring productFolder = tpb::FolderJoin(mFolder, entry.Directory.Value());
    const std::wstring baseMap = tpb::FolderJoin(productFolder, entry.BaseMap.Value());
    glo::Optional_t<std::wstring> productFile, notice, utf8Notice;
    std::vector<std::wstring> startupLogos, aboutLogos;
    // Logos add up in the order listed, while a repeated TDB, Notice or NoticeUtf8 entry replaces
    // the one before. Other kinds are ignored.
    for (const mp2::File_t& file : entry.Files.File) {
      const std::wstring path = productFolder + file.Value();
      const std::wstring& kind = file.id.Value();
      if (kind == L"TDB") {
        productFile = path;
      } else if (kind == L"Notice") {
        notice = path;
      } else if (kind == L"NoticeUtf8") {
        utf8Notice = path;
      } else if (kind == L"StartupLogo") {
        startupLogos.push_back(path);
      } else if (kind == L"AboutLogo") {
        aboutLogos.push_back(path);
      }
    }
    // TDB is the one kind a product cannot do without, as ProductInfo_t is built from its path;
    // notices and logos may be absent.
    if (!productFile.IsKnown()) throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), familyName, L"", L"");
    glo::Optional_t<std::wstring> mapLogos;
    if (entry.MapLogosPath.IsKnown()) mapLogos = tpb::FolderJoin(productFolder, entry.MapLogosPath.Value().Value());
    products.emplace(productId, ProductInfo_t(familyName, productFile.Value(), baseMap, productFolder, startupLogos,
                                              aboutLogos, notice, utf8Notice, false, dataFormat, eBundle, mapLogos,
                                              false));
  }
}

// Builds a new root with the file appended, writes it to a string and reads it back, so mDocument
// again holds a tree made by the reader. The path must be relative to the bundle and stay inside
// it, or the next Info refuses the whole bundle. A description without a family id or a file list
// is left as it is. Repeated calls add repeated entries, which IsFileAddedToMp2Bundle can tell
// beforehand.
void ProductBundle_t::AddFileToMp2Bundle(const std::wstring& path, const std::wstring& kind) {
  BASE_ASSERT(IsMp2Bundle());
  const mp2::Family_t& root = mDocument.Root().Make<mp2::Family_t>();
  if (!root.ID.IsKnown() || !root.Files.IsKnown()) return;
  mp2::Files_t files = root.Files.Value();
  files.File.push_back(mp2::File_t(path, kind));
  // root refers into mDocument, so the new root has to be complete before mDocument is replaced at
  // the end.
  const mp2::Family_t updated(root.Name.Value(), root.InstallationID, root.DataVersion, root.DataFormat, root.ID,
                              xml::Optional_t<mp2::Files_t>(files), root.SubProduct, root.Extensions);
  xml::OStringStream_t out;
  updated.Write(out);
  xml::IStringStream_t in(out.Str(), mp2::Namespaces(tpb::kV2Table));
  // Reading into a separate document keeps mDocument unchanged if the read throws.
  xml::Document_t document;
  document.Read(in);
  mDocument = document;
}

bool ProductBundle_t::IsFileAddedToMp2Bundle(const std::wstring& path, const std::wstring& kind) const {
  if (!IsMp2Bundle()) return false;
  const mp2::Family_t& root = mDocument.Root().Make<mp2::Family_t>();
  if (!root.ID.IsKnown() || !root.Files.IsKnown()) return false;
  const glo::WNoCaseEqualTo_t equal;
  // Path and kind must match in the same entry. The path is compared with the text of the
  // description, relative to the bundle, not with a full path.
  for (const mp2::File_t& file : root.Files.Value().File) {
    if (equal(file.Value(), path) && equal(file.id.Value(), kind)) return true;
  }
  return false;
}

}  // namespace tdb
