/*
 * Translates between the program's adventure objects and the adventure service's protocol
 * messages. Each request constructor fills one transaction holding a single service request, and
 * TransactionRequest hands out a copy of it for sending. Publishing and full updates go through
 * one shared mapping, so both describe an adventure in the same way. The search filters each write
 * themselves twice, once into the message and once as short text for the usage record, and the two
 * forms can differ in precision. In the other direction, SearchResponse_t checks one received
 * result and turns it into a summary, throwing BadMetaData_t when a required part is missing or a
 * latitude is invalid.
 */
#include "GCS_AdventureRequests.h"

#include <algorithm>

#include "ADV_Adventure.h"
#include "ADV_AdventureSummary.h"
#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Waypoint.h"
#include "GLO_Time.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_FoundFile.h"
#include "adventure.pb.h"
#include "transaction.pb.h"

namespace gcs_adventurerequests {

namespace pa = CSM::Proto::Adventures;

// The largest time stamp that is written as a date.
constexpr std::uint64_t cLargestTimeStamp = 0x7FFFFFFFFFFFFFFEull;

std::string Utf8(std::wstring const& text) { return base::string::ToUtf8(text); }
std::wstring Wide(std::string const& text) { return base::string::FromUtf8(text); }

// Guards the plain number casts between the two operator types: a value outside 1 to 5 asserts
// before it can reach a message.
void CheckOperator(gcs::Operator_t op) {
  const auto value = static_cast<std::int32_t>(op);
  BASE_ASSERT(value >= 1 && value <= 5);
}

// Converts by number, not by name, so the values of gcs::Operator_t and pa::Operator must stay
// equal. Renumbering either one would silently change the meaning of a filter.
pa::Operator ProtocolOperator(gcs::Operator_t op) {
  CheckOperator(op);
  return static_cast<pa::Operator>(op);
}

// Used for the usage text only. Unlike ProtocolOperator it does not assert: a value without a case
// of its own reads as "=".
std::wstring OperatorText(gcs::Operator_t op) {
  switch (op) {
    case gcs::Operator_t::LessThan:
      return L"<";
    case gcs::Operator_t::GreaterThan:
      return L">";
    case gcs::Operator_t::LessThanEqual:
      return L"<=";
    case gcs::Operator_t::GreaterThanEqual:
      return L">=";
    default:
      return L"=";
  }
}

// Copies the coordinates as they are, without a change of unit. SearchResponse_t likewise builds
// its positions straight from the numbers received, so both directions must keep the same unit.
void SetPoint(CSM::Proto::Common::ScPoint& point, geo::Position_t const& position) {
  point.set_lat(position.Lat());
  point.set_lon(position.Lon());
}

// The message stores two corners rather than four edges: nec takes north and east, swc takes south
// and west.
void SetBox(CSM::Proto::Common::Bbox& box, geo::Box_t const& extents) {
  box.mutable_nec()->set_lat(extents.North());
  box.mutable_nec()->set_lon(extents.East());
  box.mutable_swc()->set_lat(extents.South());
  box.mutable_swc()->set_lon(extents.West());
}

// The name under which the photo's folder lists the photo (letter case as listed), or
// empty text when no entry matches.
std::string ListedPhotoName(std::wstring const& photoPath) {
  win::FoundFile_t found(photoPath);
  return found.IsValid() ? Utf8(found.Name()) : std::string();
}

// The one mapping of an adventure to the service's editable metadata, for publishing and
// for updates.
void AdventureMetadataToServerMetadata(adv::Adventure_t const& adventure, pa::MMetadata& metadata) {
  adv::AdventureMetadata_t const& own = adventure.Metadata();
  metadata.set_name(Utf8(adventure.Title()));
  metadata.set_description(Utf8(own.Description()));
  metadata.set_owner(Utf8(adventure.AuthorId()));
  metadata.set_activity_type(Utf8(own.Type()));
  for (std::wstring const& tag : own.Tags()) metadata.add_tags(Utf8(tag));
  metadata.set_difficulty(own.Difficulty());
  // An adventure whose server state is not known yet goes out as a draft. A known state other than
  // the three handled here leaves the field unset.
  const glo::Optional_t<adv::ServerState_t>& state = adventure.ServerState();
  if (!state.IsKnown() || state.Value() == adv::gcServerStateDraft) {
    metadata.set_state(pa::DRAFT);
  } else if (state.Value() == adv::gcServerStateActive) {
    metadata.set_state(pa::ACTIVE);
  } else if (state.Value() == adv::gcServerStateArchived) {
    metadata.set_state(pa::ARCHIVED);
  }
  metadata.set_guid(adventure.Id());
  if (!adventure.DeviceName().empty()) metadata.set_device_name(Utf8(adventure.DeviceName()));
  metadata.set_score(adventure.Score());
  metadata.set_length(adventure.Distance());
  // Duration, ascent and descent are set only when known, so a missing value stays distinguishable
  // from a real zero. The cast keeps whole seconds.
  if (adventure.Duration().IsKnown()) {
    metadata.set_duration(static_cast<std::uint32_t>(adventure.Duration().Value().Seconds()));
  }
  if (adventure.Ascent().IsKnown()) metadata.set_ascent(adventure.Ascent().Value());
  if (adventure.Descent().IsKnown()) metadata.set_descent(adventure.Descent().Value());
  SetBox(*metadata.mutable_bounding_box(), adventure.Extents());
  SetPoint(*metadata.mutable_start_position(), adventure.StartPosition());
  // The cover is sent as a file name, and only if the chosen waypoint still exists in the database
  // and has a photo; otherwise the field stays unset. When the photo is not found in its folder,
  // the field is set, but to empty text.
  if (own.CoverPhotoId().IsKnown()) {
    gdb::Database_t const& database = adventure.Database();
    const auto waypoint = database.wpt_find(own.CoverPhotoId().Value());
    if (waypoint != database.wpt_end() && waypoint->second.HasPhoto()) {
      metadata.set_cover_art(ListedPhotoName(waypoint->second.PhotoPath()));
    }
  }
}

// The caller owns the returned transaction. The request pointer handed back points inside it, so
// it must not be deleted separately and is valid only as long as the transaction lives.
CSM::Proto::TransactionRequest* NewAdventureRequest(pa::AdventureRequest*& request) {
  auto* transaction = new CSM::Proto::TransactionRequest;
  request = transaction->add_service_request()->mutable_adventures_request();
  return transaction;
}

}  // namespace gcs_adventurerequests

