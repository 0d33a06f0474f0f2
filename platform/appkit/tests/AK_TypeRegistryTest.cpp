/*
 * Checks that a media type is found from a file name's extension, in either letter case, and that
 * a missing or unknown extension gives an empty string.
 */
#include "AK_TypeRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(TypeRegistry, ExtensionsGiveTheirMediaTypes) {
  EXPECT_EQ(ak::PreferredMimeTypeForFileName("movie.mp4"), "video/mp4");
  EXPECT_EQ(ak::PreferredMimeTypeForFileName("/tmp/F\xC3\xBChrt.MOV"), "video/quicktime");
  EXPECT_EQ(ak::PreferredMimeTypeForFileName("clip.m4v"), "video/mp4");
  EXPECT_EQ(ak::PreferredMimeTypeForFileName("no extension"), "");
  EXPECT_EQ(ak::PreferredMimeTypeForFileName("x.unknownext42"), "");
}

}  // namespace
