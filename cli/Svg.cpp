// vexa-cli --svg: the picture of the selection and of its trace.
//
// Two passes over the same drawables: the first finds the extents (the
// viewBox comes first in the file), the second writes. Every shape goes
// through a TPath, which either grows the extents or writes path data, so that
// the frame and the picture cannot disagree.
#include "Svg.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "TextFile.h"
#include "Tracer.h"

namespace vexa_cli {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr size_t kChunk = size_t{1} << 20;
// Points farther out than this do not count for the frame: the sizes derived
// from it stay finite.
constexpr double kFar = 1e150;
constexpr double kLongSidePx = 960.0;  // the picture's longer side
constexpr double kLegendPx = 13.0;     // the legend's font size

// --- Output -----------------------------------------------------------------

// The shortest text that reads back to v; 0 for -0 and for what is not finite.
void AppendNum(std::string& s, double v) {
  if (!std::isfinite(v) || v == 0.0) v = 0.0;
  char tmp[32];
  s.append(tmp, std::to_chars(tmp, tmp + sizeof tmp, v).ptr);
}

class TOut {
 public:
  explicit TOut(const std::function<bool(std::string_view)>& write) : write_(write) {
    buf_.reserve(kChunk + 4096);
  }

  TOut& operator<<(std::string_view s) {
    buf_ += s;
    return *this;
  }
  TOut& operator<<(char c) {
    buf_ += c;
    return *this;
  }
  TOut& Num(double v) {
    AppendNum(buf_, v);
    return *this;
  }
  TOut& Int(int64_t v) {
    char tmp[24];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
    return *this;
  }
  TOut& Colour(uint32_t rgb) {
    static const char kHex[] = "0123456789abcdef";
    buf_ += '#';
    for (int shift = 20; shift >= 0; shift -= 4) buf_ += kHex[(rgb >> shift) & 0xF];
    return *this;
  }
  // Text content or an attribute value: UTF-8, with the five XML specials
  // escaped and the characters XML cannot hold (controls other than tab, line
  // feed and carriage return; U+FFFE, U+FFFF) replaced by U+FFFD.
  TOut& Text(const std::u16string& s) {
    const std::string utf8 = vexa::Utf16ToUtf8(s);
    for (size_t i = 0; i < utf8.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      switch (c) {
        case '&': buf_ += "&amp;"; break;
        case '<': buf_ += "&lt;"; break;
        case '>': buf_ += "&gt;"; break;
        case '"': buf_ += "&quot;"; break;
        case '\'': buf_ += "&apos;"; break;
        default:
          if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            buf_ += "\xEF\xBF\xBD";
          } else if (c == 0xEF && i + 2 < utf8.size() && utf8[i + 1] == '\xBF' &&
                     (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF')) {
            buf_ += "\xEF\xBF\xBD";
            i += 2;
          } else {
            buf_ += static_cast<char>(c);
          }
      }
    }
    return *this;
  }

  // Between elements: hands a full chunk on.
  void Mark() {
    if (buf_.size() >= kChunk) Flush();
  }
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    if (ok_ && !buf_.empty()) ok_ = write_(buf_);
    buf_.clear();
  }

  const std::function<bool(std::string_view)>& write_;
  std::string buf_;
  bool ok_ = true;
};

// --- Shapes -----------------------------------------------------------------

// Receives the geometry of one shape in drawing coordinates.
class TPath {
 public:
  virtual ~TPath() = default;
  virtual void Move(double x, double y) = 0;
  virtual void Line(double x, double y) = 0;
  // The arc from its start point, or from its end point backwards.
  virtual void Arc(const TSvgArc& a, bool backwards) = 0;
  virtual void Close() = 0;
};

// The extents of everything drawn.
class TBox : public TPath {
 public:
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;

  void Add(double x, double y) {
    if (!(std::fabs(x) <= kFar && std::fabs(y) <= kFar)) return;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  bool Empty() const { return x0 > x1; }

  void Move(double x, double y) override { Add(x, y); }
  void Line(double x, double y) override { Add(x, y); }
  void Arc(const TSvgArc& a, bool) override {
    Add(a.minX, a.minY);
    Add(a.maxX, a.maxY);
  }
  void Close() override {}
};

// Path data into the output.
class TPathData : public TPath {
 public:
  explicit TPathData(TOut& out) : out_(out) {}

