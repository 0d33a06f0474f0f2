/*
 * Compares two reviews field by field: time stamps first, where set against unset already differs,
 * then the four texts, exactly and case-sensitively.
 */
#include "ADV_AdventureMetadata.h"

namespace adv {

bool Comment_t::Equals(Comment_t const& other) const {
  if (mTimeStamp.IsKnown() != other.mTimeStamp.IsKnown()) return false;
  if (mTimeStamp.IsKnown() &&
      (mTimeStamp.Value() < other.mTimeStamp.Value() || other.mTimeStamp.Value() < mTimeStamp.Value())) {
    return false;
  }
  return mReviewer == other.mReviewer && mTitle == other.mTitle && mText == other.mText && mUrl == other.mUrl;
}

}  // namespace adv
