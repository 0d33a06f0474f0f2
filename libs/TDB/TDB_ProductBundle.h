// A map product bundle: a "*.tmap" folder holding one map product family, its side files,
// one folder per product and a description document ("Info_v2.xml", else "Info.xml")
// that ties them together. The bundle adds its family and products to the caller's maps.
#pragma once

#include <string>

#include "TDB_ProductInfo.h"
#include "XML_Document.h"

namespace tdb {

class ProductBundle_t {
 public:
  // Reads the description; BadProductInstallation_t when neither version can be read.
  explicit ProductBundle_t(const std::wstring& folder);
  ~ProductBundle_t();
  ProductBundle_t(const ProductBundle_t&) = delete;
  ProductBundle_t& operator=(const ProductBundle_t&) = delete;

  // Adds the bundle's family and products to the maps.
  void Info(Families_t& families, ProductInfos_t& products) const;
  // Adds a family file to a version 2 description in memory.
  void AddFileToMp2Bundle(const std::wstring& path, const std::wstring& kind);
  bool IsFileAddedToMp2Bundle(const std::wstring& path, const std::wstring& kind) const;
  bool IsMp2Bundle() const;

  const std::wstring& Folder() const { return mFolder; }
  const xml::Document_t& Description() const { return mDocument; }

 private:
  void Infov1(Families_t& families, ProductInfos_t& products) const;
  void Infov2(Families_t& families, ProductInfos_t& products) const;

  xml::Document_t mDocument;
  std::wstring mFolder;  // ends in "/" when not empty
};

}  // namespace tdb