  void Move(double x, double y) override { out_.Num(x) << ' ', out_.Num(y); }
  void Line(double x, double y) override { out_ << 'L', out_.Num(x) << ' ', out_.Num(y); }
  void Arc(const TSvgArc& a, bool backwards) override {
    for (int k = 0; k < a.n; ++k) {
      const int i = backwards ? a.n - 1 - k : k;
      const TSvgArc::TPiece& p = a.piece[i];
      double x = p.x, y = p.y;
      if (backwards) {
        x = i > 0 ? a.piece[i - 1].x : a.x0;
        y = i > 0 ? a.piece[i - 1].y : a.y0;
      }
      out_ << 'A', out_.Num(p.rx) << ' ', out_.Num(p.ry) << ' ', out_.Num(p.rot);
      out_ << (backwards != (p.sweep == 1) ? " 0 1 " : " 0 0 ");
      out_.Num(x) << ' ', out_.Num(y);
    }
  }
  void Close() override { out_ << 'Z'; }

 private:
  TOut& out_;
};

// Writes "M" before a Move, so that a TPathData can follow any text.
class TPathCommands : public TPathData {
 public:
  explicit TPathCommands(TOut& out) : TPathData(out), out_(out) {}
  void Move(double x, double y) override {
    out_ << 'M';
    TPathData::Move(x, y);
  }

