// A value made on a background task and handed over on the main run loop.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "BASE_String.h"
#include "BASE_TaskPool.h"
#include "WIN_SystemInfo.h"

namespace project_background_result {

// Runs `work` (no arguments, returns Result_t) on a background task and hands its value to
// `done`, when set, on the task's completion. Work that throws hands over an empty value,
// the exception's text logged after `failureText`.
template <class Result_t, class Work_t>
void MakeInBackground(Work_t work, std::function<void(Result_t)> done, const wchar_t* failureText) {
  auto task = base::thread::AsyncTask_t<Result_t>::NewInstance();
  task->Run(std::move(work));
  task->SetCompletionHandler([done = std::move(done), failureText](auto& finished) {
    Result_t result;
    try {
      result = finished.GetResult();
    } catch (const std::exception& e) {
      win::Log(failureText + base::string::WStringWithNSString(e.what()));
    }
    if (done) done(result);
  });
  task->Start();
}

}  // namespace project_background_result
