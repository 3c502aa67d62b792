// The reply buffer, the saved reply, and the attribute records.
//
// Attribute records are modal: the host keeps each setting for every entity
// record after it. The w_ fields hold the value last written of each kind, and
// a record that would only repeat it is left out (the change rule); the flag
// of a kind, set by S_Init, forces its next record whatever the value.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JwwGaibu.h"
#include "JwwRecord.h"
#include "MyFunc.h"
#include "TextFile.h"

using jwwrecord::Emit;
using jwwrecord::NoControls;
using jwwrecord::Record;

namespace {

// "<ＭＳ ゴシック>": the font the host starts from.
const std::u16string kDefaultFont = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

// Upper-case hexadecimal digits without leading zeros; a negative value shows
// its 32-bit two's complement (eight digits).
std::u16string Hex(int32_t v) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  uint32_t u = static_cast<uint32_t>(v);
  char16_t buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[u & 0xF];
    u >>= 4;
  } while (u != 0);
  std::u16string s;
  while (n > 0) s += buf[--n];
  return s;
}

// a + b with the wrap-around of 32-bit integers, without signed overflow.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// --- The reply buffer -------------------------------------------------------

void TJGdata::S_Init() {
  w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
  w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
  w_LGrp = 0;
  w_Lay = 0;
  w_Col = 1;
  w_Ltp = 1;
  w_Wid = 0;
  w_Mjs = 1;
  w_MjsW = 2.0;
  w_MjsH = 2.0;
  w_MjsD = 0.0;
  w_MjsC = 1;
  w_Mbs = 0;
  w_Font = kDefaultFont;
  w_PtCol = 1;
  w_SlCol = 0;
}

void TJGdata::SendMem(const std::u16string& s) { Emit(*this, s); }

namespace {

// The buffer's lines (the single line "hq" when it is empty) in the reply's
// encoding: UTF-8 with its byte order mark when the exchange file came so, else
// the ANSI code page. save16 takes a few lines as UTF-16 with the encoding,
// save8 the count, the line function and the encoding, as the platform's
// savers of lines do; each says whether the lines went out.
template <class Save16, class Save8>
bool SaveReply(const TJGdata& jg, const Save16& save16, const Save8& save8) {
  const vexa::TextEncoding enc =
      jg.MojiCode ? vexa::TextEncoding::Utf8Bom : vexa::TextEncoding::Ansi;
  if (jg.t_MemN <= 0) return save16(std::vector<std::u16string>{u"hq"}, enc);
  // The records up to the count; a count beyond the records held (set by
  // hand) saves empty lines for the rest of the array's length, as the
  // array's unused slots were empty.
  const size_t n = std::min(static_cast<size_t>(jg.t_MemN), jg.t_Mem.size());
  return save8(n, [&jg](size_t i) { return jg.t_Mem.Bytes(i); }, enc);
}

}  // namespace

// Writes the reply's lines over fn, CR LF after every line. The save is atomic.
// When it fails, the file of that name is deleted, so that the host never
// reads a stale or partial reply, and the result is false; a file that another
// program holds open so that it can be neither replaced, written nor deleted
// stays as it was, and so does a device or a FIFO, which is written in place.
// The buffer is left as it was.
bool TJGdata::SaveTempFile(const std::u16string& fn) {
  bool ok = false;
  try {
    ok = SaveReply(
        *this,
        [&fn](const std::vector<std::u16string>& lines, vexa::TextEncoding enc) {
          return vexa::SaveTextLines(fn, lines, enc);
        },
        [&fn](size_t n, const std::function<std::string_view(size_t)>& line,
              vexa::TextEncoding enc) { return vexa::SaveWtf8Lines(fn, n, line, enc); });
  } catch (...) {
    ok = false;
  }
  if (!ok && MyFileExists(fn)) MyDeleteFile(fn);
  return ok;
}

bool TJGdata::SaveTempFileTo(const std::function<bool(std::string_view)>& write) const {
  try {
    return SaveReply(
        *this,
        [&write](const std::vector<std::u16string>& lines, vexa::TextEncoding enc) {
          return vexa::WriteTextLines(lines, enc, write);
        },
        [&write](size_t n, const std::function<std::string_view(size_t)>& line,
                 vexa::TextEncoding enc) { return vexa::WriteWtf8Lines(n, line, enc, write); });
  } catch (...) {
    return false;
  }
}

// --- Colour and line type numbers ---------------------------------------------

// The callers' own colour numbering (1-9, then 10 for 101, 11 for 102, ...)
// into the host's; 0 and below stand for the current colour.
int32_t TJGdata::ConvCol(int32_t a) {
  if (a <= 0) return CurCol;
  if (a <= 9) return a;
  return WrapAdd(a, 91);
}

// The callers' own line type numbering (1-9, 10-18 for 11-19, 19 on for 31
// on) into the host's; 0 and below stand for the current line type.
int32_t TJGdata::ConvLtp(int32_t a) {
  if (a <= 0) return CurLtp;
  if (a <= 9) return a;
  if (a <= 18) return a + 1;
  return WrapAdd(a, 12);
}