 private:
  TOut& out_;
};

bool Finite(std::initializer_list<double> vs) {
  for (double v : vs) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void DrawArc(TPath& path, const TSvgArc& a) {
  path.Move(a.x0, a.y0);
  path.Arc(a, false);
  if (a.full) path.Close();
}

// A round solid's area from the boundary the tracer writes for it: whole
// circles and ellipses are closed on their own; the partial arcs and the
// straight edges (chords, radii, tangents, radial ends) are joined end to end,
// each time the piece whose end lies nearest, into one closed figure.
void RoundPath(const TRoundOutline& o, TPath& path) {
  struct TPiece {
    const TSvgArc* arc;  // null for a straight edge
    double xs, ys, xe, ye;
    bool used;
  };
  TSvgArc arcs[2];
  TPiece pieces[4];
  int n = 0;
  for (int i = 0; i < o.nc; ++i) {
    const TRoundOutline::TCurve& c = o.curve[i];
    TSvgArc& a = arcs[i];
    const bool ok = c.circle ? SvgArcFromRecord(c.x, c.y, c.r, 0.0, 0.0, 1.0, 0.0, a)
                             : SvgArcFromRecord(c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka, a);
    if (!ok) continue;
    if (a.full) {
      DrawArc(path, a);
    } else {
      pieces[n++] = TPiece{&a, a.x0, a.y0, a.piece[a.n - 1].x, a.piece[a.n - 1].y, false};
    }
  }
  for (int i = 0; i < o.ne; ++i) {
    const TRoundOutline::TEdge& e = o.edge[i];
    pieces[n++] = TPiece{nullptr, e.x1, e.y1, e.x2, e.y2, false};
  }
  if (n == 0) return;
  auto draw = [&path](const TPiece& p, bool backwards) {
    if (p.arc) {
      path.Arc(*p.arc, backwards);
    } else if (backwards) {
      path.Line(p.xs, p.ys);
    } else {
      path.Line(p.xe, p.ye);
    }
  };
  path.Move(pieces[0].xs, pieces[0].ys);
  draw(pieces[0], false);
  pieces[0].used = true;
  double x = pieces[0].xe, y = pieces[0].ye;
  for (int k = 1; k < n; ++k) {
    int best = -1;
    bool backwards = false;
    double bestD = std::numeric_limits<double>::infinity();
    for (int j = 0; j < n; ++j) {
      if (pieces[j].used) continue;
      const double ds = std::hypot(pieces[j].xs - x, pieces[j].ys - y);
      const double de = std::hypot(pieces[j].xe - x, pieces[j].ye - y);
      if (best < 0 || ds < bestD) best = j, backwards = false, bestD = ds;
      if (de < bestD) best = j, backwards = true, bestD = de;
    }
    TPiece& p = pieces[best];
    const double fx = backwards ? p.xe : p.xs, fy = backwards ? p.ye : p.ys;
    if (fx != x || fy != y) path.Line(fx, fy);
    draw(p, backwards);
    p.used = true;
    x = backwards ? p.xs : p.xe;
    y = backwards ? p.ys : p.ye;
  }
  path.Close();
}

// The solid of one order-list entry: its area into `path`, its colour
// attributes out. False for an entry that is no solid, or that has nothing to
// draw. A two-point solid is a line (`line` set).
bool SolidShape(const TJGdata& JG, const TJwwEntNo& en, TPath& path, TJwwEntAttr& att, int32_t& rgb,
                bool& line) {
  line = false;
  switch (en.yn) {
    case ykSld2: {
      const TJwwEntSld2* s = UsedAt(JG.EntSld2, JG.EntSld2N, en.no);
      if (!s || !Finite({s->x1, s->y1, s->x2, s->y2})) return false;
      path.Move(s->x1, s->y1);
      path.Line(s->x2, s->y2);
      att = s->att, rgb = s->Color, line = true;
      return true;
    }
    case ykSld3: {
      const TJwwEntSld3* s = UsedAt(JG.EntSld3, JG.EntSld3N, en.no);
      if (!s || !Finite({s->x1, s->y1, s->x2, s->y2, s->x3, s->y3})) return false;
      path.Move(s->x1, s->y1);
      path.Line(s->x2, s->y2);
      path.Line(s->x3, s->y3);
      path.Close();
      att = s->att, rgb = s->Color;
      return true;
    }
    case ykSld4: {
      const TJwwEntSld4* s = UsedAt(JG.EntSld4, JG.EntSld4N, en.no);
      if (!s || !Finite({s->x1, s->y1, s->x2, s->y2, s->x3, s->y3, s->x4, s->y4})) return false;
      path.Move(s->x1, s->y1);
      path.Line(s->x2, s->y2);
      path.Line(s->x3, s->y3);
      path.Line(s->x4, s->y4);
      path.Close();
      att = s->att, rgb = s->Color;
      return true;
    }
    case ykSldC:
    case ykSldE: {
      const TJwwEntSldC* s = en.yn == ykSldC ? UsedAt(JG.EntSldC, JG.EntSldCN, en.no)
                                             : UsedAt(JG.EntSldE, JG.EntSldEN, en.no);
      if (!s) return false;
      const TRoundOutline o = TraceOutlineCircle(*s);
      if (o.nc == 0) return false;
      RoundPath(o, path);
      att = s->att, rgb = s->Color;
      return true;
    }
    case ykSldO:
    case ykSldG: {
      const TJwwEntSldD* s = en.yn == ykSldO ? UsedAt(JG.EntSldO, JG.EntSldON, en.no)
                                             : UsedAt(JG.EntSldG, JG.EntSldGN, en.no);
      if (!s) return false;
      const TRoundOutline o = en.yn == ykSldO ? TraceOutlineRing1(*s) : TraceOutlineRing2(*s);
      if (o.nc == 0) return false;
      RoundPath(o, path);
      att = s->att, rgb = s->Color;
      return true;
    }
    default: return false;
  }
}

// One text of the middle layer: position, direction in degrees, height (0
// when the text has none).
struct TTextPlace {
  const std::u16string* text = nullptr;
  double x = 0.0, y = 0.0, angle = 0.0, size = 0.0;
};

// The lines and curves of one order-list entry that is no solid: lines,
// circles, arcs and the line of a dimension. False when there is none.
bool OtherPath(const TJGdata& JG, const TJwwEntNo& en, TPath& path) {
  const TJwwEntLine* l = nullptr;
  TSvgArc a;
  switch (en.yn) {
    case ykLine: l = UsedAt(JG.EntLine, JG.EntLineN, en.no); break;
    case ykDim:
      if (const TJwwEntDim* e = UsedAt(JG.EntDim, JG.EntDimN, en.no)) l = &e->lin;
      break;
    case ykCirc: {
      const TJwwEntCircle* e = UsedAt(JG.EntCirc, JG.EntCircN, en.no);
      if (!e || !SvgArcFromRecord(e->cx, e->cy, e->cr, 0.0, 0.0, 1.0, 0.0, a)) return false;
      DrawArc(path, a);
      return true;
    }
    case ykArc: {
      const TJwwEntArc* e = UsedAt(JG.EntArc, JG.EntArcN, en.no);
      if (!e || !SvgArcFromRecord(e->cx, e->cy, e->cr, e->sa, e->ea, e->he, e->ka, a)) return false;
      DrawArc(path, a);
      return true;
    }
    default: return false;
  }
  if (!l || !Finite({l->x1, l->y1, l->x2, l->y2})) return false;
  path.Move(l->x1, l->y1);
  path.Line(l->x2, l->y2);
  return true;
}

template <class T>
bool PointOf(const T* e, double& x, double& y) {
  if (!e) return false;
  x = e->px;
  y = e->py;
  return Finite({x, y});
}

// Points, marks and block insertions: one point each.
bool OtherPoint(const TJGdata& JG, const TJwwEntNo& en, double& x, double& y) {
  switch (en.yn) {
    case ykPnt: return PointOf(UsedAt(JG.EntPnt, JG.EntPntN, en.no), x, y);
    case ykMark: return PointOf(UsedAt(JG.EntMark, JG.EntMarkN, en.no), x, y);
    case ykBlk: return PointOf(UsedAt(JG.EntBlk, JG.EntBlkN, en.no), x, y);
    default: return false;
  }
}

// Texts and the texts of dimensions.
bool OtherText(const TJGdata& JG, const TJwwEntNo& en, TTextPlace& place) {
  const TJwwEntText* t = nullptr;
  if (en.yn == ykText) {
    t = UsedAt(JG.EntText, JG.EntTextN, en.no);
  } else if (en.yn == ykDim) {
    if (const TJwwEntDim* e = UsedAt(JG.EntDim, JG.EntDimN, en.no)) t = &e->txt;
  }
  if (!t || t->st.empty() || !Finite({t->x1, t->y1, t->x2, t->y2})) return false;
  place.text = &t->st;
  place.x = t->x1;
  place.y = t->y1;
  place.angle = (t->x2 == 0.0 && t->y2 == 0.0) ? 0.0 : std::atan2(t->y2, t->x2) * 180.0 / kPi;
  place.size = std::isfinite(t->mh) && t->mh > 0.0 ? t->mh : 0.0;
  return true;
}

// --- The trace ---------------------------------------------------------------

// An elliptic piece of the trace as SVG path data; false when it has nothing
// to draw or the record writer drops it.
bool PieceArc(const TTraceArc& c, TSvgArc& a) {
  if (c.circle)
    return TJGdata::CircleRecorded(c.r) && SvgArcFromRecord(c.x, c.y, c.r, 0.0, 0.0, 1.0, 0.0, a);
  return TJGdata::ArcRecorded(c.r, c.h) && SvgArcFromRecord(c.x, c.y, c.r, c.sa, c.ea, c.h, c.ka, a);
}

// Every elliptic piece of the trace that is written, in the order written.
template <class Draw>
void ForEachSvgArc(const TTrace& trace, Draw&& draw) {
  TSvgArc a;
  ForEachArc(*trace.store, trace.arcs, [&](const TTraceArc& c) {
    if (PieceArc(c, a)) draw(a);
  });
}

// A straight piece as it is written: from its first end point to its second,
// or the other way round in a chain; false when the record writer drops it
// (or, what the tracer never makes, a number is not finite).
bool PieceLine(const TTrace& trace, size_t i, bool reversed, TTraceSeg& l) {
  l = trace.Line(i);
  if (reversed) std::swap(l.x1, l.x2), std::swap(l.y1, l.y2);
  return Finite({l.x1, l.y1, l.x2, l.y2}) && TJGdata::LineRecorded(l.x1, l.y1, l.x2, l.y2);
}

// --- The picture ------------------------------------------------------------

// The store's RGB value (red in the low byte) as 0xRRGGBB.
uint32_t RgbColour(int32_t rgb) {
  const uint32_t v = static_cast<uint32_t>(rgb);
  return (v & 0xFF) << 16 | (v >> 8 & 0xFF) << 8 | (v >> 16 & 0xFF);
}

uint32_t Hsl(double hue, double sat, double light) {
  // The usual conversion, each channel rounded to the nearest of 256 levels.
  const double c = (1.0 - std::fabs(2.0 * light - 1.0)) * sat;
  const double hp = hue / 60.0;
  const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hp)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  const double m = light - c / 2.0;
  auto level = [m](double v) { return static_cast<uint32_t>(std::lround((v + m) * 255.0)); };
  return level(r) << 16 | level(g) << 8 | level(b);
}

class TPicture {
 public:
  TPicture(const TJGdata& JG, const TTrace& trace, std::string_view options, TOut& out)
      : JG_(JG), trace_(trace), options_(options), out_(out) {}