namespace gcs {

namespace pa = CSM::Proto::Adventures;

BadMetaData_t::BadMetaData_t(char const* file, std::uint16_t line)
    : glo::Exception_t(file, line, std::wstring(L"This adventure is corrupted.")) {}

// Constructor and destructor are defined here, where the message type is complete, because
// deleting the held message needs its full definition.
TransactionRequestHolder_t::TransactionRequestHolder_t() = default;
TransactionRequestHolder_t::~TransactionRequestHolder_t() = default;

// Returns a copy, so the holder keeps its message and can be asked again. A holder whose mRequest
// was never filled asserts.
CSM::Proto::TransactionRequest TransactionRequestHolder_t::TransactionRequest() const {
  BASE_ASSERT(mRequest.get() != nullptr);
  return *mRequest.get();
}

// Sends no server id; the adventure's own id travels in the metadata as guid.
MetadataCreateRequest_t::MetadataCreateRequest_t(adv::Adventure_t const& adventure) {
  pa::AdventureRequest* request = nullptr;
  mRequest.reset(gcs_adventurerequests::NewAdventureRequest(request));
  gcs_adventurerequests::AdventureMetadataToServerMetadata(
      adventure, *request->mutable_metadata_create_request()->mutable_metadata());
}

// Sends the whole metadata again, together with the server id that tells the service which
// adventure to change. For a change of state alone, use the other constructor.
MetadataUpdateRequest_t::MetadataUpdateRequest_t(adv::Adventure_t const& adventure) {
  pa::AdventureRequest* request = nullptr;
  mRequest.reset(gcs_adventurerequests::NewAdventureRequest(request));
  pa::MetadataUpdateRequest* update = request->mutable_metadata_update_request();
  update->set_unique_id(adventure.ServerId());
  gcs_adventurerequests::AdventureMetadataToServerMetadata(adventure, *update->mutable_metadata());
}

// Sets only the state in the metadata and leaves the other fields unset, so no adventure object is
// needed. A state other than draft, active or archived leaves even the state unset.
MetadataUpdateRequest_t::MetadataUpdateRequest_t(std::string const& serverId, adv::ServerState_t const& state) {
  pa::AdventureRequest* request = nullptr;
  mRequest.reset(gcs_adventurerequests::NewAdventureRequest(request));
  pa::MetadataUpdateRequest* update = request->mutable_metadata_update_request();
  update->set_unique_id(serverId);
  pa::MMetadata* metadata = update->mutable_metadata();
  if (state == adv::gcServerStateDraft) metadata->set_state(pa::DRAFT);
  if (state == adv::gcServerStateActive) metadata->set_state(pa::ACTIVE);
  if (state == adv::gcServerStateArchived) metadata->set_state(pa::ARCHIVED);
}

// Asks for the featured adventures: no ids and no review limit are set.
MetadataRetrieveRequest_t::MetadataRetrieveRequest_t() {
  pa::AdventureRequest* request = nullptr;
  mRequest.reset(gcs_adventurerequests::NewAdventureRequest(request));
  request->mutable_metadata_retrieve_request()->set_featured_only(true);
}

MetadataRetrieveRequest_t::MetadataRetrieveRequest_t(std::string const& serverId, unsigned int reviewLimit) {
  pa::AdventureRequest* request = nullptr;
  mRequest.reset(gcs_adventurerequests::NewAdventureRequest(request));
  pa::MetadataRetrieveRequest* retrieve = request->mutable_metadata_retrieve_request();
  retrieve->add_unique_ids(serverId);
  retrieve->set_max_review(reviewLimit);
}

// Comment and rating are independent: either may be unknown and is then left out, so a rating can
// be sent without text. Reviewer and server id are set in every case.
ReviewCreateRequest_t::ReviewCreateRequest_t(std::wstring const& reviewer, std::string const& serverId,
                                             glo::Optional_t<adv::Comment_t> const& comment,
                                             glo::Optional_t<float> const& rating) {
  pa::AdventureRequest* request = nullptr;
  mRequest.reset(gcs_adventurerequests::NewAdventureRequest(request));
  pa::MetadataReviewRequest* review = request->mutable_metadata_review_request();
  review->set_unique_id(serverId);
  CSM::Proto::Common::Review* text = review->mutable_review();
  text->set_reviewer(gcs_adventurerequests::Utf8(reviewer));
  if (comment.IsKnown()) {
    text->set_text_short(gcs_adventurerequests::Utf8(comment.Value().Title()));
    text->set_text_long(gcs_adventurerequests::Utf8(comment.Value().Text()));
  }
  if (rating.IsKnown()) text->set_rating(rating.Value());
}

void PointRadius_t::CopyTo(pa::PointRadius& message) const {
  gcs_adventurerequests::SetPoint(*message.mutable_position(), mPosition);
  message.set_radius(mRadius);
}

// Here and in the other filters the operator passes through ProtocolOperator, so an invalid one
// asserts when the message is built.
void LengthSearch_t::CopyTo(pa::LengthSearch& message) const {
  message.set_length(mLength);
  message.set_operator_(gcs_adventurerequests::ProtocolOperator(mOperator));
}

// Operator and number are joined without a space: LessThanEqual with 5000 gives "<=5000".
std::wstring LengthSearch_t::GetLengthStringWithOperator() const {
  return gcs_adventurerequests::OperatorText(mOperator) + std::to_wstring(mLength);
}

void DurationSearch_t::CopyTo(pa::DurationSearch& message) const {
  message.set_second(mSeconds);
  message.set_operator_(gcs_adventurerequests::ProtocolOperator(mOperator));
}

// The message carries seconds, but this text gives whole hours, rounded down: GreaterThan with
// 5400 seconds reads ">1", and anything under 3600 seconds reads as 0.
std::wstring DurationSearch_t::GetDurationStringWithOperator() const {
  return gcs_adventurerequests::OperatorText(mOperator) + std::to_wstring(mSeconds / 3600u);
}

void DateSearch_t::CopyTo(pa::DateSearch& message) const {
  message.set_timestamp(mTimeStamp);
  message.set_operator_(gcs_adventurerequests::ProtocolOperator(mOperator));
}

// The date stands in single quotes after the operator. A time stamp above the limit is not
// converted, because it might not fit the signed type; its text is then just the operator and an
// empty pair of quotes.
std::wstring DateSearch_t::GetDateStringWithOperator() const {
  std::wstring date;
  if (mTimeStamp <= gcs_adventurerequests::cLargestTimeStamp) {
    date = glo::Time_t(static_cast<long>(mTimeStamp)).StrUtc();
  }
  return gcs_adventurerequests::OperatorText(mOperator) + L"'" + date + L"'";
}

void RatingSearch_t::CopyTo(pa::RatingSearch& message) const {
  message.set_rating(mRating);
  message.set_operator_(gcs_adventurerequests::ProtocolOperator(mOperator));
}

// The text drops any fraction, so a rating of 4.5 reads as 4, while CopyTo passes the stored value
// on.
std::wstring RatingSearch_t::GetRatingStringWithOperator() const {
  return gcs_adventurerequests::OperatorText(mOperator) + std::to_wstring(static_cast<std::uint32_t>(mRating));
}

void DifficultySearch_t::CopyTo(pa::DifficultySearch& message) const {
  message.set_difficulty(mDifficulty);
  message.set_operator_(gcs_adventurerequests::ProtocolOperator(mOperator));
}

std::wstring DifficultySearch_t::GetDifficultyStringWithOperator() const {
  return gcs_adventurerequests::OperatorText(mOperator) + std::to_wstring(static_cast<std::uint32_t>(mDifficulty));
}

// Builds the message first and then, if there are criteria, the usage text. Empty texts, an empty
// box and unknown filters are left unset in the message instead of being sent as empty values.
SearchRequest_t::SearchRequest_t(std::wstring const& searchTerm, std::wstring const& owner, geo::Box_t const& box,
                                 glo::Optional_t<PointRadius_t> const& pointRadius,
                                 std::vector<LengthSearch_t> const& lengths,
                                 std::vector<DurationSearch_t> const& durations,
                                 std::vector<DateSearch_t> const& dates, glo::Optional_t<RatingSearch_t> const& rating,
                                 std::vector<DifficultySearch_t> const& difficulties, OrderByMetadata_t sortBy,
                                 unsigned int maxResults, unsigned int maxReviews) {
  // The sort order is cast to the protocol's enum by number further down, so the numbers of both
  // enums must agree and lie within 0 to 11.
  const auto order = static_cast<std::int32_t>(sortBy);
  BASE_ASSERT(order >= 0 && order <= 11);
  pa::AdventureRequest* request = nullptr;
  mRequest.reset(gcs_adventurerequests::NewAdventureRequest(request));
  pa::SearchRequest* search = request->mutable_search_request();
  if (!searchTerm.empty()) search->set_search_term(gcs_adventurerequests::Utf8(searchTerm));
  if (!owner.empty()) search->set_owner(gcs_adventurerequests::Utf8(owner));
  if (!box.IsEmpty()) gcs_adventurerequests::SetBox(*search->mutable_bounding_box(), box);
  if (pointRadius.IsKnown()) pointRadius.Value().CopyTo(*search->mutable_point_radius());
  for (LengthSearch_t const& filter : lengths) filter.CopyTo(*search->add_length_search());
  for (DurationSearch_t const& filter : durations) filter.CopyTo(*search->add_duration_search());
  for (DateSearch_t const& filter : dates) filter.CopyTo(*search->add_date_search());
  if (rating.IsKnown()) rating.Value().CopyTo(*search->mutable_rating_search());
  for (DifficultySearch_t const& filter : difficulties) filter.CopyTo(*search->add_difficulty_search());
  search->set_sort_by(static_cast<pa::OrderByMetadata>(order));
  search->set_max_result(maxResults);
  search->set_max_review(maxReviews);

  // Box, point with radius, sort order and limits do not count as criteria. A search by area alone
  // is still a complete message, but it has no usage text.
  mHasCriteria = !searchTerm.empty() || rating.IsKnown() || !lengths.empty() || !durations.empty() ||
                 !difficulties.empty() || !dates.empty() || !owner.empty();
  if (!mHasCriteria) return;

  // The text has 11 fields in a fixed order: term, rating, two lengths, two durations, two
  // difficulties, two dates, owner. A missing value adds an empty field rather than none, so that
  // the later ones keep their positions. Only the first two filters of a list appear here, whereas
  // the message carries all of them.
  std::vector<std::wstring> fields;
  fields.push_back(searchTerm);
  fields.push_back(rating.IsKnown() ? rating.Value().GetRatingStringWithOperator() : std::wstring());
  fields.push_back(lengths.size() > 0 ? lengths[0].GetLengthStringWithOperator() : std::wstring());
  fields.push_back(lengths.size() > 1 ? lengths[1].GetLengthStringWithOperator() : std::wstring());
  fields.push_back(durations.size() > 0 ? durations[0].GetDurationStringWithOperator() : std::wstring());
  fields.push_back(durations.size() > 1 ? durations[1].GetDurationStringWithOperator() : std::wstring());
  // Without a difficulty filter the two fields hold the bare numbers 1 and 5, with no operator in
  // front.
  if (difficulties.empty()) {
    fields.push_back(L"1");
    fields.push_back(L"5");
  } else {
    fields.push_back(difficulties[0].GetDifficultyStringWithOperator());
    fields.push_back(difficulties.size() > 1 ? difficulties[1].GetDifficultyStringWithOperator() : std::wstring());
  }
  if (dates.empty()) {
    fields.push_back(std::wstring());
    fields.push_back(std::wstring());
  } else {
    fields.push_back(dates[0].GetDateStringWithOperator());
    if (dates.size() > 1) {
      fields.push_back(dates[1].GetDateStringWithOperator());
    } else {
      // A single date filter is completed with "up to now" as the second field. This exists in the
      // usage text only; the message was filled above and does not get the extra filter.
      const DateSearch_t now{static_cast<std::uint64_t>(glo::Time_t().Seconds()), Operator_t::LessThanEqual};
      fields.push_back(now.GetDateStringWithOperator());
    }
  }
  fields.push_back(owner);
  // Separators go between fields only, so 11 fields give 10 separators, and empty fields show up
  // as adjacent separators.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) mUsageText += usg::gcSeparator;
    mUsageText += fields[i];
  }
}

