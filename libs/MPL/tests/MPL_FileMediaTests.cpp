// The plain-file medium of disk images: opened at construction (missing files refused),
// read-only or for update, and cancelled after a read or a write.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <memory>

#include "BASE_Exception.h"
#include "FIL_Exception.h"
#include "GLO_Exception.h"
#include "MPL_FileMedia.h"
#include "MPL_SharedCancel.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"

namespace mpl_file_media_tests {

using mpl_shared_cancel::SharedCancel_t;

TEST(MplFileMediaTest, ReadsWritesAndCancels) {
  tlx::test::TempFolder_t folder("mpl_media_");
  const std::wstring path = folder.MakeFile("image.img", {1, 2, 3, 4, 5});
  auto flag = std::make_shared<std::atomic<bool>>(false);
  const SharedCancel_t cancel(flag);

  EXPECT_THROW(mpl::FileMedia_t(folder.PathOf("missing.img"), true, L"", cancel), fil::FileNotFound_t);

  glo::SmartPtr_t<mpl::FileMedia_t> media(new mpl::FileMedia_t(path, false, L"Insert the card", cancel));
  EXPECT_EQ(media->Size(), 5u);
  EXPECT_EQ(media->Name(), path);
  EXPECT_FALSE(media->IsReadOnly());
  unsigned char bytes[8] = {};
  media->Seek(3);
  EXPECT_EQ(media->Read(bytes, 8), 2u);  // a short read at the end is no error
  EXPECT_EQ(bytes[0], 4);
  media->Seek(7);
  media->Write(bytes, 2);  // grows the file
  EXPECT_EQ(media->Size(), 9u);
  flag->store(true);
  media->Seek(0);
  EXPECT_THROW(media->Read(bytes, 1), glo::Terminate_t);
  EXPECT_THROW(media->Write(bytes, 1), glo::Terminate_t);

  glo::SmartPtr_t<mpl::FileMedia_t> readOnly(new mpl::FileMedia_t(path, true, L"", cancel));
  EXPECT_TRUE(readOnly->IsReadOnly());
  EXPECT_DEATH(readOnly->Write(bytes, 1), "");
}

TEST(MplFileMediaTest, LastCountAndACancelAlreadySet) {
  tlx::test::TempFolder_t folder("mpl_media_");
  const std::wstring path = folder.MakeFile("image.img", {1, 2, 3, 4, 5});
  auto flag = std::make_shared<std::atomic<bool>>(false);
  // The owner form takes the cancellation object out of its owner.
  glo::AutoPtr<thr::CancelRequested_t> owner(new SharedCancel_t(flag));
  glo::SmartPtr_t<mpl::FileMedia_t> media(new mpl::FileMedia_t(path, true, owner));
  EXPECT_EQ(owner.get(), nullptr);
  EXPECT_EQ(media->LastCount(), 0u);
  unsigned char bytes[8] = {};
  media->Seek(2);
  EXPECT_EQ(media->Read(bytes, 8), 3u);
  EXPECT_EQ(media->LastCount(), 3u);
  // With the flag set before the read, the bytes still arrive before the cancel.
  flag->store(true);
  unsigned char again[2] = {};
  media->Seek(0);
  EXPECT_THROW(media->Read(again, 2), glo::Terminate_t);
  EXPECT_EQ(again[0], 1);
  EXPECT_EQ(again[1], 2);
  EXPECT_EQ(media->LastCount(), 2u);
  // A writable medium opens only an existing file.
  glo::AutoPtr<thr::CancelRequested_t> none(new SharedCancel_t(flag));
  EXPECT_THROW(mpl::FileMedia_t(folder.PathOf("missing.img"), false, L"", glo::AutoPtr<dsk::MediaPrompterIntf_t>(), none),
               fil::FileNotFound_t);
}

// Close reports bytes that could not be written in full; the destructor swallows it. The
// process may not write past 4 KiB into a file while the test runs, so the buffered bytes
// past that fail only when they go out.
TEST(MplFileMediaTest, CloseReportsAWriteNotCompleted) {
  const SharedCancel_t never(std::make_shared<std::atomic<bool>>(false));
  tlx::test::TempFolder_t folder("mpl_media_");
  const unsigned char bytes[4] = {1, 2, 3, 4};
  glo::SmartPtr_t<mpl::FileMedia_t> ok(new mpl::FileMedia_t(folder.MakeFile("ok.img", {0}), false, L"", never));
  glo::SmartPtr_t<mpl::FileMedia_t> cut(new mpl::FileMedia_t(folder.MakeFile("cut.img", {0}), false, L"", never));
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*const handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ok->Seek(100);
  ok->Write(bytes, 4);
  cut->Seek(5000);
  cut->Write(bytes, 4);
  bool okClosed = true;
  bool cutThrew = false;
  try {
    ok->Close();
  } catch (base::file::Exception_t const&) {
    okClosed = false;
  }
  try {
    cut->Close();
  } catch (base::file::Exception_t const&) {
    cutThrew = true;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_TRUE(okClosed);
  EXPECT_TRUE(cutThrew);
}

}  // namespace mpl_file_media_tests
