// The labels of the arrangement (TraceArrangement.h): the graph of
// half-edges, its faces, and what covers each face, propagated from face to
// face across the edges.
//
// Edge e gives half-edges 2e (from its `from` to its `to`) and 2e + 1 (back).
// Round each representative the half-edges leaving it are sorted
// counter-clockwise by direction, exactly (Orientation on the points);
// the face on the left of a half-edge goes on, at the representative it
// reaches, with the half-edge next clockwise from its twin there. Faces are
// labelled by a depth-first walk across edges: stepping from the face on one
// side of an edge to the face on the other changes each solid's winding
// number by its contribution, and undoing the step on the way back restores
// it, so that every face's cover is made from its neighbour's in constant
// time per contribution.

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Memory.h"
#include "TraceArrangement.h"
#include "TraceCarriers.h"
#include "TraceParallel.h"
#include "TracePredicates.h"

namespace vexa_trace {
namespace {

using TPoint = std::array<double, 2>;
constexpr uint32_t kNone = UINT32_MAX;

class TLabeller {
 public:
  TLabeller(const TArrangement& arr, size_t solids, const std::vector<uint64_t>* rank,
            const TArrWinding& winding)
      : arr_(arr), solids_(solids), rank_(rank), winding_(winding) {}

  TArrLabels Run() {
    const std::vector<uint32_t> left = PartsLeftToRight();
    Rotations();
    Faces();
    std::vector<TPart> parts = Parts(left);
    // The walk needs the faces and the turn from each half-edge to the next,
    // no longer the rotations themselves.
    vexa::Release(start_);
    vexa::Release(rot_);
    Label(parts);
    // The labels are read through the faces of the half-edges.
    vexa::Release(next_);
    TArrLabels out;
    out.face.swap(face_);
    out.label.swap(label_);
    return out;
  }

 private:
  uint32_t Origin(uint32_t h) const {
    const TArrEdge& e = arr_.edges[h / 2];
    return (h & 1) != 0 ? e.to : e.from;
  }
  uint32_t Target(uint32_t h) const { return Origin(h ^ 1); }
  // The direction a half-edge leaves its origin in: towards its target, or
  // for an elliptic one its tangent there, taken as the direction towards
  // its target turned by the angle its carrier's tangent makes with the
  // carrier's chord between the edge's two parameters. The representatives
  // lie off the carrier by up to the tolerance: turned from the chord
  // between them, an edge shorter than a few tolerances leaves as a straight
  // one between the same two points does (each bending to its side of it),
  // and a longer one by its tangent. The chord is parallel to the tangent at
  // the middle parameter (an ellipse is a circle drawn to scale), which
  // keeps the angle's digits however short the edge.
  TPoint Direction(uint32_t h) const {
    const TPoint& o = arr_.nodes.At(Origin(h));
    const TPoint& t = arr_.nodes.At(Target(h));
    const TPoint chord{t[0] - o[0], t[1] - o[1]};
    if (!arr_.IsArc(h / 2)) return chord;
    const TArrArcEdge& a = arr_.ArcOf(h / 2);
    const TEllipse& e = arr_.carriers[a.carrier];
    const TPoint at = CarrierTangent(e, (h & 1) == 0 ? a.t0 : a.t1);
    const TPoint mid = CarrierTangent(e, (a.t0 + a.t1) / 2.0);
    const double norm = std::hypot(at[0], at[1]) * std::hypot(mid[0], mid[1]);
    if (!(norm > 0.0) || !std::isfinite(norm)) return chord;
    const double c = (mid[0] * at[0] + mid[1] * at[1]) / norm;
    const double s = (mid[0] * at[1] - mid[1] * at[0]) / norm;
    return {chord[0] * c - chord[1] * s, chord[0] * s + chord[1] * c};
  }
  // How far a half-edge's pseudo-angle may lie from its direction's:
  // kKeysApart for a straight one; for an arc more by as much as its
  // ellipse is flat, whose tangent near the ends of its major axis turns
  // by the rounding of the parameter over the flatness.
  double KeyRounding(uint32_t h) const {
    if (!arr_.IsArc(h / 2)) return kKeysApart;
    const double flat = std::fabs(arr_.carriers[arr_.ArcOf(h / 2).carrier].h);
    return flat >= 1.0 ? kKeysApart : kKeysApart / flat;
  }
  // How a half-edge turns as it leaves its origin: its signed curvature
  // there, positive to the left; none for a straight one.
  double Curvature(uint32_t h) const {
    if (!arr_.IsArc(h / 2)) return 0.0;
    const TArrArcEdge& a = arr_.ArcOf(h / 2);
    const TEllipse& e = arr_.carriers[a.carrier];
    return (h & 1) == 0 ? CarrierCurvature(e, a.t0) : -CarrierCurvature(e, a.t1);
  }