  void Write() {
    Frame();
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    out_.Int(widthPx_) << "\" height=\"";
    out_.Int(heightPx_) << "\" viewBox=\"";
    out_.Num(vbX_) << ' ', out_.Num(vbY_) << ' ', out_.Num(vbW_) << ' ', out_.Num(vbH_);
    // Stroke widths and dot sizes in drawing units (px is the user unit):
    // lines of one pixel, the dots of points three and of end points four
    // pixels across, at the picture's own size.
    out_ << "\">\n"
            "<style>\n"
            ".s{fill-rule:evenodd;stroke:none;stroke-linejoin:round;stroke-width:";
    out_.Num(px_) << "px}\n"
                     ".o{fill:none;stroke:#8c8c8c;stroke-width:";
    out_.Num(px_) << "px;stroke-linecap:round}\n"
                     ".o text{fill:#8c8c8c;stroke:none;font-family:sans-serif}\n"
                     ".o .p{stroke-width:";
    out_.Num(3.0 * px_) << "px}\n"
                           ".t{fill:none;stroke:#1a1a1a;stroke-width:";
    out_.Num(px_) << "px;stroke-linecap:round;stroke-linejoin:round}\n"
                     ".t .e{stroke-width:";
    out_.Num(4.0 * px_) << "px}\n"
                           ".legend{font-family:sans-serif;fill:#222}\n"
                           "</style>\n"
                           "<rect x=\"";
    out_.Num(vbX_) << "\" y=\"", out_.Num(vbY_) << "\" width=\"", out_.Num(vbW_);
    out_ << "\" height=\"", out_.Num(vbH_) << "\" fill=\"#fff\"/>\n";
    out_ << "<g transform=\"scale(1,-1)\">\n";
    Solids();
    Others();
    Trace();
    out_ << "</g>\n";
    Legend();
    out_ << "</svg>\n";
  }

