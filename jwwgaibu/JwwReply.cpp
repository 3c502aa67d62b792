// The reply buffer: records end to end in one arena, one offset per record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "JwwGaibu.h"
#include "Memory.h"
#include "TextFile.h"

TJwwReply::~TJwwReply() { vexa::FreeBlock(data_, cap_); }

std::u16string TJwwReply::operator[](size_t i) const { return vexa::DecodeWtf8(Bytes(i)); }

void TJwwReply::clear() {
  vexa::FreeBlock(data_, cap_);
  data_ = nullptr;
  used_ = cap_ = 0;
  start_.clear();
}

void TJwwReply::Truncate(size_t n) {
  if (n >= start_.size()) return;
  used_ = start_[n];
  start_.resize(n);
}

// At least doubles, so that appending stays amortized constant time. The
// arena is a block of the platform's (vexa::ResizeBlock): a large one grows
// where it lies or has its pages moved, never copied, and comes in large pages
// where the system grants them.
void TJwwReply::Grow(size_t n) {
  if (cap_ - used_ >= n) return;
  size_t want = cap_ < 4096 ? 4096 : cap_ * 2;
  if (want - used_ < n) want = used_ + n;
  Resize(want);
}

// In large pages where granted, as the arena: a reply of millions of records
// has megabytes of offsets.
void TJwwReply::ReserveOffsets(size_t n) {
  start_.reserve(vexa::LargeCount(n, sizeof(uint32_t)), vexa::AdviseLargePages);
}

void TJwwReply::Reserve(size_t records, size_t bytes) {
  ReserveOffsets(start_.size() + records);
  if (cap_ - used_ < bytes) Resize(used_ + bytes);
}

void TJwwReply::Resize(size_t bytes) {
  size_t cap = cap_;
  void* p = vexa::ResizeBlock(data_, cap, bytes);
  if (p == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
  cap_ = cap;
}

char* TJwwReply::Open(size_t i, size_t n) {
  Truncate(i);
  Grow(n);
  // The offsets double as the arena does.
  const size_t records = std::max(i, start_.size()) + 1;
  if (records > start_.capacity()) ReserveOffsets(std::max<size_t>(records, 2 * start_.size()));
  while (start_.size() < i) start_.push_back(used_);
  start_.push_back(used_);
  return data_ + used_;
}

void TJwwReply::Append(size_t i, std::u16string_view s) {
  char* p = Open(i, 3 * s.size());
  Close(vexa::EncodeWtf8(s.data(), s.size(), p));
}

void TJwwReply::AppendBytes(size_t i, std::string_view bytes) {
  char* p = Open(i, bytes.size());
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  Close(p + bytes.size());
}

void TJwwReply::Set(size_t i, std::u16string_view s) {
  if (i + 1 >= start_.size()) {
    Append(i, s);
    return;
  }
  // A record in the middle: the records after it move.
  std::vector<std::u16string> after;
  for (size_t k = i + 1; k < start_.size(); ++k) after.push_back((*this)[k]);
  Append(i, s);
  for (size_t k = 0; k < after.size(); ++k) Append(i + 1 + k, after[k]);
}
