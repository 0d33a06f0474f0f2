// Reading and writing the adventure metadata file "metadata.adv" through the typed
// bindings of the adventure schema.
#include <algorithm>
#include <cwctype>
#include <set>

#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_WaypointOrder.h"
#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "GADV1/GADV1_Adventure.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointType.h"
#include "GLO_WString.h"
#include "WIN_FileOps.h"
#include "XML_Document.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_String.h"
#include "XML_WildcardPtr.h"

namespace adv {

namespace advfile {

constexpr double gcSemicirclesPerDegree = 11930464.711111112;

int KindFromText(glo::Optional_t<xml::String_t> const& text) {
  if (!text.IsKnown()) return 0;
  std::wstring const& value = text.Value().Value();
  if (value == L"Photo") return 14;
  if (value == L"Annotation") return 15;
  if (value == L"Video") return 16;
  if (value == L"Geocache") return 17;
  return 0;
}

xml::Optional_t<xml::String_t> TextFromKind(int kind) {
  switch (kind) {
    case 14:
      return xml::String_t(std::wstring(L"Photo"));
    case 15:
      return xml::String_t(std::wstring(L"Annotation"));
    case 16:
      return xml::String_t(std::wstring(L"Video"));
    case 17:
      return xml::String_t(std::wstring(L"Geocache"));
    default:
      return xml::Optional_t<xml::String_t>();
  }
}

std::wstring LastComponent(std::wstring const& path) {
  std::size_t const slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring UpperCase(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

gdb::WaypointId_t Key(std::wstring const& name, int kind) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(kind)));
}

// A text of the document. Characters that XML 1.0 cannot carry (control characters
// pasted into a title or sent by the service) are left out: written as they are, they
// would make every later save of the adventure fail.
xml::String_t Text(std::wstring const& text) { return xml::String_t(xml::WithXmlCharactersOnly(text)); }

}  // namespace advfile

void Adventure_t::ReadAdvFileImpl(std::wstring const& path) {
  if (!win::FileExists(path)) BASE_THROW(FailedRead_t, path, std::wstring());
  try {
    xml::IFileStream_t stream(path, gadv1::Namespaces(gadv1::gcSchema));
    xml::Document_t document;
    document.Read(stream);
    gadv1::Adventure_t const file = document.Root().Make<gadv1::Adventure_t>();

    if (file.ServerId.IsKnown()) mServerId = base::string::ToUtf8(file.ServerId.Value().Value());
    mId = base::string::ToUtf8(file.GlobalId.Value());
    mMetadata.MainTrackId(gdb::TrackId_t(gdb::Name_t(glo::TrimWhiteSpace(file.MainTrackId.Value())),
                                         gdb::TrackType_t::Type_t(0)));
    mMetadata.Description(file.Description.Value());
    mMetadata.Title(file.Name.Value());
    mMetadata.Type(file.Activity.Value());
    std::vector<std::wstring> tags;
    if (file.Tags.IsKnown()) {
      for (xml::String_t const& tag : file.Tags.Value().Tag) tags.push_back(tag.Value());
    }
    mMetadata.Tags(tags);
    mMetadata.Difficulty(file.Difficulty.Value());
    mDeviceName = file.DeviceName.IsKnown() ? file.DeviceName.Value().Value() : std::wstring();
    mAuthorDisplayName = file.AuthorDisplayName.IsKnown() ? file.AuthorDisplayName.Value().Value() : std::wstring();
    mAuthorId = file.Author.IsKnown() ? advfile::UpperCase(file.Author.Value().Value()) : std::wstring();
    mOverallRating = file.Rating.IsKnown() ? glo::Optional_t<float>(file.Rating.Value().Value())
                                           : glo::Optional_t<float>();
    mRatingsCount = file.NumRatings.IsKnown() ? file.NumRatings.Value().Value() : 0;
    mComments.clear();
    for (gadv1::Comment_t const& comment : file.Comment) {
      mComments.emplace_back(
          comment.Reviewer.IsKnown() ? comment.Reviewer.Value().Value() : std::wstring(),
          comment.TimeStamp.IsKnown() ? glo::Optional_t<glo::Time_t>(comment.TimeStamp.Value().Value())
                                      : glo::Optional_t<glo::Time_t>(),
          comment.Title.IsKnown() ? comment.Title.Value().Value() : std::wstring(), comment.Text.Value(),
          comment.URL.IsKnown() ? comment.URL.Value().Value() : std::wstring());
    }
    mDatePosted = file.DatePosted.IsKnown() ? glo::Optional_t<glo::Time_t>(file.DatePosted.Value().Value())
                                            : glo::Optional_t<glo::Time_t>();
    mMetadata.CoverPhotoId(file.CoverPhoto.IsKnown()
                               ? glo::Optional_t<gdb::WaypointId_t>(advfile::Key(file.CoverPhoto.Value().ID.Value(), 14))
                               : glo::Optional_t<gdb::WaypointId_t>());
    mDeviceUserDataFiles.clear();
    std::set<std::wstring> photoLocations;
    for (gadv1::Item_t const& item : file.Item) {
      mDeviceUserDataFiles.emplace_back(item.DataType.Value(), item.Location.Value());
      if (item.DataType.Value() == gcDeviceDataTypeGeotaggedPhotos) photoLocations.insert(item.Location.Value());
    }
    mWaypointOrder->clear();
    if (file.WaypointOrder.IsKnown()) {
      for (gadv1::Waypoint_t const& entry : file.WaypointOrder.Value().Waypoints) {
        int const kind = advfile::KindFromText(entry.WptType);
        std::wstring const& name = entry.ID.Value();
        bool const inserted =
            mWaypointOrder->insert(WaypointOrderItem_t{entry.DistanceFromOrigin.Value(), advfile::Key(name, kind)})
                .second;
        if (inserted && kind == 14 && photoLocations.count(name + L".jpg") == 0) {
          mDeviceUserDataFiles.emplace_back(gcDeviceDataTypeGeotaggedPhotos, name + L".jpg");
          photoLocations.insert(name + L".jpg");
        }
      }
    }
  } catch (glo::Exception_t const& e) {
    BASE_THROW(FailedRead_t, mAdvFilePath, e.Message());
  } catch (...) {
    BASE_THROW(FailedRead_t, mAdvFilePath, std::wstring());
  }
}

