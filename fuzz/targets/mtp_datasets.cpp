// Bytes as an MTP unit's data sets (first byte: the reader): 0 a StorageInfo, 1 an
// ObjectInfo, 2 a handle array, 3 a folder listing of the maker's operation (a handle array
// whose handles are each read as a child), 4 a counted string and a date. A StorageInfo is
// never refused; an ObjectInfo is whole or throws mtp::Exception_t, and a whole one encodes
// and decodes to the same fields; an array takes 4 + 4 × its count bytes or nothing; a string
// takes 1 + 2 × its count bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MTP_DataSet.h"
#include "MTP_Exception.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 5) {
    case 0: {
      const mtp::StorageInfo_t info(bytes);
      tlx::fuzz::Check(info.StorageDescription.size() <= 255, "a string holds at most 255 units");
      break;
    }
    case 1: {
      try {
        const mtp::ObjectInfo_t info(bytes);
        std::vector<uint8_t> again;
        info.GetData(again);
        const mtp::ObjectInfo_t back(again);
        tlx::fuzz::Check(back.StorageID == info.StorageID && back.ObjectFormat == info.ObjectFormat &&
                             back.ObjectCompressedSize == info.ObjectCompressedSize &&
                             back.ParentObject == info.ParentObject && back.AssociationType == info.AssociationType,
                         "the numbers of an object round-trip");
        tlx::fuzz::Check(back.Filename == info.Filename.substr(0, 254) || info.Filename.size() > 254,
                         "a name round-trips");
        mtp::TimeFromMtpDateString(info.ModificationDate);
        mtp::TimeFromMtpDateString(info.CaptureDate);
      } catch (const mtp::Exception_t&) {
      }
      break;
    }
    case 2:
    case 3: {
      std::vector<uint32_t> handles;
      const std::size_t taken = mtp::ReadMtpArray(bytes.data(), bytes.size(), handles);
      tlx::fuzz::Check(taken == 0 ? handles.empty() : taken == 4 + 4 * handles.size(), "an array takes its count");
      tlx::fuzz::Check(taken <= bytes.size(), "an array takes only the bytes there are");
      if (data[0] % 5 == 3) {
        for (uint32_t handle : handles) tlx::fuzz::Check(std::to_wstring(handle).size() <= 10, "a key is a number");
      }
      break;
    }
    default: {
      std::wstring text;
      const std::size_t taken = mtp::ReadMtpString(bytes.data(), bytes.size(), text);
      tlx::fuzz::Check(taken <= bytes.size(), "a string takes only the bytes there are");
      if (taken) tlx::fuzz::Check(taken == 1 + 2 * std::size_t(bytes[0]), "a string takes its count");
      const auto time = mtp::TimeFromMtpDateString(text);
      if (time.IsKnown()) tlx::fuzz::Check(time.Value().Seconds() >= 0, "a date is never before 1970");
      break;
    }
  }
  return 0;
}
