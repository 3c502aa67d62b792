// Work cut into chunks that threads take side by side, each chunk's results
// kept apart and put together in the chunks' order afterwards: the same
// results, in the same order, as one thread gives, whatever the number of
// threads. Internal to the trace library.
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <exception>
#include <new>
#include <queue>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "Memory.h"

namespace vexa_trace {

// The threads the work may run on: the processors there are, at most eight,
// unless SetWorkers chose a number (a test comparing one thread with many).
size_t Workers();
void SetWorkers(size_t workers);  // 0: the processors there are again

// Calls f(chunk, begin, end) for the consecutive ranges that cut [0, n)
// into `chunks` (the last ranges one shorter where n does not divide), on
// up to Workers() threads, each taking the next chunk not yet taken. f
// must write only what belongs to its chunk. The first exception thrown by
// any chunk is thrown again once all threads have stopped; where no thread
// can be started, this thread does every chunk.
template <class F>
void ForChunks(size_t n, size_t chunks, F&& f) {
  chunks = std::max<size_t>(1, std::min(chunks, n));
  const auto range = [&](size_t c, size_t& b, size_t& e) {
    const size_t q = n / chunks, r = n % chunks;
    b = c * q + std::min(c, r);
    e = b + q + (c < r ? 1 : 0);
  };
  const size_t threads = std::min(Workers(), chunks);
  if (threads <= 1) {
    for (size_t c = 0; c < chunks; ++c) {
      size_t b = 0, e = 0;
      range(c, b, e);
      f(c, b, e);
    }
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::exception_ptr> error(chunks);
  const auto work = [&] {
    for (size_t c = next++; c < chunks; c = next++) {
      size_t b = 0, e = 0;
      range(c, b, e);
      try {
        f(c, b, e);
      } catch (...) {
        error[c] = std::current_exception();
        // The rest is not wanted: no thread takes another chunk.
        next = chunks;
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those there are do the work.
  }
  work();
  for (std::thread& h : helpers) h.join();
  for (const std::exception_ptr& e : error) {
    if (e) std::rethrow_exception(e);
  }
}

// The chunks for work of n items, where a chunk should hold at least
// `least` of them: one where there is only one thread, else enough for the
// threads to share unequal chunks out evenly.
inline size_t ChunksFor(size_t n, size_t least) {
  if (Workers() <= 1 || n < 2 * least) return 1;
  return std::min<size_t>(n / least, 16 * Workers());
}

// A chunk's results: a list that grows at its end, in memory of its own
// (vexa::ResizeBlock) rather than the allocator's. What a thread allocates
// stays in an arena of that thread's, and what is freed there stays beside
// what the main thread allocates afterwards; a block goes back to the
// system when it is freed.
template <class T>
class TChunkOut {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TChunkOut() = default;
  TChunkOut(const TChunkOut&) = delete;
  TChunkOut& operator=(const TChunkOut&) = delete;
  TChunkOut(TChunkOut&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), bytes_(std::exchange(o.bytes_, 0)), n_(std::exchange(o.n_, 0)) {}
  ~TChunkOut() { Release(); }

  void push_back(const T& v) {
    if ((n_ + 1) * sizeof(T) > bytes_) Grow();
    data()[n_++] = v;
  }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T* data() { return static_cast<T*>(p_); }
  const T* data() const { return static_cast<const T*>(p_); }
  T* begin() { return data(); }
  T* end() { return data() + n_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + n_; }
  const T& operator[](size_t i) const { return data()[i]; }

  // Keeps the first n, n <= size().
  void Truncate(size_t n) {
    assert(n <= n_);
    n_ = n;
  }
  void Release() {
    vexa::FreeBlock(p_, bytes_);
    p_ = nullptr;
    bytes_ = n_ = 0;
  }

 private:
  void Grow() {
    size_t bytes = bytes_;
    void* q = vexa::ResizeBlock(p_, bytes, std::max<size_t>(4096, 2 * bytes_));
    if (q == nullptr) throw std::bad_alloc();
    p_ = q;
    bytes_ = bytes;
  }

  void* p_ = nullptr;
  size_t bytes_ = 0, n_ = 0;
};

// The chunks' results appended to `all` one after another, in the chunks'
// order, each chunk's memory given back once it is copied.
template <class T>
void Append(std::vector<T>& all, std::vector<TChunkOut<T>>& parts) {
  size_t total = all.size();
  for (const TChunkOut<T>& p : parts) total += p.size();
  all.reserve(total);
  for (TChunkOut<T>& p : parts) {
    all.insert(all.end(), p.begin(), p.end());
    p.Release();
  }
}

// Sorts each chunk's results by `less` (the chunks side by side), then
// calls f(begin, end) on blocks of at most `block` of them that together
// give them all in order, each chunk's memory given back once it is read.
// Where `less` orders no two results alike, that is the order one sort of
// them all gives.
template <class T, class Less, class F>
void ForEachMerged(std::vector<TChunkOut<T>>& parts, Less less, size_t block, F&& f) {
  ForChunks(parts.size(), parts.size(), [&](size_t c, size_t, size_t) {
    std::sort(parts[c].begin(), parts[c].end(), less);
  });
  std::vector<size_t> at(parts.size(), 0);
  const auto later = [&](size_t a, size_t b) { return less(parts[b][at[b]], parts[a][at[a]]); };
  std::priority_queue<size_t, std::vector<size_t>, decltype(later)> heads(later);
  for (size_t c = 0; c < parts.size(); ++c) {
    if (!parts[c].empty()) heads.push(c);
  }
  std::vector<T> out;
  out.reserve(block);
  while (!heads.empty()) {
    const size_t c = heads.top();
    heads.pop();
    out.push_back(parts[c][at[c]++]);
    if (at[c] < parts[c].size()) {
      heads.push(c);
    } else {
      parts[c].Release();
    }
    if (out.size() == block || heads.empty()) {
      f(static_cast<const T*>(out.data()), static_cast<const T*>(out.data() + out.size()));
      out.clear();
    }
  }
}

}  // namespace vexa_trace