  // Whether direction u comes before v counter-clockwise from the direction
  // of the x axis: by half-plane, then by the exact sign of their cross
  // product. Equal directions (which a noded arrangement does not have from
  // one representative) keep their half-edges' order.
  static bool Upper(const TPoint& d) { return d[1] > 0.0 || (d[1] == 0.0 && d[0] > 0.0); }
  bool Before(uint32_t g, uint32_t h) const {
    const TPoint u = Direction(g), v = Direction(h);
    // The signs of the rounded differences are those of the exact ones.
    const bool uu = Upper(u), vu = Upper(v);
    if (uu != vu) return uu;
    // The turn from one to the other taken on the points themselves: the
    // rounded directions of two ends nearer each other than a rounding of
    // their distance from the start would come out parallel.
    const TPoint& o = arr_.nodes.At(Origin(g));
    const TPoint& a = arr_.nodes.At(Target(g));
    const TPoint& b = arr_.nodes.At(Target(h));
    const int turn = Orientation(o[0], o[1], a[0], a[1], b[0], b[1]);
    if (turn != 0) return turn > 0;
    return g < h;
  }

  // A monotone function of the angle of d from the x axis, in [0, 4): a
  // few roundings of the direction and of its quotients, far below
  // kKeysApart, so that keys further apart than that are of directions that
  // differ.
  static constexpr double kKeysApart = 1e-12;
  static double PseudoAngle(const TPoint& d) {
    // Over the larger magnitude first, so that huge directions do not
    // overflow.
    const double m = std::max(std::fabs(d[0]), std::fabs(d[1]));
    const double x = d[0] / m, y = d[1] / m;
    const double p = y / (std::fabs(x) + std::fabs(y));
    if (x >= 0.0) return y >= 0.0 ? p : 4.0 + p;
    return 2.0 - p;
  }

  // The half-edges leaving each representative, counter-clockwise.
  void Rotations() {
    const size_t nodes = arr_.nodes.Size();
    const size_t halves = 2 * arr_.edges.size();
    start_.assign(nodes + 1, 0);
    for (uint32_t h = 0; h < halves; ++h) ++start_[Origin(h) + 1];
    for (size_t n = 0; n < nodes; ++n) start_[n + 1] += start_[n];
    rot_.resize(halves);
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (uint32_t h = 0; h < halves; ++h) rot_[fill[Origin(h)]++] = h;
    next_.resize(halves);
    // Sorted by a pseudo-angle first, a monotone function of the angle from
    // the x axis in [0, 4), off by far less than 1e-12; only directions it
    // cannot tell apart are compared exactly, so the order is the exact one.
    struct TKeyed {
      double key;
      uint32_t h;
    };
    const auto before = [&](const TKeyed& g, const TKeyed& h) {
      if (g.key < h.key - kKeysApart) return true;
      if (g.key > h.key + kKeysApart) return false;
      return Before(g.h, h.h);
    };
    // Each representative's half-edges are its own, and so are the next
    // half-edges of their twins: the representatives are sorted in chunks
    // side by side.
    ForChunks(nodes, ChunksFor(nodes, 4096), [&](size_t, size_t begin, size_t end) {
      std::vector<TKeyed> keyed;
      for (size_t n = begin; n < end; ++n) {
        const auto b = rot_.begin() + start_[n], e = rot_.begin() + start_[n + 1];
        if (e - b > 1 && std::any_of(b, e, [this](uint32_t h) { return arr_.IsArc(h / 2); })) {
          CurvedRotation(&*b, static_cast<size_t>(e - b));
        } else if (e - b > 1) {
          keyed.clear();
          for (auto k = b; k != e; ++k) keyed.push_back({PseudoAngle(Direction(*k)), *k});
          std::sort(keyed.begin(), keyed.end(), before);
          for (size_t k = 0; k < keyed.size(); ++k) b[static_cast<ptrdiff_t>(k)] = keyed[k].h;
        }
        for (uint32_t k = start_[n]; k < start_[n + 1]; ++k) {
          next_[rot_[k] ^ 1] = rot_[k == start_[n] ? start_[n + 1] - 1 : k - 1];
        }
      }
    });
  }