 private:
  int32_t Entries() const {
    return static_cast<int32_t>(std::min<size_t>(std::max(JG_.EntN, 0), JG_.EntNo.size()));
  }

  // Extents, margin, pixel size and the legend's band.
  void Frame() {
    TBox box;
    TJwwEntAttr att;
    int32_t rgb = 0;
    bool line = false;
    TTextPlace text;
    double x = 0.0, y = 0.0;
    for (int32_t i = 0; i < Entries(); ++i) {
      const TJwwEntNo& en = JG_.EntNo[static_cast<size_t>(i)];
      if (SolidShape(JG_, en, box, att, rgb, line)) continue;
      OtherPath(JG_, en, box);
      if (OtherPoint(JG_, en, x, y)) box.Add(x, y);
      if (OtherText(JG_, en, text)) {
        box.Add(text.x, text.y);
        // Roughly where the text ends: its length in characters at its height.
        const double len = static_cast<double>(text.text->size()) * text.size;
        box.Add(text.x + len * std::cos(text.angle / 180.0 * kPi),
                text.y + len * std::sin(text.angle / 180.0 * kPi));
      }
    }
    ForEachSvgArc(trace_, [&box](const TSvgArc& a) { box.Arc(a, false); });
    TTraceSeg l;
    for (size_t i = 0; i < trace_.LineCount(); ++i) {
      if (!PieceLine(trace_, i, false, l)) continue;
      box.Add(l.x1, l.y1);
      box.Add(l.x2, l.y2);
    }
    if (box.Empty()) box.Add(0.0, 0.0), box.Add(1.0, 1.0);
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    double d = std::max(w, h);
    double margin = d * 0.04;
    double scale = kLongSidePx / (d + 2.0 * margin);
    if (!(d > 0.0) || !std::isfinite(scale)) {
      d = 1.0;
      margin = 0.04;
      scale = kLongSidePx / (d + 2.0 * margin);
    }
    font_ = kLegendPx / scale;
    vbW_ = std::max(w + 2.0 * margin, LegendWidth());
    vbX_ = box.x0 - margin - (vbW_ - (w + 2.0 * margin)) / 2.0;
    vbY_ = -(box.y1 + margin);
    legendY_ = -(box.y0 - margin);
    vbH_ = h + 2.0 * margin + font_ * (3 * 1.4 + 0.8);
    widthPx_ = std::max<int64_t>(1, std::llround(vbW_ * scale));
    heightPx_ = std::max<int64_t>(1, std::llround(vbH_ * scale));
    // A pixel in drawing units, as the renderer fits the viewBox into the
    // picture's width and height (keeping its proportions).
    px_ = std::max(vbW_ / static_cast<double>(widthPx_), vbH_ / static_cast<double>(heightPx_));
  }

