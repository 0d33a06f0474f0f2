// Offered program updates: one offered file, the files kept from one answer (at most one:
// the newest file the running build may install) and the answer for one part number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BASE_System.h"
#include "GLO_Optional.h"

namespace updpc2 {
class Update_t;
class Response_t;
}  // namespace updpc2
namespace xml {
class OStream_t;
}

namespace upd {

class UpdateFile_t {
 public:
  explicit UpdateFile_t(const updpc2::Update_t& update);
  // The "Update" element of the file; a build type outside the four words throws
  // base::except::OutOfRange_t.
  updpc2::Update_t Xml() const;

  // Ascending by version.
  struct CompareUpdateVersions_t {
    bool operator()(const UpdateFile_t& a, const UpdateFile_t& b) const { return a.version.LessThan(b.version); }
  };

  glo::Optional_t<std::wstring> additionalInfo;
  base::system::Version_t version;
  std::wstring changeDescription;
  uint32_t size = 0;  // kilobytes
  std::wstring location;
  std::wstring buildType;
};

// The build the offers are judged against: its version and whether it is a release.
struct RunningBuild_t {
  base::system::Version_t version;
  bool isRelease = true;
  // "Release", "Beta", "Alpha" or "Internal": the build type a request names.
  std::wstring buildType = L"Release";
  // The running program's own.
  static RunningBuild_t Current();
};

class UpdateFilesList_t {
 public:
  UpdateFilesList_t() = default;
  explicit UpdateFilesList_t(const std::vector<updpc2::Update_t>& updates);
  UpdateFilesList_t(const std::vector<updpc2::Update_t>& updates, const RunningBuild_t& running);

  // Appends the newest offered file that the running build may install: "Release" files
  // for a release build, "Release" and "Beta" otherwise, newer than the running version.
  // Without such a file nothing changes.
  void Set(const std::vector<updpc2::Update_t>& updates);
  void Set(const std::vector<updpc2::Update_t>& updates, const RunningBuild_t& running);
  std::vector<updpc2::Update_t> Xml() const;

  std::vector<UpdateFile_t> files;
  uint64_t totalSize = 0;  // kilobytes
};

// The answer for one part number. Copies own their file list.
class Update_t {
 public:
  // Checked against the program's own part number ("TalvexPartNumber").
  explicit Update_t(const updpc2::Response_t& response);
  // Checked against the given part number: one that differs, if only in case, throws
  // upd::InvalidResponse_t.
  Update_t(const updpc2::Response_t& response, const std::wstring& partNumber);
  Update_t(const updpc2::Response_t& response, const std::wstring& partNumber, const RunningBuild_t& running);
  Update_t(const Update_t& other);
  Update_t& operator=(const Update_t& other);
  ~Update_t();

  UpdateFilesList_t& Updates() { return *mFiles; }
  const UpdateFilesList_t& Updates() const { return *mFiles; }
  uint64_t ProductUpdatesSize() const { return mFiles->totalSize; }
  // The total size × 1024 bytes as a size text.
  std::wstring ProductUpdatesSizeString() const;
  // A "Responses" document of the program update namespace holding this answer.
  void Write(xml::OStream_t& stream) const;

  const std::wstring& ProductName() const { return mProductName; }
  const std::wstring& PartNumber() const { return mPartNumber; }
  const base::system::Version_t& Version() const { return mVersion; }
  const glo::Optional_t<std::wstring>& AdditionalInfo() const { return mAdditionalInfo; }

 private:
  std::wstring mProductName;
  std::wstring mPartNumber;
  base::system::Version_t mVersion;
  glo::Optional_t<std::wstring> mAdditionalInfo;
  std::unique_ptr<UpdateFilesList_t> mFiles;
};

}  // namespace upd