  // The half-edges leaving a representative where an elliptic one leaves
  // too, counter-clockwise. Those whose directions lie within a few
  // tolerances' worth of turn of each other (over the smallest radius of
  // curvature among them, where a curve touching a line or another curve at
  // a representative leaves with its tangent off by that much) leave
  // together, and are ordered by how they turn: the one turning farthest
  // right first. The directions are sorted by pseudo-angle, cut into groups
  // of such neighbours starting after the widest gap between two of them
  // (so that no group straddles the cut at angle zero), and each group
  // sorted by curvature; straight ones with one curvature keep their exact
  // order.
  void CurvedRotation(uint32_t* h, size_t n) const {
    struct TLeave {
      double key, turn;
      uint32_t h;
    };
    std::vector<TLeave> all(n);
    for (size_t k = 0; k < n; ++k) all[k] = {PseudoAngle(Direction(h[k])), Curvature(h[k]), h[k]};
    const double together = Together(h, n);
    std::sort(all.begin(), all.end(), [](const TLeave& a, const TLeave& b) {
      return a.key != b.key ? a.key < b.key : a.h < b.h;
    });
    // After the widest gap, going round.
    size_t first = 0;
    double widest = all[0].key + 4.0 - all[n - 1].key;
    for (size_t k = 1; k < n; ++k) {
      if (all[k].key - all[k - 1].key > widest) {
        widest = all[k].key - all[k - 1].key;
        first = k;
      }
    }
    std::rotate(all.begin(), all.begin() + static_cast<ptrdiff_t>(first), all.end());
    // Within a group, the one that lies right of the other just after
    // leaving first: two straight ones by the exact turn between their
    // targets (a group spans far less than a half turn), else by which side
    // of the other's curve one's probe lies (Side), and where that is below
    // the roundings, by curvature.
    const auto turnsBefore = [this](const TLeave& a, const TLeave& b) {
      // Two with the same two ends (a lens) are ordered as they leave, not
      // as two that leave with one tangent, which the curvature would
      // order. An arc and its chord: the arc leaves on the side of the
      // chord away from which it turns, however thin the lens. Two arcs: as
      // their directions say (each the chord turned as its tangent turns to
      // its middle, for an arc of a circle half its sweep), where those
      // differ by more than their roundings; where they leave with one
      // tangent (two halves of ellipses on one axis, from its end), how
      // they turn decides below.
      if (Target(a.h) == Target(b.h)) {
        const bool arcA = arr_.IsArc(a.h / 2), arcB = arr_.IsArc(b.h / 2);
        if (arcA != arcB) return arcA ? a.turn > 0.0 : b.turn < 0.0;
        double d = b.key - a.key;
        if (d > 2.0) d -= 4.0;
        if (d < -2.0) d += 4.0;
        if (std::fabs(d) > KeyRounding(a.h) + KeyRounding(b.h)) return d > 0.0;
      }
      if (!arr_.IsArc(a.h / 2) && !arr_.IsArc(b.h / 2)) {
        const TPoint& o = arr_.nodes.At(Origin(a.h));
        const TPoint& p = arr_.nodes.At(Target(a.h));
        const TPoint& q = arr_.nodes.At(Target(b.h));
        const int turn = Orientation(o[0], o[1], p[0], p[1], q[0], q[1]);
        return turn != 0 ? turn > 0 : a.h < b.h;
      }
      const int side = Side(a.h, b.h);
      if (side != 0) return side < 0;
      if (a.turn != b.turn) return a.turn < b.turn;
      return a.h < b.h;
    };
    for (size_t g = 0; g < n;) {
      size_t end = g + 1;
      while (end < n) {
        double gap = all[end].key - all[end - 1].key;
        if (gap < 0.0) gap += 4.0;
        if (gap > together) break;
        ++end;
      }
      // By insertion: a group is a few half-edges, and a comparison that
      // rounding made inconsistent costs an order, never the sort.
      for (size_t i = g + 1; i < end; ++i) {
        for (size_t j = i; j > g && turnsBefore(all[j], all[j - 1]); --j) std::swap(all[j], all[j - 1]);
      }
      g = end;
    }
    for (size_t k = 0; k < n; ++k) h[k] = all[k].h;
  }

