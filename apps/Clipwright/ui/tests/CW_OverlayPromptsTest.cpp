// The overlay items' sheets as a user sees them: the question before a template replaces
// edited gauges (its texts, buttons, codes and suppression box) and the lap-data warning.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QWidget>

#include <optional>
#include <string>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_LapsWarning.h"
#include "CW_OverlayPrompts.h"
#include "CW_Spin.h"
#include "TLX_AlertDriver.h"

namespace cw_overlay_prompts_test {

// The resource is looked up as UTF-8 and widened, so it compares directly with the texts in
// SeenAlert_t and with a button's toStdWString().
std::wstring Text(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

// Runs the event loop until `done` (within the shared bound).
template <typename Done_t>
bool Spin(Done_t done) {
  return cw_spin::SpinUntil([&] {
    // Posted events are delivered before the condition is tested, so anything queued since the
    // last turn counts in this check.
    QApplication::sendPostedEvents();
    return done();
  });
}

// Waits for the sheet, notes it, ticks its box when asked and presses the titled button.
tlx::test::SeenAlert_t Answer(const std::wstring& title, bool tick, bool* hadBox = nullptr) {
  tlx::test::SeenAlert_t seen;
  // If no sheet appears in time, the default result goes back, and the callers' check of seen.seen
  // reports it.
  if (!Spin([] { return tlx::test::VisibleMessageBox() != nullptr; })) return seen;
  QMessageBox* box = tlx::test::VisibleMessageBox();
  // The sheet is described before anything is pressed, because a click may close it.
  tlx::test::Describe(box, seen);
  // True only for a box that exists and starts unticked, so it has to be read before the tick
  // below.
  if (hadBox) *hadBox = box->checkBox() != nullptr && !box->checkBox()->isChecked();
  if (tick && box->checkBox()) box->checkBox()->setChecked(true);
  // A title that matches no button presses nothing; the caller's wait for its answer then runs
  // out.
  for (QAbstractButton* button : box->buttons()) {
    if (button->text().toStdWString() == title) {
      button->click();
      break;
    }
  }
  return seen;
}

struct Answer_t {
  // A code that no case expects, so an answer that was never filled in cannot pass for a real one.
  long code = -99;
  bool suppression = false;
};

TEST(OverlayPromptsTest, TheTemplateQuestionReportsItsButtonAndBox) {
  QWidget panel;
  panel.resize(300, 200);
  panel.show();
  cw::OverlayPrompts_t prompts([&panel] { return &panel; }, [] { return nullptr; });
  struct Case_t {
    const char* button;
    bool tick;
    long code;
  };
  // The middle case ticks the box and cancels: code 0 must still come with suppression true, so
  // the box is reported whichever button is pressed.
  for (const Case_t& c : {Case_t{"continue", false, 1}, Case_t{"cancel", true, 0}, Case_t{"continue", true, 1}}) {
    std::optional<Answer_t> answer;
    prompts.askTemplateOverride([&answer](long code, bool suppression) { answer = Answer_t{code, suppression}; });
    bool hadBox = false;
    const tlx::test::SeenAlert_t seen = Answer(Text(c.button), c.tick, &hadBox);
    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(hadBox);
    EXPECT_EQ(seen.message, Text("selecting_a_new_template_will_override_your_changes"));
    EXPECT_EQ(seen.informative, L"");
    // The count is asserted before defaultIndex is used as an index into the list.
    ASSERT_EQ(seen.buttons.size(), 2u);
    EXPECT_EQ(seen.buttons[seen.defaultIndex], Text("continue"));
    ASSERT_TRUE(Spin([&answer] { return answer.has_value(); })) << c.button;
    EXPECT_EQ(answer->code, c.code) << c.button;
    EXPECT_EQ(answer->suppression, c.tick) << c.button;
  }
}

TEST(OverlayPromptsTest, TheLapWarningsFirstButtonIsCode1000) {
  cw::OverlayPrompts_t prompts([] { return nullptr; }, [] { return nullptr; });
  // The flag changes only the message; the buttons and the code 1000 are the same for both values.
  for (bool set : {false, true}) {
    std::optional<long> code;
    prompts.showLapsStartTimeWarning(set, [&code](long answer) { code = answer; });
    const tlx::test::SeenAlert_t seen = Answer(Text("activity_start_time_set"), false);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.message, app::MessageForLapsDataStartTimeWarning(set));
    EXPECT_EQ(seen.message, Text(set ? "lap_data_not_auto_detected" : "_set_activity_start_time_for_lap_data"));
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{Text("activity_start_time_set"), Text("ignore")}));
    ASSERT_TRUE(Spin([&code] { return code.has_value(); }));
    EXPECT_EQ(*code, 1000);
  }
}

}  // namespace cw_overlay_prompts_test
