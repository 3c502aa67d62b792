// The invariants every store keeps, however broken the file it read: the order
// list and the entity arrays agree, arrays grow in steps of 1000, and the fixed
// tables keep their sizes. Shared by the reader tests and the reader's fuzzer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "JwwGaibu.h"

namespace vexa_test {

// Empty when the store is sound, else a description of the first fault found.
inline std::string CheckStoreInvariants(const TJGdata& jg) {
  auto growsInThousands = [](long long count, size_t length) {
    return count >= 0 && length % 1000 == 0 && static_cast<long long>(length) >= count &&
           static_cast<long long>(length) < count + 1000;
  };
  // Per kind code: its count, and the entries of EntNo seen so far.
  std::map<int32_t, long long> count, next;
  std::string fault;
  long long sum = 0;
  ForEachKind(jg, [&](auto kind, auto row) {
    const int32_t yn = decltype(kind)::value;
    count[yn] = row.count;
    next[yn] = 0;
    sum += row.count;
    if (fault.empty() && !growsInThousands(row.count, row.arr.size()))
      fault = "kind " + std::to_string(yn) + ": count " + std::to_string(row.count) +
              " with array length " + std::to_string(row.arr.size());
  });
  if (!fault.empty()) return fault;
  if (jg.EntN != sum)
    return "EntN " + std::to_string(jg.EntN) + " but the counts add up to " +
           std::to_string(sum);
  if (!growsInThousands(jg.EntN, jg.EntNo.size()))
    return "EntNo length " + std::to_string(jg.EntNo.size()) + " for EntN " +
           std::to_string(jg.EntN);
  for (int32_t i = 0; i < jg.EntN; ++i) {
    const TJwwEntNo& e = jg.EntNo[i];
    const auto at = next.find(e.yn);
    if (at == next.end()) return "EntNo[" + std::to_string(i) + "] has kind " +
                                 std::to_string(e.yn);
    if (e.no != at->second)
      return "EntNo[" + std::to_string(i) + "] is (" + std::to_string(e.yn) + ", " +
             std::to_string(e.no) + "), expected number " + std::to_string(at->second);
    ++at->second;
  }
  for (const auto& [yn, seen] : next)
    if (seen != count[yn])
      return "kind " + std::to_string(yn) + " has " + std::to_string(count[yn]) +
             " elements but " + std::to_string(seen) + " entries in EntNo";
  if (jg.LGrpStat.size() != 16 || jg.LGrpName.size() != 16) return "layer group tables resized";
  if (jg.LayStat.size() != 256 || jg.LayName.size() != 256) return "layer tables resized";
  if (jg.IPoints.size() != 100) return "IPoints resized";
  if (jg.IPoints[0].flg) return "indicated point 0 set";
  if (jg.w_LGrp < 0 || jg.w_LGrp > 15 || jg.w_Lay < 0 || jg.w_Lay > 15)
    return "current layer out of range";
  if (jg.w_Mbs < 0 || jg.w_Mbs > 8) return "w_Mbs out of range";
  return {};
}

}  // namespace vexa_test
