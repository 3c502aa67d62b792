#include "TraceParallel.h"

#include <algorithm>
#include <atomic>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vexa_trace {

namespace {

std::atomic<size_t> chosen{0};

// The processors this process may run on: on Linux those of its affinity
// (a job started under taskset, or in a container given two of many), else
// those the system has.
size_t Processors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

size_t Workers() {
  const size_t c = chosen.load();
  if (c != 0) return c;
  static const size_t processors = std::clamp<size_t>(Processors(), 1, 8);
  return processors;
}

void SetWorkers(size_t workers) { chosen = workers; }

}  // namespace vexa_trace
