// What a clip asks of the project that holds it: the layout of the clips in the project
// movie (kept up to date lazily) and the project folder, where the clip's preview lies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ClipInfo;

class ProjectInfoIntf_t {
 public:
  virtual ~ProjectInfoIntf_t();
  // Lays the clips out in the movie again when an edit made their places stale.
  virtual void validateClipTimeRangesIfNeeded() = 0;
  // Marks the clips' places in the movie stale.
  virtual void invalidateClipTimeRanges() = 0;
  // The project folder, ending with "/".
  virtual std::wstring rootPath() const = 0;
  // The clip's position in the list plus one, as errors name it; INT64_MAX when the clip is
  // not in the list.
  virtual int64_t oneBasedIndexOfClip(const std::shared_ptr<ClipInfo>& clip) const;
};
