// The errors of the map product library: tdb::Exception_t and the report of a product
// that is installed wrongly, which names the product and the folder it lives in.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace tdb {

class Exception_t : public glo::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message, bool withStackTrace = false);
};

// A product whose bundle, description or product file cannot be used. The product name
// and path are filled in by whoever knows them (the directory adds the product's name and
// installation folder to an error of the product-file reader).
class BadProductInstallation_t : public Exception_t {
 public:
  BadProductInstallation_t(const char* file, uint16_t line, const std::wstring& productName,
                           const std::wstring& message, const std::wstring& path);

  const std::wstring& ProductName() const { return mProductName; }
  void ProductName(const std::wstring& name) { mProductName = name; }
  const std::wstring& Path() const { return mPath; }
  void Path(const std::wstring& path) { mPath = path; }

 private:
  std::wstring mProductName;
  std::wstring mPath;
};

}  // namespace tdb