  // How near in pseudo-angle the directions of half-edges leaving together
  // are (CurvedRotation): twice the turn a curve of the smallest radius of
  // curvature among them makes along the stretch where it stays within the
  // tolerance of its tangent (sqrt(8 tol / curvature) either side of where
  // it touches), within 1e-9 and 1e-3. A curve touching a line or another
  // curve at a representative the touch was not found at exactly leaves
  // with its tangent off by up to that much.
  double Together(const uint32_t* h, size_t n) const {
    double sharpest = 0.0;
    for (size_t k = 0; k < n; ++k) {
      const double turn = Curvature(h[k]);
      if (std::isfinite(turn)) sharpest = std::max(sharpest, std::fabs(turn));
    }
    return std::clamp(2.0 * std::sqrt(8.0 * kTol * sharpest), 1e-9, 1e-3);
  }

  // Where half-edge a lies, just after leaving its origin, against half-edge
  // b leaving it too: +1 left of b, -1 right of it, 0 where the roundings
  // cannot tell. Judged at a's point half the shorter of the two chords from
  // the origin (neither crosses the other before that, as the arrangement
  // is noded): against b's line, or against b's ellipse, whose left is its
  // inside where b runs counter-clockwise.
  int Side(uint32_t a, uint32_t b) const {
    const TPoint& o = arr_.nodes.At(Origin(a));
    const TPoint& ta = arr_.nodes.At(Target(a));
    const TPoint& tb = arr_.nodes.At(Target(b));
    const double reach = 0.5 * std::min(std::hypot(ta[0] - o[0], ta[1] - o[1]),
                                        std::hypot(tb[0] - o[0], tb[1] - o[1]));
    TPoint p;
    double size = std::max(std::fabs(o[0]), std::fabs(o[1])) + reach;
    if (arr_.IsArc(a / 2)) {
      const TArrArcEdge& e = arr_.ArcOf(a / 2);
      const TEllipse& c = arr_.carriers[e.carrier];
      const bool forward = (a & 1) == 0;
      const double t = forward ? e.t0 : e.t1;
      const TPoint d = CarrierTangent(c, t);
      const double step = std::min(reach / std::hypot(d[0], d[1]), 0.5 * (e.t1 - e.t0));
      if (!(step > 0.0)) return 0;
      p = CarrierAt(c, forward ? t + step : t - step);
      size += c.r * std::max(1.0, std::fabs(c.h)) + std::fabs(c.cx) + std::fabs(c.cy);
    } else {
      const double len = std::hypot(ta[0] - o[0], ta[1] - o[1]);
      if (!(len > 0.0)) return 0;
      p = {o[0] + (ta[0] - o[0]) * (reach / len), o[1] + (ta[1] - o[1]) * (reach / len)};
    }
    const double error = 16.0 * 0x1p-53 * size;
    double away = 0.0;  // how far p lies left of b
    if (arr_.IsArc(b / 2)) {
      const TArrArcEdge& e = arr_.ArcOf(b / 2);
      const TEllipse& c = arr_.carriers[e.carrier];
      const TPoint q = CarrierLocal(c, p[0], p[1]);
      const double inside = 1.0 - (q[0] * q[0] + q[1] * q[1]) >= 0.0 ? 1.0 : -1.0;
      // Counter-clockwise where the parameter grows and the flatness is
      // positive, or the other way on both counts.
      const bool ccw = ((b & 1) == 0) == (c.h > 0.0);
      away = inside * CarrierDistance(c, p[0], p[1]) * (ccw ? 1.0 : -1.0);
    } else {
      const double len = std::hypot(tb[0] - o[0], tb[1] - o[1]);
      if (!(len > 0.0)) return 0;
      away = LineCross(o[0], o[1], tb[0], tb[1], p[0], p[1]) / len;
    }
    if (!std::isfinite(away) || std::fabs(away) <= error) return 0;
    return away > 0.0 ? 1 : -1;
  }

