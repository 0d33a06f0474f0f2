#include "GLO_Blackbox.h"

#include <gtest/gtest.h>

TEST(Blackbox, LogAndSnapshotParts) {
  glo::Blackbox_t box;
  box.Add("a");
  box.Add("b");
  EXPECT_EQ(box.CurrentText(), "ab");
  box.Snapshot("x");
  EXPECT_EQ(box.CurrentText(), "ab\nSnapshot: x");
  box.Add("c");
  EXPECT_EQ(box.CurrentText(), "abc\nSnapshot: x");
  box.Snapshot("");
  EXPECT_EQ(box.CurrentText(), "abc");
}

TEST(Blackbox, LongUpdateIsCut) {
  glo::Blackbox_t box;
  box.Snapshot("s");
  std::string text(12000, 'q');
  text[0] = 'F';
  box.Update(text);
  const std::string now = box.CurrentText();
  EXPECT_EQ(now.size(), 9999u);
  EXPECT_EQ(now, text.substr(0, 9999));
}

TEST(Blackbox, FullLogDropsFromTheFront) {
  glo::Blackbox_t box;
  std::string log;
  for (int i = 0; i < 9999; ++i) log.push_back(static_cast<char>('a' + i % 26));
  box.Update(log);
  box.Add("0123456789");
  const std::string now = box.CurrentText();
  EXPECT_EQ(now.size(), 9999u);
  EXPECT_EQ(now, log.substr(10) + "0123456789");
}