void Adventure_t::WriteAdvFile(std::wstring const& path, WaypointOrder_t const& order) const {
  try {
    win::EnsureValidPath(path);
    xml::Vector_t<gadv1::Item_t> items;
    for (auto const& file : mDeviceUserDataFiles) {
      items.emplace_back(gadv1::NonZeroToken_t(advfile::Text(file.first).Value()), advfile::Text(file.second), gadv1::OptionalExtensions_t());
    }
    xml::Optional_t<xml::String_t> author;
    if (mAuthorDisplayName.empty() && !mAuthorId.empty()) author = advfile::Text(mAuthorId);
    xml::Optional_t<xml::String_t> displayName;
    if (!mAuthorDisplayName.empty()) displayName = advfile::Text(mAuthorDisplayName);
    gadv1::StartPosition_t const start(
        gadv1::LatitudeType_t(static_cast<double>(mStartPosition.Lat()) / advfile::gcSemicirclesPerDegree),
        gadv1::LongitudeType_t(static_cast<double>(mStartPosition.Lon()) / advfile::gcSemicirclesPerDegree));
    xml::Optional_t<xml::Decimal_t> duration;
    if (mDuration.IsKnown()) duration = xml::Decimal_t(mDuration.Value().Seconds());
    xml::Optional_t<xml::Decimal_t> ascent;
    if (mAscent.IsKnown()) ascent = xml::Decimal_t(mAscent.Value());
    xml::Optional_t<xml::Decimal_t> descent;
    if (mDescent.IsKnown()) descent = xml::Decimal_t(mDescent.Value());
    xml::Optional_t<xml::Float_t> rating;
    if (mOverallRating.IsKnown()) rating = xml::Float_t(mOverallRating.Value());
    xml::Optional_t<gadv1::Tags_t> tags;
    if (!mMetadata.Tags().empty()) {
      xml::Vector_t<xml::String_t> tagList;
      for (std::wstring const& tag : mMetadata.Tags()) tagList.emplace_back(tag);
      tags = gadv1::Tags_t(tagList, gadv1::OptionalExtensions_t());
    }
    xml::Optional_t<xml::String_t> deviceName;
    if (!mDeviceName.empty()) deviceName = advfile::Text(mDeviceName);
    xml::Optional_t<gadv1::Order_t> waypointOrder;
    if (!order.empty()) {
      xml::Vector_t<gadv1::Waypoint_t> entries;
      for (WaypointOrderItem_t const& item : order.get<WaypointOrderByIndexTag_t>()) {
        int kind = item.mWptId.Type().Type();
        if (kind == 0) {
          // The database's waypoint of this name, whatever its kind.
          for (int candidate = 0; candidate <= gdb::WaypointType_t::mcHighestType && kind == 0; ++candidate) {
            auto const found = mDatabase->wpt_find(advfile::Key(item.mWptId.Name().Str(), candidate));
            if (found != mDatabase->wpt_end()) kind = found->first.Type().Type();
          }
        }
        entries.emplace_back(advfile::Text(item.mWptId.Name().Str()), xml::UnsignedInt_t(item.mOrder),
                             gadv1::OptionalExtensions_t(), advfile::TextFromKind(kind));
      }
      waypointOrder = gadv1::Order_t(entries, gadv1::OptionalExtensions_t());
    }
    xml::Optional_t<gadv1::CoverPhoto_t> cover;
    if (mMetadata.CoverPhotoId().IsKnown()) {
      auto const found = mDatabase->wpt_find(mMetadata.CoverPhotoId().Value());
      if (found != mDatabase->wpt_end() && found->second.HasPhoto()) {
        cover = gadv1::CoverPhoto_t(advfile::Text(mMetadata.CoverPhotoId().Value().Name().Str()),
                                    advfile::Text(advfile::LastComponent(found->second.PhotoPath())),
                                    gadv1::OptionalExtensions_t());
      }
    }
    xml::Vector_t<gadv1::Comment_t> comments;
    for (Comment_t const& comment : mComments) {
      xml::Optional_t<xml::String_t> reviewer;
      if (!comment.Reviewer().empty()) reviewer = advfile::Text(comment.Reviewer());
      xml::Optional_t<xml::DateTime_t> time;
      if (comment.TimeStamp().IsKnown()) time = xml::DateTime_t(comment.TimeStamp().Value());
      xml::Optional_t<xml::String_t> title;
      if (!comment.Title().empty()) title = advfile::Text(comment.Title());
      xml::Optional_t<xml::String_t> url;
      if (!comment.Url().empty()) url = advfile::Text(comment.Url());
      comments.emplace_back(reviewer, time, title, advfile::Text(comment.Text()), url, gadv1::OptionalExtensions_t());
    }
    xml::Optional_t<xml::DateTime_t> datePosted;
    if (mDatePosted.IsKnown()) datePosted = xml::DateTime_t(mDatePosted.Value());
    xml::Optional_t<xml::String_t> serverId;
    if (!mServerId.empty()) serverId = advfile::Text(base::string::FromUtf8(mServerId));

    gadv1::Adventure_t const document(
        advfile::Text(base::string::FromUtf8(mId)), serverId, advfile::Text(mMetadata.Title()), items, author,
        displayName, advfile::Text(mMetadata.Description()), start, advfile::Text(mMetadata.Type()),
        xml::UnsignedInt_t(mDistance), duration, ascent, descent, xml::PositiveInteger_t(mMetadata.Difficulty()),
        rating, xml::UnsignedInt_t(mRatingsCount), advfile::Text(mMetadata.MainTrackId().Name().Str()), tags,
        deviceName, waypointOrder, cover, comments, datePosted, gadv1::OptionalExtensions_t());
    xml::OStringStream_t stream;
    document.Write(stream);
    std::string error;
    if (!fnd::WriteFileAtomically(base::string::ToUtf8(path), stream.Str(), &error)) {
      BASE_THROW(FailedWrite_t, mId, path, base::string::FromUtf8(error));
    }
  } catch (FailedWrite_t const&) {
    throw;
  } catch (glo::Exception_t const& e) {
    BASE_THROW(FailedWrite_t, mId, path, e.Message());
  } catch (...) {
    BASE_THROW(FailedWrite_t, mId, path, std::wstring());
  }
}

}  // namespace adv