  // Where an elliptic half-edge leaves the representative whose half-edges
  // are h[0..n) counter-clockwise: the one whose wedge, up to the next,
  // holds the direction to the left. Their pseudo-angles are taken round in
  // turn, each at least the one before (those leaving together as one), so
  // that the wedges cover one turn once.
  uint32_t WedgeToTheLeft(const uint32_t* h, size_t n) const {
    const double together = Together(h, n);
    std::vector<double> at(n);
    for (size_t k = 0; k < n; ++k) {
      const double key = PseudoAngle(Direction(h[k]));
      if (k == 0) {
        at[k] = key;
        continue;
      }
      double d = key - (at[k - 1] - 4.0 * std::floor(at[k - 1] / 4.0));
      if (d < -together) d += 4.0;
      at[k] = at[k - 1] + std::max(d, 0.0);
    }
    for (size_t k = 0; k < n; ++k) {
      const double lo = at[k], hi = k + 1 < n ? at[k + 1] : at[0] + 4.0;
      const double west = 2.0 + 4.0 * std::ceil((lo - 2.0) / 4.0);
      if (west < hi) return h[k];
    }
    return h[n - 1];
  }

  // The half-edge after h round the face on h's left: at the
  // representative h reaches, the one next clockwise from h's twin.
  uint32_t Next(uint32_t h) const { return next_[h]; }

  void Faces() {
    const size_t halves = 2 * arr_.edges.size();
    face_.assign(halves, kNone);
    for (uint32_t h = 0; h < halves; ++h) {
      if (face_[h] != kNone) continue;
      const uint32_t f = static_cast<uint32_t>(faceStart_.size());
      faceStart_.push_back(h);
      for (uint32_t g = h; face_[g] == kNone; g = Next(g)) face_[g] = f;
    }
  }

  // The representative where each connected part lies farthest left (then
  // lowest), the parts in that order from left to right: every part on the
  // left of a part's farthest left point is labelled before it. The parts
  // are found by joining the ends of every edge (union-find).
  std::vector<uint32_t> PartsLeftToRight() const {
    const size_t nodes = arr_.nodes.Size();
    std::vector<uint32_t> root(nodes);
    for (uint32_t n = 0; n < nodes; ++n) root[n] = n;
    const auto find = [&root](uint32_t n) {
      while (root[n] != n) n = root[n] = root[root[n]];
      return n;
    };
    for (const TArrEdge& e : arr_.edges) {
      const uint32_t a = find(e.from), b = find(e.to);
      if (a != b) root[std::max(a, b)] = std::min(a, b);
    }
    const auto left = [this](uint32_t m, uint32_t n) {
      const TPoint& p = arr_.nodes.At(m);
      const TPoint& q = arr_.nodes.At(n);
      return p[0] != q[0] ? p[0] < q[0] : p[1] < q[1];
    };
    // Per part, under its root: the farthest left of its representatives.
    std::vector<uint32_t> leftmost(nodes, kNone);
    for (const TArrEdge& e : arr_.edges) {
      for (const uint32_t n : {e.from, e.to}) {
        uint32_t& l = leftmost[find(n)];
        if (l == kNone || left(n, l)) l = n;
      }
    }
    std::vector<uint32_t> order;
    for (uint32_t n = 0; n < nodes; ++n) {
      if (root[n] == n && leftmost[n] != kNone) order.push_back(leftmost[n]);
    }
    std::sort(order.begin(), order.end(), left);
    return order;
  }

