// The invariants every store keeps, however broken the file it read: the order
// list and the entity arrays agree, arrays grow in steps of 1000, and the fixed
// tables keep their sizes. Shared by the reader tests and the reader's fuzzer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "JwwGaibu.h"

namespace vexa_test {

// The count and array length of each kind, indexed by the kind code 1-15.
struct KindSizes {
  std::array<long long, 16> count{};
  std::array<size_t, 16> length{};
};

inline KindSizes SizesOf(const TJGdata& jg) {
  KindSizes k;
  auto set = [&k](int yn, int32_t count, size_t length) {
    k.count[yn] = count;
    k.length[yn] = length;
  };
  set(ykLine, jg.EntLineN, jg.EntLine.size());
  set(ykCirc, jg.EntCircN, jg.EntCirc.size());
  set(ykArc, jg.EntArcN, jg.EntArc.size());
  set(ykText, jg.EntTextN, jg.EntText.size());
  set(ykPnt, jg.EntPntN, jg.EntPnt.size());
  set(ykMark, jg.EntMarkN, jg.EntMark.size());
  set(ykDim, jg.EntDimN, jg.EntDim.size());
  set(ykBlk, jg.EntBlkN, jg.EntBlk.size());
  set(ykSld2, jg.EntSld2N, jg.EntSld2.size());
  set(ykSld3, jg.EntSld3N, jg.EntSld3.size());
  set(ykSld4, jg.EntSld4N, jg.EntSld4.size());
  set(ykSldC, jg.EntSldCN, jg.EntSldC.size());
  set(ykSldE, jg.EntSldEN, jg.EntSldE.size());
  set(ykSldO, jg.EntSldON, jg.EntSldO.size());
  set(ykSldG, jg.EntSldGN, jg.EntSldG.size());
  return k;
}

// Empty when the store is sound, else a description of the first fault found.
inline std::string CheckStoreInvariants(const TJGdata& jg) {
  auto growsInThousands = [](long long count, size_t length) {
    return count >= 0 && length % 1000 == 0 && static_cast<long long>(length) >= count &&
           static_cast<long long>(length) < count + 1000;
  };
  const KindSizes k = SizesOf(jg);
  long long sum = 0;
  for (int yn = 1; yn <= 15; ++yn) {
    if (!growsInThousands(k.count[yn], k.length[yn]))
      return "kind " + std::to_string(yn) + ": count " + std::to_string(k.count[yn]) +
             " with array length " + std::to_string(k.length[yn]);
    sum += k.count[yn];
  }
  if (jg.EntN != sum)
    return "EntN " + std::to_string(jg.EntN) + " but the counts add up to " +
           std::to_string(sum);
  if (!growsInThousands(jg.EntN, jg.EntNo.size()))
    return "EntNo length " + std::to_string(jg.EntNo.size()) + " for EntN " +
           std::to_string(jg.EntN);
  std::array<long long, 16> next{};
  for (int32_t i = 0; i < jg.EntN; ++i) {
    const TJwwEntNo& e = jg.EntNo[i];
    if (e.yn < 1 || e.yn > 15) return "EntNo[" + std::to_string(i) + "] has kind " +
                                      std::to_string(e.yn);
    if (e.no != next[e.yn])
      return "EntNo[" + std::to_string(i) + "] is (" + std::to_string(e.yn) + ", " +
             std::to_string(e.no) + "), expected number " + std::to_string(next[e.yn]);
    ++next[e.yn];
  }
  for (int yn = 1; yn <= 15; ++yn)
    if (next[yn] != k.count[yn])
      return "kind " + std::to_string(yn) + " has " + std::to_string(k.count[yn]) +
             " elements but " + std::to_string(next[yn]) + " entries in EntNo";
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
