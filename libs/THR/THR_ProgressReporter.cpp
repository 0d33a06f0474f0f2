#include "THR_ProgressReporter.h"

namespace thr {

namespace {

// A method's arguments must be used up exactly.
void CheckEmpty(const Stack_t& stack) {
  if (!stack.empty()) BASE_THROW(Exception_t, L"");
}

}  // namespace

// ---- ProgressReporter_t ----------------------------------------------------------------

ProgressReporter_t::ProgressReporter_t() {
  AddReference(glo::AutoPtr<LocalReference_t>(new ProgressReporterRef_t(*this)));
}

void ProgressReporter_t::Cancel() { RequestCancel(); }
void ProgressReporter_t::Push(Stack_t& stack) const { PushOnStack(stack); }
void ProgressReporter_t::Pop(Stack_t&) { ::base::except::Assert_t(__FILE__, __LINE__); }
void ProgressReporter_t::Increment(const unsigned int&) {}
void ProgressReporter_t::Phase(const unsigned char&, const unsigned int&) {}
void ProgressReporter_t::Total(const unsigned int&) {}
void ProgressReporter_t::Completed(const unsigned int&) {}
void ProgressReporter_t::Success() {}
void ProgressReporter_t::Failure() {}

// ---- ProgressReporterRef_t -------------------------------------------------------------

ProgressReporterRef_t::ProgressReporterRef_t(ProgressReporter_t& reporter)
    : LocalReference_t(reporter), mReporter(reporter) {}

const ObjectId_t& ProgressReporterRef_t::ObjectId() const { return mReporter.Id(); }

std::string ProgressReporterRef_t::Name() const { return "thr::ProgressReporterRef_t"; }

void ProgressReporterRef_t::Call(const Function_t& function, Stack_t& stack) {
  switch (function) {
    case ProgressReporterIntf_t::kCompleted: {
      unsigned int n = 0;
      stack >> n;
      CheckEmpty(stack);
      mReporter.Completed(n);
      break;
    }
    case ProgressReporterIntf_t::kFailure:
      CheckEmpty(stack);
      mReporter.Failure();
      break;
    case ProgressReporterIntf_t::kGetCompleted:
      CheckEmpty(stack);
      stack << mReporter.GetCompleted();
      break;
    case ProgressReporterIntf_t::kGetTotal:
      CheckEmpty(stack);
      stack << mReporter.GetTotal();
      break;
    case ProgressReporterIntf_t::kIncrement: {
      unsigned int n = 0;
      stack >> n;
      CheckEmpty(stack);
      mReporter.Increment(n);
      break;
    }
    case ProgressReporterIntf_t::kPhase: {
      unsigned int total = 0;
      unsigned char phase = 0;
      stack >> total >> phase;
      CheckEmpty(stack);
      mReporter.Phase(phase, total);
      break;
    }
    case ProgressReporterIntf_t::kSuccess:
      CheckEmpty(stack);
      mReporter.Success();
      break;
    case ProgressReporterIntf_t::kTotal: {
      unsigned int n = 0;
      stack >> n;
      CheckEmpty(stack);
      mReporter.Total(n);
      break;
    }
    default:
      BASE_THROW(Exception_t, L"");
  }
}

// ---- ProgressReporterProxy_t -----------------------------------------------------------

void ProgressReporterProxy_t::Cancel() { RequestCancel(); }
void ProgressReporterProxy_t::Push(Stack_t& stack) const { PushOnStack(stack); }
void ProgressReporterProxy_t::Pop(Stack_t& stack) { PopOffStack(stack); }

void ProgressReporterProxy_t::Completed(const unsigned int& n) {
  Stack_t stack;
  stack << n;
  CallAsync(kCompleted, stack);
}

void ProgressReporterProxy_t::Failure() {
  Stack_t stack;
  CallAsync(kFailure, stack);
}

unsigned int ProgressReporterProxy_t::GetCompleted() const {
  Stack_t stack;
  CallSync(kGetCompleted, stack);
  unsigned int n = 0;
  stack >> n;
  BASE_ASSERT(stack.empty());
  return n;
}

unsigned int ProgressReporterProxy_t::GetTotal() const {
  Stack_t stack;
  CallSync(kGetTotal, stack);
  unsigned int n = 0;
  stack >> n;
  BASE_ASSERT(stack.empty());
  return n;
}

void ProgressReporterProxy_t::Increment(const unsigned int& n) {
  Stack_t stack;
  stack << n;
  CallAsync(kIncrement, stack);
}

void ProgressReporterProxy_t::Phase(const unsigned char& phase, const unsigned int& total) {
  Stack_t stack;
  stack << phase << total;
  CallAsync(kPhase, stack);
}

void ProgressReporterProxy_t::Success() {
  Stack_t stack;
  CallAsync(kSuccess, stack);
}

void ProgressReporterProxy_t::Total(const unsigned int& n) {
  Stack_t stack;
  stack << n;
  CallAsync(kTotal, stack);
}

// ---- DummyProgressReporter_t -----------------------------------------------------------

void DummyProgressReporter_t::Cancel() {}
void DummyProgressReporter_t::Increment(const unsigned int&) {}
void DummyProgressReporter_t::Phase(const unsigned char&, const unsigned int&) {}
void DummyProgressReporter_t::Total(const unsigned int&) {}
unsigned int DummyProgressReporter_t::GetTotal() const { return 0; }
void DummyProgressReporter_t::Completed(const unsigned int&) {}
unsigned int DummyProgressReporter_t::GetCompleted() const { return 0; }
void DummyProgressReporter_t::Success() {}
void DummyProgressReporter_t::Failure() {}

}  // namespace thr
