/*
 * Checks the contracts of the GLO templates: optional values in two storage forms, owning and
 * counted pointers, a vector that owns its elements, broadcasts to observers, and singletons.
 * Ownership is made visible by objects that count or log their own destruction in variables of the
 * test, which must outlive them. The assertion death tests run their statement in a child process
 * that prints the position of each logged error. The expected texts therefore have to agree with
 * the positions that the checks in the headers report.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GLO_Blackbox.h"
#include "GLO_Broadcaster.h"
#include "GLO_Optional.h"
#include "GLO_Pointers.h"
#include "GLO_Singleton.h"
#include "GLO_Time.h"

namespace glo_templates_test {

// Prints the position of every logged error, so a death test can match the failed check.
void InstallPositionPrinter() {
  // Call this inside the death statement, which runs in the child process, so that the parent's
  // sink stays as it was. The newline after the number matters to the patterns: with it an
  // expected 116 cannot match a logged 1160.
  base::except::SetDebugServerSink([](const base::except::Exception_t& e) {
    std::fprintf(stderr, "logged %s:%u\n", e.File().c_str(), e.Line());
  });
}

// ---- Optional_t ----

static_assert(glo::Optional_t<int>::kInPlace && glo::Optional_t<double>::kInPlace &&
              glo::Optional_t<unsigned char>::kInPlace && glo::Optional_t<long long>::kInPlace);
// On 64-bit Linux long and long long have the same size, yet only long long is held in place, so
// the storage form depends on the type and not on its size alone.
static_assert(!glo::Optional_t<bool>::kInPlace && !glo::Optional_t<unsigned long>::kInPlace &&
              !glo::Optional_t<std::wstring>::kInPlace && !glo::Optional_t<long>::kInPlace);
static_assert(glo::OptionalIsInPlace_t<glo::Time_t>::value);
// The pointer form costs one pointer.
static_assert(sizeof(glo::Optional_t<std::wstring>) == sizeof(void*));

template <class T>
class OptionalBothForms : public ::testing::Test {};
// int is held in place, unsigned long through a pointer; the behaviour is the same.
using OptionalTypes = ::testing::Types<int, unsigned long>;
TYPED_TEST_SUITE(OptionalBothForms, OptionalTypes);

// The order under test puts unknown before each known value and treats two unknowns as equal,
// neither being less than the other. Sorting needs this consistency.
TYPED_TEST(OptionalBothForms, EqualAndLessThan) {
  using O = glo::Optional_t<TypeParam>;
  const O unknownA, unknownB, one(TypeParam(1)), two(TypeParam(2));
  EXPECT_FALSE(unknownA.IsKnown());
  EXPECT_TRUE(unknownA.Equal(unknownB));
  EXPECT_FALSE(unknownA.LessThan(unknownB));
  EXPECT_FALSE(unknownA.Equal(one));
  EXPECT_FALSE(one.Equal(unknownA));
  EXPECT_TRUE(unknownA.LessThan(one));
  EXPECT_FALSE(one.LessThan(unknownA));
  EXPECT_TRUE(one.LessThan(two));
  EXPECT_FALSE(two.LessThan(one));
  EXPECT_TRUE(one.Equal(O(TypeParam(1))));
  EXPECT_TRUE(one.Equal(TypeParam(1)));
  EXPECT_FALSE(one.Equal(TypeParam(2)));
  // Unknown is not the same as a known zero, so a form that marked unknown by a default value
  // would fail here.
  EXPECT_FALSE(unknownA.Equal(TypeParam(0)));
}

TYPED_TEST(OptionalBothForms, AssignCopyAndMakeUnknown) {
  using O = glo::Optional_t<TypeParam>;
  O a(TypeParam(5));
  // Self-assignment must keep the value; a pointer form that freed its copy before reading the
  // source would lose it.
  a.Assign(a);
  ASSERT_TRUE(a.IsKnown());
  EXPECT_EQ(a.Value(), TypeParam(5));
  O b = a;
  a.Value(TypeParam(6));
  EXPECT_EQ(b.Value(), TypeParam(5));  // a deep copy
  b = O();
  EXPECT_FALSE(b.IsKnown());
  b = a;
  EXPECT_EQ(b.Value(), TypeParam(6));
  a.MakeUnknown();
  EXPECT_FALSE(a.IsKnown());
  EXPECT_TRUE(b.IsKnown());
}

// Even -1000 is greater than unknown, so no negative number can sort below it. At the boundary
// both comparisons are strict: five is neither less nor greater than 5.
TEST(Optional, InPlaceComparesWithPlainValues) {
  glo::Optional_t<int> unknown;
  EXPECT_TRUE(unknown.LessThan(-1000));
  EXPECT_FALSE(unknown.GreaterThan(-1000));
  glo::Optional_t<int> five(5);
  EXPECT_TRUE(five.LessThan(6));
  EXPECT_FALSE(five.LessThan(5));
  EXPECT_TRUE(five.GreaterThan(4));
  EXPECT_FALSE(five.GreaterThan(5));
}

TEST(Optional, PointerFormReusesItsCopy) {
  glo::Optional_t<std::wstring> text;
  text.Value(L"first");
  // The second assignment writes into the string already allocated, so the address stays and a
  // reference from Value() then shows the new text. After MakeUnknown only the text is compared,
  // as the new copy may lie at another address.
  const std::wstring* held = &text.Value();
  text.Value(L"second");
  EXPECT_EQ(&text.Value(), held);
  EXPECT_EQ(text.Value(), L"second");
  text.MakeUnknown();
  text.Value(L"third");
  EXPECT_EQ(text.Value(), L"third");
}

// The two storage forms have separate checks, 116 for the pointer form and 607 for the in-place
// form, so each needs its own statement. The "threadsafe" style runs the test binary afresh for
// the child instead of continuing from a fork.
TEST(OptionalDeathTest, ReadingUnknownIsAFailedAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        glo::Optional_t<std::wstring> unknown;
        (void)unknown.Value();
      },
      "logged libs/GLO/GLO_Optional:116\n");
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        glo::Optional_t<double> unknown;
        (void)unknown.Value();
      },
      "logged libs/GLO/GLO_Optional:607\n");
}

// ---- AutoPtr ----

struct Counted_t {
  // Adds one to a counter owned by the test when it is destroyed. The destructor is virtual
  // because the test later deletes a DerivedCounted_t through a Counted_t pointer.
  explicit Counted_t(int* deletions) : mDeletions(deletions) {}
  virtual ~Counted_t() { ++*mDeletions; }
  int* mDeletions;
};
struct DerivedCounted_t : Counted_t {
  using Counted_t::Counted_t;
};

TEST(AutoPtr, OwnershipMovesAndResetToSameKeepsTheObject) {
  int deletions = 0;
  {
    glo::AutoPtr<Counted_t> a(new Counted_t(&deletions));
    Counted_t* raw = a.get();
    // Resetting to the pointer already held must not delete it, or everything below would use a
    // dead object.
    a.reset(raw);
    EXPECT_EQ(deletions, 0);
    // Copying takes ownership away from the source: a becomes null and b holds the object, so two
    // owners never delete it twice.
    glo::AutoPtr<Counted_t> b(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), raw);
    glo::AutoPtr<Counted_t> c(new Counted_t(&deletions));
    c = b;  // c's old object goes
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(c.get(), raw);
    EXPECT_EQ(b.get(), nullptr);
    glo::AutoPtr<DerivedCounted_t> d(new DerivedCounted_t(&deletions));
    // The pointer converts from derived to base while ownership moves. The object that c took from
    // b is deleted here, which makes the count 2.
    c = d;
    EXPECT_EQ(deletions, 2);
    Counted_t* handed = c.release();
    EXPECT_EQ(c.get(), nullptr);
    delete handed;
    EXPECT_EQ(deletions, 3);
  }
  // After the moves and the release all four pointers are null, so leaving the block deletes
  // nothing more.
  EXPECT_EQ(deletions, 3);
}

// Operator * and operator -> check for null separately, at positions 138 and 151.
TEST(AutoPtrDeathTest, NullDereferenceIsAFailedAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        glo::AutoPtr<int> p;
        (void)*p;
      },
      "logged libs/GLO/GLO_AutoPtr:138\n");
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        glo::AutoPtr<Counted_t> p;
        (void)p->mDeletions;
      },
      "logged libs/GLO/GLO_AutoPtr:151\n");
}

// ---- SmartPtr_t and the counters ----

template <class Counter>
struct Shared_t : Counter {
  // The deletion count is atomic because the same type serves the test with several threads, where
  // a wrong delete could happen on any of them.
  explicit Shared_t(std::atomic<int>* deletions) : mDeletions(deletions) {}
  ~Shared_t() override { ++*mDeletions; }
  std::atomic<int>* mDeletions;
};

template <class T>
class SmartPtrCounters : public ::testing::Test {};
using Counters = ::testing::Types<glo::RefCounter_t, glo::ThreadSafeRefCounter_t>;
TYPED_TEST_SUITE(SmartPtrCounters, Counters);

// These two tests read an object's count after some of its references were given up. With the
// plain counter inlined, GCC cannot tell the count stays above zero, so it takes each release
// for a possible delete and the next read for a use after free; the sanitizer build checks
// that no such use happens.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
TYPED_TEST(SmartPtrCounters, CountsAndDeletesWithTheLastReference) {
  using S = Shared_t<TypeParam>;
  std::atomic<int> deletions{0};
  S* first = new S(&deletions);
  // A new object starts at zero, not one; the first SmartPtr_t brings the count to 1. Then a, b
  // and c together make 3, and leaving the block takes it back to 1.
  EXPECT_EQ(first->RefCount(), 0);
  glo::SmartPtr_t<S> a(first);
  EXPECT_EQ(first->RefCount(), 1);
  {
    glo::SmartPtr_t<S> b(a);
    glo::SmartPtr_t<S> c;
    c = b;
    EXPECT_EQ(first->RefCount(), 3);
    // Setting the same pointer must leave the count unchanged. Giving up the old reference before
    // taking the new one would delete the object if this were its only holder.
    c.Set(first);  // the pointer already held
    EXPECT_EQ(first->RefCount(), 3);
  }
  EXPECT_EQ(first->RefCount(), 1);
  // From here on first points to a deleted object, so the count is read through a.
  a.Set(new S(&deletions));  // the last reference of the first object goes
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_EQ(a->RefCount(), 1);
  a.Set(nullptr);
  EXPECT_EQ(deletions.load(), 2);
  EXPECT_TRUE(a.IsNull());
}

// A counter behind another base lies inside its object, not at its start (as in an adventure):
// the last reference deletes the whole object once, whether held as itself or as that base
// (the sanitizer checks the pointer handed to delete).
struct OtherBase_t {
  // This base holds data and comes first in Behind_t, which pushes the counter base away from the
  // start of the object; the test asserts that the two addresses differ.
  virtual ~OtherBase_t() = default;
  long mPadding[3] = {1, 2, 3};
};
template <class Counter>
struct Behind_t : OtherBase_t, Counter {
  explicit Behind_t(std::atomic<int>* deletions) : mDeletions(deletions) {}
  ~Behind_t() override { ++*mDeletions; }
  std::atomic<int>* mDeletions;
};

TYPED_TEST(SmartPtrCounters, ACounterInsideItsObjectDeletesTheWholeObject) {
  using S = Behind_t<TypeParam>;
  std::atomic<int> deletions{0};
  S* object = new S(&deletions);
  ASSERT_NE(static_cast<void*>(static_cast<TypeParam*>(object)), static_cast<void*>(object));
  {
    glo::SmartPtr_t<S> a(object);
    // This pointer knows the object only as its counter base, yet it shares the one count inside
    // the object: a, counter and b make 3.
    glo::SmartPtr_t<TypeParam> counter(object);
    glo::SmartPtr_t<S> b;
    b = a;
    EXPECT_EQ(object->RefCount(), 3);
  }
  EXPECT_EQ(deletions.load(), 1);
  // Here the last reference is held as the counter base alone, so the delete has to reach the full
  // object through the virtual destructor.
  glo::SmartPtr_t<TypeParam> alone(new S(&deletions));
  alone.Set(nullptr);
  EXPECT_EQ(deletions.load(), 2);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Each of the 8 threads takes and drops two references 20000 times, 320000 of each in all. One
// lost update would leave the final count different from 1, or delete the object while root still
// holds it.
TEST(SmartPtr, ThreadSafeCounterUnderConcurrentCopies) {
  using S = Shared_t<glo::ThreadSafeRefCounter_t>;
  std::atomic<int> deletions{0};
  glo::SmartPtr_t<S> root(new S(&deletions));
  // Holds the threads back until all are started, so that their copies overlap instead of running
  // one after another.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 20000; ++i) {
        glo::SmartPtr_t<S> copy(root);
        glo::SmartPtr_t<S> other;
        other = copy;
      }
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(root->RefCount(), 1);
  EXPECT_EQ(deletions.load(), 0);
  root.Set(nullptr);
  EXPECT_EQ(deletions.load(), 1);
}

TEST(SmartPtrDeathTest, NullDereferenceIsAFailedAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using S = Shared_t<glo::RefCounter_t>;
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        glo::SmartPtr_t<S> p;
        (void)p->mDeletions;
      },
      "logged libs/GLO/GLO_SmartPtr:104\n");
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        glo::SmartPtr_t<S> p;
        (void)*p;
      },
      "logged libs/GLO/GLO_SmartPtr:118\n");
}

// ---- PointerVector_t ----

TEST(PointerVector, ClearDeletesInOrderAndSkipsNulls) {
  // Static because the destructor of a local class cannot use the automatic variables of its
  // function. It therefore keeps its contents when the test is repeated in one process, hence the
  // clear.
  static std::vector<int> order;
  order.clear();
  struct Item_t {
    explicit Item_t(int n) : mN(n) {}
    virtual ~Item_t() { order.push_back(mN); }
    int mN;
  };
  struct DerivedItem_t : Item_t {
    using Item_t::Item_t;
  };
  {
    glo::PointerVector_t<Item_t> v;
    v.push_back(glo::AutoPtr<Item_t>(new Item_t(1)));
    // A null element counts towards the size but leaves no entry in the order when the vector is
    // cleared.
    v.push_back(glo::AutoPtr<Item_t>());
    v.push_back(glo::AutoPtr<DerivedItem_t>(new DerivedItem_t(3)));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1], nullptr);
    EXPECT_EQ(v[2]->mN, 3);
    v.clear();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    v.push_back(glo::AutoPtr<Item_t>(new Item_t(4)));
  }
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
}

// ---- Broadcaster_t ----

struct Listener_t : glo::Observer_t {
  virtual void Changed(int value) = 0;
};

class TestBroadcaster_t : public glo::Broadcaster_t<Listener_t> {
 public:
  // The scope object marks the notification as running until it is destroyed, also when a listener
  // throws. Attach and Detach calls made meanwhile wait for its end, so the set is not changed
  // under the loop.
  void Notify(int value) {
    NotificationInProgress_t scope(*this);
    for (Listener_t* l : Observers()) l->Changed(value);
  }
};

struct RecordingListener_t : Listener_t {
  explicit RecordingListener_t(std::vector<std::string>* log, std::string name)
      : mLog(log), mName(std::move(name)) {}
  void Changed(int value) override {
    mLog->push_back(mName + std::to_string(value));
    // The entry is logged before the callback runs, so a listener that throws still shows up in
    // the log.
    if (onChanged) onChanged();
  }
  std::vector<std::string>* mLog;
  std::string mName;
  std::function<void()> onChanged;
};

TEST(Broadcaster, ChangesDuringANotificationApplyWhenItEnds) {
  std::vector<std::string> log;
  TestBroadcaster_t b;
  RecordingListener_t self(&log, "self"), late(&log, "late"), flip(&log, "flip");
  EXPECT_TRUE(b.Attach(&self).second);
  EXPECT_FALSE(b.Attach(&self).second);
  self.onChanged = [&] {
    b.Detach(&self);
    b.Attach(&late);
    // Detach comes first here and Attach second, yet flip is absent at the end, so a pending
    // detach outweighs an attach made after it.
    b.Detach(&flip);  // attached and detached in one notification: ends detached
    b.Attach(&flip);
    EXPECT_EQ(b.Observers().count(&self), 1u);  // still there while the walk runs
  };
  b.Notify(1);
  EXPECT_EQ(log, (std::vector<std::string>{"self1"}));  // late is not notified this time
  EXPECT_EQ(b.Observers(), (glo::Broadcaster_t<Listener_t>::ObserverSet_t{&late}));
  log.clear();
  b.Notify(2);
  EXPECT_EQ(log, (std::vector<std::string>{"late2"}));
}

TEST(Broadcaster, DetachUnknownChangesNothingAndAThrowEndsTheNotification) {
  std::vector<std::string> log;
  TestBroadcaster_t b;
  RecordingListener_t a(&log, "a"), never(&log, "n");
  b.Attach(&a);
  b.Detach(&never);
  EXPECT_EQ(b.Observers().size(), 1u);
  a.onChanged = [] { throw std::runtime_error("observer failed"); };
  // Unwinding has to end the notification. If it were still marked as running, the next Notify
  // would fail the check for nested notifications.
  EXPECT_THROW(b.Notify(1), std::runtime_error);
  EXPECT_FALSE(b.NotificationRunning());
  a.onChanged = nullptr;
  b.Notify(2);  // a second notification may start
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2"}));
}

TEST(BroadcasterDeathTest, NullObserverAndNestedNotificationAreFailedAssertions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        TestBroadcaster_t b;
        b.Attach(nullptr);
      },
      "logged libs/GLO/GLO_Broadcaster:155\n");
  EXPECT_DEATH(
      {
        InstallPositionPrinter();
        TestBroadcaster_t b;
        b.StartNotification();
        b.StartNotification();
      },
      "logged libs/GLO/GLO_Broadcaster:218\n");
}

// ---- Singletons ----

struct Built_t {
  Built_t() { ++builds; }
  static inline std::atomic<int> builds{0};
};

TEST(Singleton, BuiltOnceAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<Built_t*> seen(8);
  // Each thread writes only its own element of a vector sized beforehand, so no lock is needed.
  // The index t is captured by value because the loop goes on changing it.
  for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = &glo::Singleton<Built_t>(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Built_t::builds.load(), 1);
  for (Built_t* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(&glo::SingletonCriticalSection(), &glo::SingletonCriticalSection());
  EXPECT_EQ(&glo::Blackbox(), &glo::Blackbox());
}

// The crash context buffer stays usable while static destructors run at exit.
TEST(SingletonDeathTest, BlackboxLivesThroughExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] {
          // The handler is registered before the statement itself touches Blackbox(). As exit
          // works through its registrations backwards, a buffer whose destructor was registered by
          // that later use would be destroyed before this line runs.
          glo::Blackbox().Add("at exit");
          std::fprintf(stderr, "[%s]", glo::Blackbox().CurrentText().c_str());
        });
        glo::Blackbox().Update("");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "\\[at exit\\]");
}

}  // namespace glo_templates_test