// --- Records that are always written --------------------------------------------

void TJGdata::S_Comment(const std::u16string& s) {
  Record(u"h#").Text(s).Emit(*this);
}

void TJGdata::S_Area() {
  Record(u"hn").Nums(NumberTexts(), {AreaX1, AreaY1, AreaX2, AreaY2}).Emit(*this);
}

// --- Modal attribute records ------------------------------------------------------

void TJGdata::S_LGrp(int32_t lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  Emit(*this, u"lg" + Hex(lgrp));
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  // The host reads a layer relative to its group: a new group record needs
  // its layer record again.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  Emit(*this, u"ly" + Hex(lay));
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = ConvCol(col);
  if (!w_FlgCol && col == w_Col) return;
  Emit(*this, u"lc" + MyIntToStr(col));
  w_Col = col;
  w_FlgCol = false;
  // The solid colour is left as it is: a line colour record says nothing of
  // it, so a solid colour not yet written must still be written.
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = ConvLtp(ltp);
  if (!w_FlgLtp && ltp == w_Ltp) return;
  Emit(*this, u"lt" + MyIntToStr(ltp));
  w_Ltp = ltp;
  w_FlgLtp = false;
}

// Widths are written only when the exchange file carried widths itself.
void TJGdata::S_Wid(int32_t wid) {
  if (!WidF) return;
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  if (!w_FlgWid && wid == w_Wid) return;
  Emit(*this, u"lw" + MyIntToStr(wid));
  w_Wid = wid;
  w_FlgWid = false;
}

void TJGdata::ResolveMjs(int32_t& mjs, double& mw, double& mh, double& md, int32_t& col,
                         int32_t mode) {
  if (mode == 1) col = ConvCol(col);
  if (mjs < 0 || mjs > 10) {
    mjs = CurMjs;
    if (mjs == 0) {
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
      col = CurMjsC;
    }
  }
}

// Kinds 1-10 name the host's text sizes; kind 0 is a free size with its own
// width, height, spacing and colour, and changes with any of them.
void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col,
                    int32_t mode) {
  ResolveMjs(mjs, mw, mh, md, col, mode);
  const bool sizeChanged =
      mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC);
  if (!w_FlgMjs && mjs == w_Mjs && !sizeChanged) return;
  if (mjs != 0) {
    Emit(*this, u"cn" + MyIntToStr(mjs));
  } else {
    Record(u"cn0").Nums(NumberTexts(), {mw, mh, md, static_cast<double>(col)}).Emit(*this);
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  }
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
  if (mbs < 0 || mbs > 8) mbs = 0;
  if (!w_FlgMbs && mbs == w_Mbs) return;
  Emit(*this, u"cc" + MyIntToStr(mbs));
  w_Mbs = mbs;
  w_FlgMbs = false;
}

// cn"$<font>: the double quote makes the reader take the rest of the line,
// spaces included, as the font. An empty font or "<>" stands for the host's
// current font; so does a font of nothing but control characters.
void TJGdata::S_Font(const std::u16string& fnt) {
  std::u16string f = NoControls(fnt);
  if (f.empty() || f == u"<>") f = NoControls(CurFont);
  if (!w_FlgFont && f == w_Font) return;
  Record(u"cn\"$").Raw(f).Emit(*this);
  w_Font = std::move(f);
  w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = ConvCol(col);
  if (!w_FlgPCol && col == w_PtCol) return;
  Emit(*this, u"pn" + MyIntToStr(col));
  w_PtCol = col;
  w_FlgPCol = false;
}

// "lc10 <rgb>" sets the solid colour and the line colour 10 at once, so it is
// due when either of them differs from what was last written.
void TJGdata::S_SCol(int32_t col) {
  if (col < 0 || col > 0xFFFFFF) col = 0;
  if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
  Record(u"lc10").Int(col).Emit(*this);
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = 10;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) {
  auto component = [](int32_t c) { return (c < 0 || c > 255) ? 0 : c; };
  S_SCol(MyRGB(component(r), component(g), component(b)));
}

// --- Per-entity flags -------------------------------------------------------------

// Bits 1, 2, 4, 8, 16 as "z1" to "z5"; "z4" is left out when "z5" is written.
// No memory: the host forgets the flags after each entity.
void TJGdata::S_Attr(int32_t att) {
  static const char16_t* const kCodes[5] = {u"z1", u"z2", u"z3", u"z4", u"z5"};
  const bool z5 = (att & 16) != 0;
  for (int k = 0; k < 5; ++k) {
    if ((att & (1 << k)) == 0) continue;
    if (k == 3 && z5) continue;
    Emit(*this, std::u16string(kCodes[k]));
  }
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  S_Attr((at1 ? 1 : 0) | (at2 ? 2 : 0) | (at3 ? 4 : 0) | (at4 ? 8 : 0) | (at5 ? 16 : 0));
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}
