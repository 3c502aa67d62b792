// The tracer's predicates that are not written inline (TracePredicates.h):
// the reduction of angles by whole turns.

#include "TracePredicates.h"

#include <cmath>

#include "Tracer.h"

namespace vexa_trace {

double ReduceTurns(double deg) {
  // Below 2^56 in magnitude every step of 360 is exact (360 is a multiple of
  // the value's spacing there), so stepping ends on the exact remainder that
  // fmod computes; only the last step upwards from a negative value rounds,
  // and it is done here the same way. A stepped zero is +0, while fmod keeps
  // the sign. Beyond, stepping would be slow or never end; fmod reduces every
  // finite value.
  if (deg >= 360.0 || deg <= -360.0) {
    deg = std::fmod(deg, 360.0);
    if (deg == 0.0) deg = 0.0;
  }
  if (deg < 0.0) deg += 360.0;
  return deg;
}

}  // namespace vexa_trace

double TraceReduceTurns(double deg) { return vexa_trace::ReduceTurns(deg); }
