// One recorded edit of a journaled database: an action that, when undone, carries out the
// inverse of that edit. Transactions are bracketed by two marker actions: the opening
// marker answers true to StopPlayback(), the completing marker to StartPlayback().
#pragma once

#include <memory>

// The journal library's namespace is `journal`, not the library code `jnl`: glibc declares
// the Bessel function `long double jnl(int, long double)` in the global namespace (<cmath>,
// <math.h>), and a global namespace of the same name cannot coexist with it in any file
// that includes both.
namespace journal {

class Action_t {
 public:
  virtual ~Action_t();
  // Carries out the inverse edit; the database records the inverse of that, in turn,
  // into whatever journal it records into at that moment.
  virtual void Undo() const = 0;
  // True for the marker that completes a transaction (recorded last).
  virtual bool StartPlayback() const;
  // True for the marker that opens a transaction (recorded first).
  virtual bool StopPlayback() const;
  // Called when a journal discards the action by clear().
  virtual void Cleanup();
  // A new copy of the action.
  virtual std::unique_ptr<Action_t> Clone() const = 0;
};

}  // namespace journal