  std::string LegendLine(int k) const {
    switch (k) {
      case 0:
        return "triangles " + std::to_string(JG_.EntSld3N) + ", quadrilaterals " +
               std::to_string(JG_.EntSld4N) + ", circles " + std::to_string(JG_.EntSldCN) +
               ", rings1 " + std::to_string(JG_.EntSldON) + ", rings2 " +
               std::to_string(JG_.EntSldGN);
      case 1:
        return "trace options: " + (options_.empty() ? std::string("none") : std::string(options_));
      default:
        return "reply: " + std::to_string(static_cast<size_t>(std::max(JG_.t_MemN, 0)) + records_) +
               " records";
    }
  }
  double LegendWidth() const {
    size_t chars = 0;
    for (int k = 0; k < 3; ++k) chars = std::max(chars, LegendLine(k).size());
    return (static_cast<double>(chars) * 0.6 + 1.0) * font_;
  }

  void Solids() {
    out_ << "<g class=\"s\">\n";
    TPathCommands data(out_);
    bool open = false;
    uint32_t groupColour = 0;
    bool groupOpaque = false;
    TBox ignored;
    TJwwEntAttr att;
    int32_t rgb = 0;
    bool line = false;
    for (int32_t i = 0; i < Entries(); ++i) {
      const TJwwEntNo& en = JG_.EntNo[static_cast<size_t>(i)];
      // The colour is known once the shape is found; the shape is written
      // after its group is opened, so it is looked up twice.
      if (!SolidShape(JG_, en, ignored, att, rgb, line)) continue;
      const bool opaque = att.Col == 10;
      const uint32_t fill = opaque ? RgbColour(rgb) : SvgPaletteColour(att.Col);
      if (!open || fill != groupColour || opaque != groupOpaque) {
        if (open) out_ << "</g>\n";
        out_ << "<g fill=\"", out_.Colour(fill) << '"';
        // Opaque fills are outlined in their own colour too, so that no light
        // seam shows where two solids meet.
        if (opaque) out_ << " stroke=\"", out_.Colour(fill) << '"';
        if (!opaque) out_ << " fill-opacity=\".5\" stroke-opacity=\".5\"";
        out_ << ">\n";
        open = true;
        groupColour = fill;
        groupOpaque = opaque;
      }
      out_ << "<path ";
      if (line) out_ << "stroke=\"", out_.Colour(fill) << "\" ";
      out_ << "d=\"";
      SolidShape(JG_, en, data, att, rgb, line);
      out_ << "\"/>\n";
      out_.Mark();
    }
    if (open) out_ << "</g>\n";
    out_ << "</g>\n";
  }

  void Others() {
    out_ << "<g class=\"o\" xml:space=\"preserve\">\n";
    TPathCommands data(out_);
    TBox probe;
    TTextPlace text;
    double x = 0.0, y = 0.0;
    for (int32_t i = 0; i < Entries(); ++i) {
      const TJwwEntNo& en = JG_.EntNo[static_cast<size_t>(i)];
      if (OtherPath(JG_, en, probe)) {
        out_ << "<path d=\"";
        OtherPath(JG_, en, data);
        out_ << "\"/>\n";
      }
      if (OtherPoint(JG_, en, x, y)) {
        out_ << "<path class=\"p\" d=\"";
        data.Move(x, y);
        out_ << "h0\"/>\n";
      }
      if (OtherText(JG_, en, text)) {
        out_ << "<text transform=\"translate(", out_.Num(text.x) << ' ', out_.Num(text.y);
        out_ << ")rotate(", out_.Num(text.angle) << ")scale(1,-1)\"";
        // A text without a height of its own gets the legend's.
        out_ << " font-size=\"", out_.Num(text.size > 0.0 ? text.size : font_) << '"';
        out_ << '>', out_.Text(*text.text) << "</text>\n";
      }
      out_.Mark();
    }
    out_ << "</g>\n";
  }