// Either completes with a summary or throws BadMetaData_t, so one corrupt result has to be caught
// by whoever walks through a list of them. The presence checks come first because protobuf returns
// a default for an unset field, which would otherwise pass for real data.
SearchResponse_t::SearchResponse_t(pa::Metadata const& metadata) {
  if (!metadata.has_unique_id() || !metadata.has_web_preview_url() || !metadata.has_baseurl() ||
      !metadata.has_mod_metadata()) {
    BASE_THROW(BadMetaData_t);
  }
  pa::MMetadata const& mod = metadata.mod_metadata();
  if (!mod.has_owner() || !mod.has_bounding_box() || !mod.has_start_position()) BASE_THROW(BadMetaData_t);

  // A latitude beyond the poles is as corrupt as a missing value.
  const auto validLatitude = [](CSM::Proto::Common::ScPoint const& point) {
    return geo::Position_t::IsValidLat(point.lat());
  };
  if (!validLatitude(mod.bounding_box().nec()) || !validLatitude(mod.bounding_box().swc()) ||
      !validLatitude(mod.start_position())) {
    BASE_THROW(BadMetaData_t);
  }

  // A missing duration, rating or creation time stays unknown in the summary. Missing difficulty,
  // length and rating count get fixed values instead: 1, 0 and 0.
  glo::Optional_t<glo::TimeSpan_t> duration;
  if (mod.has_duration()) duration = glo::TimeSpan_t(static_cast<double>(mod.duration()));
  CSM::Proto::Common::Bbox const& bbox = mod.bounding_box();
  // Tolerates corners sent upside down: latitudes of 10 for nec and 20 for swc give north 20 and
  // south 10. Longitudes stay as received, since an east edge below the west edge can describe a
  // box across the 180 degree meridian.
  const std::int32_t north = std::max(bbox.nec().lat(), bbox.swc().lat());
  const std::int32_t south = std::min(bbox.nec().lat(), bbox.swc().lat());
  const geo::Box_t extents(geo::Position_t(north, bbox.nec().lon()), geo::Position_t(south, bbox.swc().lon()));
  const geo::Position_t start(mod.start_position().lat(), mod.start_position().lon());
  glo::Optional_t<float> rating;
  if (metadata.has_rating()) rating = metadata.rating();
  glo::Optional_t<glo::Time_t> created;
  // A time stamp too large to convert does not reject the result; the creation time just stays
  // unknown.
  if (metadata.has_create_timestamp() && metadata.create_timestamp() <= gcs_adventurerequests::cLargestTimeStamp) {
    created = glo::Time_t(static_cast<long>(metadata.create_timestamp()));
  }
  // Name, description, activity type, display name and cover art are read without a presence
  // check, so a result lacking them is still accepted with the protocol's default text.
  mSummary = new adv::AdventureSummary_t(
      metadata.unique_id(), gcs_adventurerequests::Wide(mod.name()), gcs_adventurerequests::Wide(mod.description()), gcs_adventurerequests::Wide(mod.activity_type()),
      mod.has_difficulty() ? mod.difficulty() : 1u, mod.has_length() ? mod.length() : 0u, duration, extents, start,
      gcs_adventurerequests::Wide(mod.owner()), gcs_adventurerequests::Wide(metadata.display_name()), rating, metadata.has_rating_count() ? metadata.rating_count() : 0u,
      created, gcs_adventurerequests::Wide(metadata.web_preview_url()), gcs_adventurerequests::Wide(metadata.baseurl()), gcs_adventurerequests::Wide(mod.cover_art()));
}

SearchResponse_t::~SearchResponse_t() = default;

// Not null after construction from metadata, because that constructor sets the summary or throws.
glo::SmartPtr_t<adv::AdventureSummary_t> SearchResponse_t::AdventureSummary() const { return mSummary; }

}  // namespace gcs
