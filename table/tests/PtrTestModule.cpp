/*
 * Exports a function that makes a TrackedChild and stores it into *out as a Ptr to Tracked.
 */
#include "table/Ptr.h"
#include "table/tests/Tracked.h"

// out must point to an existing Ptr, whose old value the assignment replaces; destroyed goes
// unchanged to the child's constructor.
extern "C" VX_EXPORT void makeTracked(VX::Ptr<VX::test::Tracked>* out, int* destroyed) {
  *out = VX::makePtr<VX::test::TrackedChild>(destroyed);
}