  // The trace's pieces as they are written: the elliptic pieces, then the
  // straight ones, each a path of its own, or the chains, a path each (a
  // chain of one link is a plain line). A link that does not start where the
  // one before it ended starts a new stretch of its chain's path. The pieces
  // the record writers drop are left out. End points go into separate dot
  // paths, handed out between elements.
  void Trace() {
    out_ << "<g class=\"t\">\n";
    TPathCommands data(out_);
    std::string ends;
    auto flushEnds = [&](bool force) {
      if (ends.empty() || (!force && ends.size() < (64u << 10))) return;
      out_ << "<path class=\"e\" d=\"" << ends << "\"/>\n";
      ends.clear();
      out_.Mark();
    };
    auto end = [&ends](double x, double y) {
      ends += 'M';
      AppendNum(ends, x);
      ends += ' ';
      AppendNum(ends, y);
      ends += "h0";
    };
    ForEachSvgArc(trace_, [&](const TSvgArc& a) {
      out_ << "<path d=\"";
      DrawArc(data, a);
      out_ << "\"/>\n";
      if (!a.full) {
        end(a.x0, a.y0);
        end(a.piece[a.n - 1].x, a.piece[a.n - 1].y);
      }
      flushEnds(false);
      out_.Mark();
    });
    TTraceSeg l;
    auto line = [&](size_t i) {
      if (!PieceLine(trace_, i, false, l)) return;
      out_ << "<path d=\"";
      data.Move(l.x1, l.y1);
      data.Line(l.x2, l.y2);
      out_ << "\"/>\n";
      end(l.x1, l.y1);
      end(l.x2, l.y2);
      flushEnds(false);
      out_.Mark();
    };
    const std::vector<TTraceLink>& links = trace_.chains;
    if (links.empty()) {
      for (size_t i = 0; i < trace_.LineCount(); ++i) line(i);
    }
    for (size_t k = 0; k < links.size(); ++k) {
      if (links[k].last) {
        line(links[k].line);
        continue;
      }
      bool open = false;
      double x = 0.0, y = 0.0;  // where the path's last stretch ends
      for (;; ++k) {
        if (PieceLine(trace_, links[k].line, links[k].reversed != 0, l)) {
          if (!open) out_ << "<path d=\"";
          if (!open || l.x1 != x || l.y1 != y) {
            data.Move(l.x1, l.y1);
            end(l.x1, l.y1);
          }
          data.Line(l.x2, l.y2);
          end(l.x2, l.y2);
          open = true;
          x = l.x2, y = l.y2;
        }
        if (links[k].last) break;
      }
      if (open) out_ << "\"/>\n";
      flushEnds(false);
      out_.Mark();
    }
    flushEnds(true);
    out_ << "</g>\n";
  }

  void Legend() {
    out_ << "<g class=\"legend\" font-size=\"", out_.Num(font_) << "\">\n";
    for (int k = 0; k < 3; ++k) {
      out_ << "<text x=\"", out_.Num(vbX_ + font_ * 0.5) << "\" y=\"";
      out_.Num(legendY_ + font_ * 1.4 * (k + 1)) << "\">";
      out_.Text(vexa::Utf8ToUtf16(LegendLine(k))) << "</text>\n";
    }
    out_ << "</g>\n";
  }

  const TJGdata& JG_;
  const TTrace& trace_;
  const size_t records_ = TraceRecordCount(trace_);
  std::string_view options_;
  TOut& out_;
  double vbX_ = 0, vbY_ = 0, vbW_ = 1, vbH_ = 1, font_ = 1, legendY_ = 0, px_ = 1;
  int64_t widthPx_ = 1, heightPx_ = 1;
};

}  // namespace

uint32_t SvgPaletteColour(int32_t col) {
  static constexpr uint32_t kTable[10] = {0x7f7f7f, 0x0072b2, 0xd55e00, 0x009e73, 0xcc79a7,
                                          0xe69f00, 0x56b4e9, 0x8c564b, 0x6a3d9a, 0xb8a000};
  if (col >= 0 && col <= 9) return kTable[col];
  const int64_t hue = (static_cast<int64_t>(col) % 360 + 360) % 360 * 137 % 360;
  return Hsl(static_cast<double>(hue), 0.65, 0.45);
}

bool WriteSvg(const TJGdata& JG, const TTrace& trace, std::string_view options,
              const std::function<bool(std::string_view)>& write) {
  assert(trace.store == &JG);
  TOut out(write);
  TPicture(JG, trace, options, out).Write();
  return out.Finish();
}

}  // namespace vexa_cli
