/*
 * Passes a question to the one installed interface, or, when there is none, logs the text and
 * works out the answer from the flags.
 */
#include "GFI_Question.h"

#include <atomic>
#include <vector>

#include "WIN_SystemInfo.h"

namespace gfi {

namespace gfi_question {
std::atomic<QuestionIntf_t*> gQuestions{nullptr};
}  // namespace gfi_question

void InstallQuestions(QuestionIntf_t* questions) {
  gfi_question::gQuestions.store(questions, std::memory_order_release);
}

int DefaultAnswer(unsigned int flags) {
  std::vector<int> buttons;
  switch (flags & 0xF) {
    case 3:
      buttons = {6, 2, 7};
      break;
    case 4:
      buttons = {6, 7};
      break;
    case 1:
      buttons = {1, 2};
      break;
    default:
      buttons = {1};
      break;
  }
  // Flags 0x104 give buttons 6 and 7 and index 1, so the answer is 7; 0x204 gives index 2, past
  // the end, and falls back to 6.
  unsigned int const index = (flags & 0xF00) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int Ask(std::wstring const& text, unsigned int flags) {
  // One load serves both the test and the call, so a removal in between cannot turn the pointer
  // null here.
  QuestionIntf_t* questions = gfi_question::gQuestions.load(std::memory_order_acquire);
  if (questions != nullptr) return questions->Ask(text, flags);
  win::Log(L"No one to ask, the default answer is given: " + text + L"\n");
  return DefaultAnswer(flags);
}

void Tell(std::wstring const& text) { Ask(text, 0); }

}  // namespace gfi
