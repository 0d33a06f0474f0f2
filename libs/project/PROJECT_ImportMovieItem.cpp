/*
 * Builds an import list entry from a movie record and answers the page's questions about it. The
 * factory copies the thumbnail and the joined path into the item, where a lock guards them, while
 * name and duration are read from the record at each call. The asynchronous factory runs the same
 * synchronous one in the background.
 */
#include "PROJECT_ImportMovieItem.h"

#include <cmath>

#include "AV_Time.h"
#include "BASE_Chrono.h"
#include "BASE_String.h"
#include "BASE_TaskPool.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_BackgroundResult.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_SystemInfo.h"

namespace project_import_movie_item {

std::wstring Trimmed(const std::wstring& text) {
  const wchar_t* space = L" \t\n\r\f\v";
  const size_t first = text.find_first_not_of(space);
  // Text of nothing but white space ends here; substr would throw if given npos as its start.
  if (first == std::wstring::npos) return std::wstring();
  // For "  5:07" the first kept index is 2 and the last 5, so the length is 5 - 2 + 1 = 4.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace project_import_movie_item

std::shared_ptr<ImportMovieItem> ImportMovieItem::initWithRawMovieInfo(const std::shared_ptr<RawMovieInfo>& record) {
  std::shared_ptr<ImportMovieItem> item(new ImportMovieItem());
  item->mMovie = record;
  if (record) {
    item->setThumbnail(record->thumbnail());
    item->setMoviepath(app::JoinPath(record->movieBasePath(), record->movieFileName()));
  }
  return item;
}

void ImportMovieItem::initWithRawMovieInfoAsync(const std::shared_ptr<RawMovieInfo>& record,
                                                std::function<void(std::shared_ptr<ImportMovieItem>)> done) {
  // The lambda holds its own reference to the record, which keeps it alive until the background
  // work has run.
  project_background_result::MakeInBackground<std::shared_ptr<ImportMovieItem>>(
      [record]() { return initWithRawMovieInfo(record); }, std::move(done), L"Failed to make an import list item: ");
}

std::shared_ptr<const cg::Image_t> ImportMovieItem::thumbnail() const {
  std::lock_guard<std::mutex> guard(mLock);
  // The pointer is copied under the lock, so a caller keeps its image even if another thread sets
  // a new one.
  return mThumbnail;
}

void ImportMovieItem::setThumbnail(std::shared_ptr<const cg::Image_t> thumbnail) {
  std::lock_guard<std::mutex> guard(mLock);
  mThumbnail = std::move(thumbnail);
}

std::wstring ImportMovieItem::moviepath() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mMoviePath;
}

void ImportMovieItem::setMoviepath(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(mLock);
  mMoviePath = path;
}

std::wstring ImportMovieItem::name() const { return mMovie ? mMovie->name() : std::wstring(); }

std::optional<std::wstring> ImportMovieItem::duration() const {
  if (!mMovie) return std::nullopt;
  const double seconds = av::GetSeconds(mMovie->movieDuration());
  // A time without a numeric value gives NaN, which cannot be formatted as a length.
  if (std::isnan(seconds)) return std::nullopt;
  return project_import_movie_item::Trimmed(base::chrono::StringFromTimeSpan(
      base::chrono::TimeSpan_t(seconds), base::chrono::eDaysInHours, base::chrono::eSeconds,
      base::chrono::eHoursWhenNeeded));
}
