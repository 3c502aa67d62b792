// The picture of --svg from a store built in memory: what each layer draws
// from the store and from the trace model. How it looks is checked in a
// renderer by svg_test.sh.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "JwwGaibu.h"
#include "Svg.h"
#include "Tracer.h"

namespace {

std::string Picture(const TJGdata& JG, const TTrace& trace, std::string_view options = "") {
  std::string svg;
  EXPECT_TRUE(vexa_cli::WriteSvg(JG, trace, options, [&svg](std::string_view bytes) {
    svg += bytes;
    return true;
  }));
  return svg;
}

// The picture with the plain trace.
std::string Picture(const TJGdata& JG) { return Picture(JG, TraceSolids(JG, TraceOptions{})); }

// A trace of straight and elliptic pieces of its own (the flat form), with
// no solids behind them.
TTrace HandTrace(const TJGdata& JG, std::vector<TTraceSeg> segs, std::vector<TTraceArc> arcs = {}) {
  TTrace trace;
  trace.store = &JG;
  trace.form = TTrace::TForm::kFlat;
  trace.segs = std::move(segs);
  trace.arcs.pieces = std::move(arcs);
  return trace;
}

TTraceSeg Seg(double x1, double y1, double x2, double y2) {
  TTraceSeg l;
  l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
  return l;
}

TTraceArc Arc(bool circle, double x, double y, double r, double sa = 0, double ea = 0, double h = 1) {
  TTraceArc c;
  c.circle = circle, c.x = x, c.y = y, c.r = r, c.sa = sa, c.ea = ea, c.h = h;
  return c;
}

// The elements of one layer group (class "s", "o" or "t").
std::string Layer(const std::string& svg, const std::string& cls) {
  const size_t a = svg.find("<g class=\"" + cls + "\"");
  if (a == std::string::npos) return "";
  const size_t b = svg.find("\n</g>\n", svg.find('\n', a));
  // The solids' layer nests colour groups: take up to the next layer.
  const size_t next = svg.find("<g class=", a + 1);
  return svg.substr(a, (cls == "s" ? next : b) - a);
}

int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// What the picture draws of a trace is what WriteTrace writes of it: a path
// per chain of several links, a path per plain line, circle and arc, none for
// the pieces the record writers drop, and the legend counts the records.
TEST(SvgPicture, ChainsAreOnePathEachAndDroppedPiecesAreNotDrawn) {
  TJGdata JG;
  JG.S_Init();
  JG.S_Col(2, 0);  // a record of the reply before the trace's: counted, not drawn
  TTrace trace = HandTrace(JG,
                           {Seg(0, 0, 10, 0), Seg(10, 10, 10, 0), Seg(20, 0, 30, 0.5),
                            Seg(1, 1, 2, 2), Seg(5, 5, 5 + 5e-11, 5 - 5e-11), Seg(7, 7, 7, 7), Seg(8, 8, 8, 8)},
                           {Arc(true, 50, 50, 5e-11), Arc(false, 50, 50, 5, 0, 90, 1e-11)});
  trace.chains = {{0, 0, 0}, {1, 1, 0}, {4, 0, 0}, {2, 0, 1},  // written reversed; dropped
                  {3, 0, 1},                                     // a plain line
                  {5, 0, 0}, {6, 0, 1}};                         // every link dropped
  const std::string svg = Picture(JG, trace);
  const std::string t = Layer(svg, "t");
  EXPECT_EQ(Count(t, "<path d="), 2) << t;
  // The third link does not follow on: a new stretch of the same path.
  EXPECT_NE(t.find("<path d=\"M0 0L10 0L10 10M20 0L30 0.5\"/>"), std::string::npos) << t;
  EXPECT_NE(t.find("<path d=\"M1 1L2 2\"/>"), std::string::npos) << t;
  // Every end point once per line it ends; a joint of a chain once.
  EXPECT_NE(t.find("M0 0h0M10 0h0M10 10h0M20 0h0M30 0.5h0M1 1h0M2 2h0\""), std::string::npos) << t;

  const int32_t before = JG.t_MemN;
  WriteTrace(JG, trace);
  EXPECT_EQ(static_cast<size_t>(JG.t_MemN - before), TraceRecordCount(trace));
  EXPECT_NE(svg.find(">reply: " + std::to_string(JG.t_MemN) + " records<"), std::string::npos);
}

TEST(SvgPicture, PiecesInTheSvgsOwnNumbers) {
  TJGdata JG;
  JG.S_Init();
  const TTrace trace = HandTrace(JG, {Seg(0.1, 1e-5, 123456789.125, -2.5)},
                                 {Arc(true, 5, 5, 2), Arc(false, 0, 0, 10, 0, 90)});
  const std::string t = Layer(Picture(JG, trace), "t");
  // The elliptic pieces first, as written.
  EXPECT_LT(t.find("<path d=\"M7 5A2 2 0 0 1 "), t.find("<path d=\"M0.1 1e-05L123456789.125 -2.5\"/>"))
      << t;
  EXPECT_NE(t.find("<path d=\"M0.1 1e-05L123456789.125 -2.5\"/>"), std::string::npos) << t;
  // The circle is closed and has no end points; the arc has two.
  EXPECT_NE(t.find("<path d=\"M10 0A10 10 0 0 1 "), std::string::npos) << t;
  EXPECT_NE(t.find("M10 0h0M"), std::string::npos) << t;
  EXPECT_EQ(Count(t, "h0"), 4) << t;
}

TEST(SvgPicture, SolidsByColour) {
  TJGdata JG;
  JG.A_Col(10, 0);  // colour 10: the RGB value of the solid colour
  JG.A_SColRGB(255, 128, 0);
  JG.A_Solid3(0, 0, 10, 0, 0, 10);
  JG.A_Col(3, 0);
  JG.A_Solid4(20, 0, 30, 0, 30, 10, 20, 10);
  JG.A_SolidC(50, 0, 5, 1, 0, 0, 0, 100);
  const std::string s = Layer(Picture(JG), "s");
  EXPECT_NE(s.find("<g fill=\"#ff8000\" stroke=\"#ff8000\">\n<path d=\"M0 0L10 0L0 10Z\"/>"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("<g fill=\"#009e73\" fill-opacity=\".5\" stroke-opacity=\".5\">\n"
                   "<path d=\"M20 0L30 0L30 10L20 10Z\"/>\n<path d=\"M55 0A5 5 0 0 1 "),
            std::string::npos)
      << s;
}

TEST(SvgPicture, TextsAreEscaped) {
  TJGdata JG;
  JG.A_Text(0, 0, 0, 1, 0, u"a<b & \"c\" 'd' \x01 \xFFFF");
  const std::string o = Layer(Picture(JG), "o");
  EXPECT_NE(o.find(">a&lt;b &amp; &quot;c&quot; &apos;d&apos; \xEF\xBF\xBD \xEF\xBF\xBD</text>"),
            std::string::npos)
      << o;
}

TEST(SvgPicture, NumbersThatAreNotFiniteAreLeftOut) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TJGdata JG;
  JG.A_Solid3(0, 0, 10, 0, 0, 10);
  JG.A_Solid3(0, 0, inf, 0, 0, 10);
  JG.A_SolidC(nan, 0, 5, 1, 0, 0, 0, 100);
  JG.A_Line(0, 0, 1e300, -1e300);  // drawn, but kept out of the frame
  JG.A_Ten(nan, 1);
  // The tracer leaves the solids with numbers that are not finite out; the
  // picture does not draw such pieces either.
  TTrace trace = TraceSolids(JG, TraceOptions{});
  ASSERT_EQ(trace.form, TTrace::TForm::kListed);
  trace = HandTrace(JG, {trace.Line(0), trace.Line(1), trace.Line(2), Seg(1, 2, inf, 4)},
                    {Arc(false, 0, 0, nan, 0, 90)});
  const std::string svg = Picture(JG, trace);
  for (const char* bad : {"inf", "nan", "INF", "NAN"}) {
    EXPECT_EQ(svg.find(bad), std::string::npos) << bad;
  }
  EXPECT_NE(svg.find("viewBox=\"-0.4 -10.4 "), std::string::npos) << svg.substr(0, 200);
}

TEST(SvgPicture, AFailedWriteIsReported) {
  TJGdata JG;
  for (int i = 0; i < 20000; ++i) JG.A_Solid3(i, 0, i + 1, 0, i, 1);
  int calls = 0;
  EXPECT_FALSE(vexa_cli::WriteSvg(JG, TraceSolids(JG, TraceOptions{}), "", [&calls](std::string_view) { return ++calls < 1; }));
  EXPECT_EQ(calls, 1);  // nothing more is handed on after the first failure
}

}  // namespace
