// The adventure service's requests, built from adventures and search criteria, and the
// search result made from the server's metadata of one adventure. Each request type
// builds its whole TransactionRequest in its constructor; only the envelope is left for
// the server session to fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ADV_AdventureMetadata.h"
#include "GCS_Protocol.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_AutoPtr.h"
#include "GLO_Exception.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace adv {
class Adventure_t;
class AdventureSummary_t;
}  // namespace adv

namespace CSM::Proto::Adventures {
class PointRadius;
class LengthSearch;
class DurationSearch;
class DateSearch;
class RatingSearch;
class DifficultySearch;
}  // namespace CSM::Proto::Adventures

namespace gcs {

// The comparison of a search filter, numbered as the protocol numbers it.
enum class Operator_t : std::int32_t {
  Equal = 1,
  LessThan = 2,
  GreaterThan = 3,
  LessThanEqual = 4,
  GreaterThanEqual = 5,
};

// The order of search results, numbered as the protocol numbers it.
enum class OrderByMetadata_t : std::int32_t {
  Name = 0,
  Owner = 1,
  Group = 2,
  ActivityType = 3,
  Length = 4,
  Duration = 5,
  Difficulty = 6,
  DownloadCount = 7,
  Rating = 8,
  CreateDate = 9,
  UpdateDate = 10,
  State = 11,
};

// Server metadata that lacks a value every result needs.
class BadMetaData_t : public glo::Exception_t {
 public:
  BadMetaData_t(char const* file, std::uint16_t line);
};

// The base of the request types: owns the message it built.
class TransactionRequestHolder_t {
 public:
  TransactionRequestHolder_t();
  virtual ~TransactionRequestHolder_t();
  TransactionRequestHolder_t(TransactionRequestHolder_t const&) = delete;
  TransactionRequestHolder_t& operator=(TransactionRequestHolder_t const&) = delete;

  // A copy of the request; asking one that holds none is a broken precondition.
  CSM::Proto::TransactionRequest TransactionRequest() const;

 protected:
  glo::AutoPtr<CSM::Proto::TransactionRequest> mRequest;
};

// Publishes a new adventure.
class MetadataCreateRequest_t : public TransactionRequestHolder_t {
 public:
  explicit MetadataCreateRequest_t(adv::Adventure_t const& adventure);
};

// Changes a published adventure, or only its server state.
class MetadataUpdateRequest_t : public TransactionRequestHolder_t {
 public:
  explicit MetadataUpdateRequest_t(adv::Adventure_t const& adventure);
  MetadataUpdateRequest_t(std::string const& serverId, adv::ServerState_t const& state);
};

// The featured adventures, or one adventure with at most `reviewLimit` reviews.
class MetadataRetrieveRequest_t : public TransactionRequestHolder_t {
 public:
  MetadataRetrieveRequest_t();
  MetadataRetrieveRequest_t(std::string const& serverId, unsigned int reviewLimit);
};

// A review of an adventure: a comment, a rating, or both.
class ReviewCreateRequest_t : public TransactionRequestHolder_t {
 public:
  ReviewCreateRequest_t(std::wstring const& reviewer, std::string const& serverId,
                        glo::Optional_t<adv::Comment_t> const& comment, glo::Optional_t<float> const& rating);
};

struct PointRadius_t {
  geo::Position_t mPosition;
  std::uint32_t mRadius = 5000;
  void CopyTo(CSM::Proto::Adventures::PointRadius& message) const;
};

struct LengthSearch_t {
  std::uint32_t mLength = 0;
  Operator_t mOperator = Operator_t::LessThanEqual;
  void CopyTo(CSM::Proto::Adventures::LengthSearch& message) const;
  std::wstring GetLengthStringWithOperator() const;
};

struct DurationSearch_t {
  std::uint32_t mSeconds = 0;
  Operator_t mOperator = Operator_t::LessThanEqual;
  void CopyTo(CSM::Proto::Adventures::DurationSearch& message) const;
  // The whole hours.
  std::wstring GetDurationStringWithOperator() const;
};

struct DateSearch_t {
  std::uint64_t mTimeStamp = 0;  // seconds since 1970-01-01 UTC
  Operator_t mOperator = Operator_t::LessThanEqual;
  void CopyTo(CSM::Proto::Adventures::DateSearch& message) const;
  // The UTC time between apostrophes.
  std::wstring GetDateStringWithOperator() const;
};

struct RatingSearch_t {
  std::int32_t mRating = 0;
  Operator_t mOperator = Operator_t::LessThanEqual;
  void CopyTo(CSM::Proto::Adventures::RatingSearch& message) const;
  std::wstring GetRatingStringWithOperator() const;
};

struct DifficultySearch_t {
  std::int32_t mDifficulty = 0;
  Operator_t mOperator = Operator_t::LessThanEqual;
  void CopyTo(CSM::Proto::Adventures::DifficultySearch& message) const;
  std::wstring GetDifficultyStringWithOperator() const;
};

// A search, with the usage text that describes its criteria.
class SearchRequest_t : public TransactionRequestHolder_t {
 public:
  SearchRequest_t(std::wstring const& searchTerm, std::wstring const& owner, geo::Box_t const& box,
                  glo::Optional_t<PointRadius_t> const& pointRadius, std::vector<LengthSearch_t> const& lengths,
                  std::vector<DurationSearch_t> const& durations, std::vector<DateSearch_t> const& dates,
                  glo::Optional_t<RatingSearch_t> const& rating, std::vector<DifficultySearch_t> const& difficulties,
                  OrderByMetadata_t sortBy, unsigned int maxResults, unsigned int maxReviews);

  // Eleven fields joined by "|" when the search has criteria; empty otherwise.
  std::wstring const& UsageText() const { return mUsageText; }
  bool HasCriteria() const { return mHasCriteria; }

 private:
  std::wstring mUsageText;
  bool mHasCriteria = false;
};

// The summary of one adventure found by a search.
class SearchResponse_t {
 public:
  // Throws BadMetaData_t when the metadata lacks a value the summary needs.
  explicit SearchResponse_t(CSM::Proto::Adventures::Metadata const& metadata);
  ~SearchResponse_t();

  glo::SmartPtr_t<adv::AdventureSummary_t> AdventureSummary() const;

 private:
  glo::SmartPtr_t<adv::AdventureSummary_t> mSummary;
};

}  // namespace gcs