  // The outer face of the part whose farthest left representative is n: on
  // the left of the half-edge whose wedge holds the direction to the left.
  // Where only straight ones leave n, that is the one leaving into the upper
  // half-plane that the next one round leaves below it, or where all leave
  // on one side, the last in the order of their angles from the x axis.
  uint32_t OuterFace(uint32_t n) const {
    const uint32_t b = start_[n], e = start_[n + 1];
    if (std::any_of(rot_.begin() + b, rot_.begin() + e, [this](uint32_t h) { return arr_.IsArc(h / 2); })) {
      return face_[WedgeToTheLeft(&rot_[b], e - b)];
    }
    // Straight ones only, in that order from the x axis on.
    for (uint32_t k = b; k < e; ++k) {
      const uint32_t h = rot_[k], next = rot_[k + 1 == e ? b : k + 1];
      if (Upper(Direction(h)) && !Upper(Direction(next))) return face_[h];
    }
    return face_[rot_[e - 1]];
  }

  // Each part's farthest left representative, its outer face, and the
  // solids whose boundaries pass through that representative, sorted: their
  // own winding numbers there are those of the outer face, none; every
  // other solid of the part lies to the right of it, and does not hold it.
  struct TPart {
    uint32_t node, outer;
    std::vector<uint32_t> through;
  };
  std::vector<TPart> Parts(const std::vector<uint32_t>& left) const {
    std::vector<TPart> parts(left.size());
    for (size_t i = 0; i < left.size(); ++i) {
      TPart& part = parts[i];
      const uint32_t v = left[i];
      part.node = v;
      part.outer = OuterFace(v);
      // The first part has none on its left to lie in, and needs none.
      if (i == 0) continue;
      for (uint32_t k = start_[v]; k < start_[v + 1]; ++k) {
        const uint32_t e = rot_[k] / 2;
        for (uint32_t c = arr_.contributionStart[e]; c < arr_.contributionStart[e + 1]; ++c) {
          part.through.push_back(arr_.contribution[c].solid);
        }
      }
      std::sort(part.through.begin(), part.through.end());
    }
    return parts;
  }

  // Changes solid s's winding number by d, and the cover with it.
  void Wind(uint32_t s, int32_t d) {
    int32_t& w = wind_[s];
    const bool was = w != 0;
    w += d;
    sum_ += d;
    const bool is = w != 0;
    if (was == is) return;
    if (is) {
      ++count_;
      if (rank_ != nullptr) covering_.insert({(*rank_)[s], s});
    } else {
      --count_;
      if (rank_ != nullptr) covering_.erase({(*rank_)[s], s});
    }
  }

  // Steps across the edge of h from the face on its left to the face on its
  // right (sign -1), or back (sign +1).
  void Step(uint32_t h, int32_t sign) {
    const uint32_t e = h / 2;
    // The contributions are from the right of the edge's direction to its
    // left; h runs against it where it is odd.
    const int32_t along = (h & 1) != 0 ? -sign : sign;
    for (uint32_t k = arr_.contributionStart[e]; k < arr_.contributionStart[e + 1]; ++k) {
      Wind(arr_.contribution[k].solid, along * arr_.contribution[k].delta);
    }
  }

