// Questions and messages of the collection library to the user. The library sits below
// the user interface, and some of its work runs on worker threads: it asks through one
// installed interface. The program installs one that shows a message box; tests install
// a scripted one. With none installed the question gets its default answer and the text
// goes to the log, so nothing ever waits for a user who cannot answer.
#pragma once

#include <string>

namespace gfi {

// Flags and answers are those of the message box: flags & 0xF picks the buttons (0 OK;
// 1 OK, Cancel; 3 Yes, Cancel, No; 4 Yes, No), flags & 0xF00 the default one (first,
// second, third); answers 1 OK, 2 Cancel, 6 Yes, 7 No.
class QuestionIntf_t {
 public:
  virtual ~QuestionIntf_t() = default;
  virtual int Ask(std::wstring const& text, unsigned int flags) = 0;
};

// Installs the process-wide interface (null removes it); the caller keeps ownership.
void InstallQuestions(QuestionIntf_t* questions);

// The installed interface's answer, else the default button's answer (the text logged).
int Ask(std::wstring const& text, unsigned int flags);
// Ask(text, 0).
void Tell(std::wstring const& text);
// The answer of the default button of the flags.
int DefaultAnswer(unsigned int flags);

}  // namespace gfi
