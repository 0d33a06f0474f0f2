// The plain descriptions of an export's movie reader and writer (what the export log's
// dictionaries are made from), taken from the live objects. The descriptions point into the
// reader (its composition, video composition and audio mix): they are valid while it lives.
#pragma once

#include "KAV_MediaDescriptions.h"

namespace av {
class AssetReader_t;
class AssetWriter_t;
class AssetWriterInput_t;
}  // namespace av

namespace kav {

AssetReaderInfo_t AssetReaderInfoOf(const av::AssetReader_t& reader);
AssetWriterInfo_t AssetWriterInfoOf(const av::AssetWriter_t& writer);
AssetWriterInputInfo_t AssetWriterInputInfoOf(const av::AssetWriterInput_t& input);

}  // namespace kav