  int64_t StepSum(uint32_t h) const {
    const uint32_t e = h / 2;
    int64_t s = 0;
    for (uint32_t k = arr_.contributionStart[e]; k < arr_.contributionStart[e + 1]; ++k) {
      s += arr_.contribution[k].delta;
    }
    return (h & 1) != 0 ? s : -s;
  }

  TFaceLabel Current() const {
    TFaceLabel l;
    l.count = count_;
    if (rank_ != nullptr && !covering_.empty()) l.top = covering_.rbegin()->second;
    return l;
  }

  // Keeps the sum of the winding numbers of face f, in builds that check.
  void NoteSum([[maybe_unused]] uint32_t f) {
#ifndef NDEBUG
    faceSum_[f] = sum_;
#endif
  }

  void Label(std::vector<TPart>& parts) {
    const size_t faces = faceStart_.size();
    label_.assign(faces, TFaceLabel{});
#ifndef NDEBUG
    faceSum_.assign(faces, 0);  // for the check that the faces' sums agree
#endif
    std::vector<uint8_t> seen(faces, 0);
    wind_.assign(solids_, 0);
    std::vector<std::pair<uint32_t, int32_t>> held;
    struct TVisit {
      uint32_t face, via, at;  // via: the half-edge stepped across into it
      bool started;
    };
    std::vector<TVisit> stack;
    for (size_t i = 0; i < parts.size(); ++i) {
      TPart& part = parts[i];
      const uint32_t outer = part.outer;
      assert(!seen[outer]);  // each part is met once, where it lies farthest left
      held.clear();
      // Of the parts after the first, only the solids that hold the point
      // count.
      if (i > 0) {
        const TPoint& p = arr_.nodes.At(part.node);
        winding_(p[0], p[1], part.through, held);
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [&](const std::pair<uint32_t, int32_t>& h) { return h.first >= solids_; }),
                   held.end());
        for (const auto& [s, w] : held) Wind(s, w);
        vexa::Release(part.through);
      }
      seen[outer] = 1;
      label_[outer] = Current();
      NoteSum(outer);
      stack.push_back({outer, kNone, faceStart_[outer], false});
      while (!stack.empty()) {
        TVisit& top = stack.back();
        if (top.started && top.at == faceStart_[top.face]) {
          if (top.via != kNone) Step(top.via, 1);
          stack.pop_back();
          continue;
        }
        top.started = true;
        const uint32_t h = top.at;
        top.at = Next(h);
        const uint32_t g = face_[h ^ 1];
        if (seen[g]) {
          // Reached again: the sum of the winding numbers must agree.
          assert(faceSum_[g] == faceSum_[top.face] + StepSum(h));
          continue;
        }
        seen[g] = 1;
        Step(h, -1);
        label_[g] = Current();
        NoteSum(g);
        stack.push_back({g, h, faceStart_[g], false});
      }
      for (const auto& [s, w] : held) Wind(s, -w);
      assert(count_ == 0 && sum_ == 0);
    }
  }

  const TArrangement& arr_;
  const size_t solids_;
  const std::vector<uint64_t>* rank_;
  const TArrWinding& winding_;
  std::vector<uint32_t> start_, rot_;  // per representative, its half-edges in turn
  std::vector<uint32_t> next_;         // per half-edge, the next round the face on its left
  std::vector<uint32_t> face_;         // per half-edge, the face on its left
  std::vector<uint32_t> faceStart_;    // per face, a half-edge of it
  std::vector<TFaceLabel> label_;
  std::vector<int64_t> faceSum_;
  std::vector<int32_t> wind_;
  uint32_t count_ = 0;
  int64_t sum_ = 0;
  std::set<std::pair<uint64_t, uint32_t>> covering_;
};

}  // namespace

TArrLabels LabelFaces(const TArrangement& arr, size_t solids, const std::vector<uint64_t>* rank,
                      const TArrWinding& winding) {
  return TLabeller(arr, solids, rank, winding).Run();
}

}  // namespace vexa_trace
