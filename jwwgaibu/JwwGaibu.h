// JwwGaibu: the exchange data library.
//
// TJGdata holds everything the exchange file JWC_TEMP.TXT can carry (header
// values, layer tables, the host's current attributes, indicated points and
// every entity of the selection, each kind in its own growable array, with the
// order list EntNo), reads that file, writes the reply records into an
// in-memory buffer and saves it, builds entities in memory and replays the
// whole store.
//
// Growable arrays are std::vectors whose size is the array's length: it runs
// ahead of the companion count (EntLineN beside EntLine) in steps of 1000 and
// new elements start zeroed. The implementation is split by concern:
// JwwStore.cpp, JwwReader.cpp, JwwWriter*.cpp, JwwReplay.cpp, JwwBuilder.cpp.
//
// Errors: a call that can fail says so by returning false (OpenTempFile,
// SaveTempFile, SaveTempFileTo) and leaves the report to its caller; the
// library never prints. No exception leaves it for any input (only running out
// of memory can still throw), and no input, however broken, trips an
// assertion: bad input reads as what can be made of it, and degenerate
// geometry is dropped by the writers and refused by the builders.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// --- Records ------------------------------------------------------------------

struct TJwwIndPoint {
  bool flg = false;  // given by an "hp" record
  double x = 0.0;
  double y = 0.0;
  int32_t sta = 0;   // "hp" suffix: 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

struct TJwwEntNo {
  int32_t yn = 0;  // entity kind code (TJwwKind)
  int32_t no = 0;  // index in the array of that kind
};

struct TJwwEntAttr {
  int32_t IPNo = 0;  // indicated point the entity belongs to, 0 for none
  int32_t LGrp = 0;  // layer group 0-15
  int32_t Lay = 0;   // layer 0-15
  int32_t Col = 0;   // colour number
  int32_t Ltp = 0;   // line type
  int32_t Wid = 0;   // line width
  int32_t Attr = 0;  // attribute bits 1, 2, 4, 8, 16 ("z1".."z5")
};

struct TJwwEntLine {
  TJwwEntAttr att;
  int32_t CrvNo = 0;  // "pl" group number, 0 for none
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;
  double sa = 0.0, ea = 0.0;  // start and end angle, degrees
  double he = 0.0;            // flatness, 1 for a circle
  double ka = 0.0;            // tilt, degrees
};

struct TJwwEntText {
  TJwwEntAttr att;    // att.Col is the text colour
  int32_t no = 0;     // variant: 0 ch, 1 cv, 2 cs, 3 cr, 4 co, 5 cp, 6 ct, 7 ck, 8 cz, 9 c2
  int32_t cc = 0;     // last "cc" value, 0-8
  int32_t cn = 0;     // text kind 1-10, other values a free size
  double mw = 0.0, mh = 0.0, md = 0.0;  // width, height, spacing
  double x1 = 0.0, y1 = 0.0;            // position
  double x2 = 0.0, y2 = 0.0;            // direction vector
  std::u16string fo;  // font name
  std::u16string st;  // the text
};

struct TJwwEntPnt {
  TJwwEntAttr att;  // att.Col is the point colour
  double px = 0.0, py = 0.0;
};

struct TJwwEntMark {
  TJwwEntAttr att;  // att.Col is the point colour
  double px = 0.0, py = 0.0;
  double bai = 0.0;  // size factor
  double ang = 0.0;
  int32_t cod = 0;   // mark code
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;  // the dimension line, CrvNo 0
  TJwwEntText txt;  // the dimension text, no 2
};

struct TJwwEntBlk {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
  std::u16string nam;
};

struct TJwwEntSld2 {
  TJwwEntAttr att;
  int32_t Color = 0;  // r + g*256 + b*65536
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwEntSld3 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
};

struct TJwwEntSld4 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  double x3 = 0.0, y3 = 0.0, x4 = 0.0, y4 = 0.0;
};

struct TJwwEntSldC {
  TJwwEntAttr att;
  int32_t Color = 0;
  double cx = 0.0, cy = 0.0;
  double cr = 0.0;  // radius along the figure's own x axis
  double he = 0.0;  // flatness
  double ka = 0.0;  // tilt, radians
  double sa = 0.0;  // start angle, radians
  double da = 0.0;  // signed sweep, radians
  int32_t fl = 0;   // shape code
};

struct TJwwEntSldD {
  TJwwEntAttr att;
  int32_t Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  double ri = 0.0;  // inner radius
};

struct TJwwPLine {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwMojisyu {
  double mw = 0.0, mh = 0.0, md = 0.0;
  int32_t mc = 0;  // text colour number
};

// Entity kind codes as stored in TJwwEntNo::yn.
enum TJwwKind : int32_t {
  ykLine = 1,
  ykCirc = 2,
  ykArc = 3,
  ykText = 4,
  ykPnt = 5,
  ykMark = 6,
  ykDim = 7,
  ykBlk = 8,
  ykSld2 = 9,
  ykSld3 = 10,
  ykSld4 = 11,
  ykSldC = 12,
  ykSldE = 13,
  ykSldO = 14,
  ykSldG = 15,
};
// The codes run without a gap from the first kind to the last.
inline constexpr int32_t kFirstKind = ykLine;
inline constexpr int32_t kLastKind = ykSldG;

// --- The reply buffer -------------------------------------------------------------

// Non-decreasing byte offsets, one per record, each kept in its low bits
// (Low, unsigned) alone: the high part of offset i is the number of places in
// wraps_ at or before i, one place for every time the offsets passed a
// multiple of 2^bits(Low). Real replies stay below 4 GiB, so with 32-bit low
// parts wraps_ stays empty and an offset costs 4 bytes instead of 8.
template <class Low>
class TJwwOffsets {
 public:
  size_t size() const { return low_.size(); }
  bool empty() const { return low_.empty(); }
  size_t operator[](size_t i) const {
    if constexpr (kWide) {
      return low_[i];
    } else {
      size_t high = 0;
      while (high < wraps_.size() && wraps_[high] <= i) ++high;
      return high << kBits | low_[i];
    }
  }
  // Appends the offset v, which must not be below the last one.
  void push_back(size_t v) {
    if constexpr (!kWide) {
      while (wraps_.size() < v >> kBits) wraps_.push_back(low_.size());
    }
    low_.push_back(static_cast<Low>(v));
  }
  // Keeps the first n offsets.
  void resize(size_t n) {
    low_.resize(n);
    while (!wraps_.empty() && wraps_.back() >= n) wraps_.pop_back();
  }
  size_t capacity() const { return low_.capacity(); }
  void reserve(size_t n) { low_.reserve(n); }
  // As reserve, with advise(p, bytes) called on the new memory before the
  // offsets are moved into it (the reply's large-page hint).
  void reserve(size_t n, void (*advise)(const void*, size_t)) {
    if (n <= low_.capacity()) return;
    std::vector<Low> grown;
    grown.reserve(n);
    advise(grown.data(), grown.capacity() * sizeof(Low));
    grown.insert(grown.end(), low_.begin(), low_.end());
    low_.swap(grown);
  }
  void clear() {
    std::vector<Low>().swap(low_);
    std::vector<size_t>().swap(wraps_);
  }

 private:
  static constexpr bool kWide = sizeof(Low) >= sizeof(size_t);  // never wraps
  static constexpr int kBits = kWide ? 0 : 8 * sizeof(Low);
  std::vector<Low> low_;
  std::vector<size_t> wraps_;  // the record at which each wrap happened
};

// The reply, one record per line, as TJGdata::t_Mem holds it: the records lie
// end to end in one growing arena of bytes, with one offset per record, so that
// a million records cost no allocation each. The bytes are generalized UTF-8
// (UTF-8, a lone surrogate as the three-byte form of its own value), so that
// every UTF-16 record comes back whole and a reply of ASCII numbers is saved
// without conversion.
//
// Reading it is as reading the array it replaces: t_Mem[i] is record i as
// UTF-16 text (a copy; the empty text beyond the records held), size() is the
// array's length (the records held, rounded up to a multiple of 1000, as the
// array grew in steps of 1000), empty() holds when it owns no memory, and
// begin() to end() run over the records held. The writers append through
// TJGdata's count t_MemN: a record is written at t_MemN, after dropping any
// record held at or beyond it (so that lowering t_MemN takes records back).
class TJwwReply {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::u16string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::u16string;

    const_iterator() = default;
    const_iterator(const TJwwReply* r, size_t i) : r_(r), i_(i) {}
    std::u16string operator*() const { return (*r_)[i_]; }
    std::u16string operator[](difference_type n) const { return (*r_)[i_ + n]; }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { const_iterator t = *this; ++i_; return t; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { const_iterator t = *this; --i_; return t; }
    const_iterator& operator+=(difference_type n) { i_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { i_ -= n; return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    const TJwwReply* r_ = nullptr;
    size_t i_ = 0;
  };

  TJwwReply() = default;
  TJwwReply(const TJwwReply&) = delete;
  TJwwReply& operator=(const TJwwReply&) = delete;
  ~TJwwReply();

  std::u16string operator[](size_t i) const;
  size_t size() const { return (Count() + 999) / 1000 * 1000; }
  bool empty() const { return data_ == nullptr && start_.empty(); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, Count()); }

  // The records held, their bytes, and record i as stored (the empty view
  // beyond them).
  size_t Count() const { return start_.size(); }
  size_t ByteCount() const { return used_; }
  std::string_view Bytes(size_t i) const {
    if (i >= start_.size()) return {};
    const size_t e = i + 1 < start_.size() ? start_[i + 1] : used_;
    return std::string_view(data_ + start_[i], e - start_[i]);
  }
  // Makes record i the text s (records before it that are not held yet are
  // empty); records after it are kept.
  void Set(size_t i, std::u16string_view s);
  // Keeps the first n records (no more than are held).
  void Truncate(size_t n);
  // Room for records more records of bytes more bytes in all, so that a writer
  // that knows its output appends without moving the arena.
  void Reserve(size_t records, size_t bytes);
  // Drops every record and releases the memory.
  void clear();

  // Appending as record i: drops what is held at or beyond i, pads with empty
  // records up to i. AppendBytes takes generalized UTF-8.
  void Append(size_t i, std::u16string_view s);
  void AppendBytes(size_t i, std::string_view bytes);
  // Room for n bytes at the end of the arena, for a record under construction:
  // write up to n bytes at the returned pointer, then Close(end) makes the
  // bytes up to end record i.
  char* Open(size_t i, size_t n);
  void Close(char* end) { used_ = static_cast<size_t>(end - data_); }

 private:
  void Grow(size_t n);
  void Resize(size_t bytes);  // the arena becomes at least bytes long
  void ReserveOffsets(size_t n);  // room for n records' offsets

  char* data_ = nullptr;      // the arena, a block of the platform's that grows in place
  size_t used_ = 0;           // bytes of the records held
  size_t cap_ = 0;            // bytes of the arena
  TJwwOffsets<uint32_t> start_;  // per record: where it begins
};

// --- The store ------------------------------------------------------------------

class TMyFloatTexts;

class TJGdata {
 public:
  // Working state. The reader keeps its current attributes here; S_Init turns
  // them into the writer's record of the values last written (the change
  // rule); the A_ setters set them for entities built in memory. Public so that
  // tests and the --dump tool can see them; clients should not write them.
  bool w_FlgLGrp = false, w_FlgLay = false, w_FlgCol = false, w_FlgLtp = false,
       w_FlgWid = false, w_FlgMjs = false, w_FlgMbs = false, w_FlgFont = false,
       w_FlgPCol = false, w_FlgSCol = false;
  int32_t w_IPNo = 0;
  int32_t w_LGrp = 0;
  int32_t w_Lay = 0;
  int32_t w_Col = 0;
  int32_t w_Ltp = 0;
  int32_t w_Wid = 0;
  int32_t w_Mjs = 0;
  double w_MjsW = 0.0, w_MjsH = 0.0, w_MjsD = 0.0;
  int32_t w_MjsC = 0;
  int32_t w_Mbs = 0;
  std::u16string w_Font;
  int32_t w_Attr = 0;
  int32_t w_CrvNo = 0;
  bool w_CrvFl = false;
  bool w_DimFl = false;
  int32_t w_PtCol = 0;
  int32_t w_SlCol = 0;

  // Public data.
  bool MojiCode = false;  // the exchange file began with the UTF-8 mark
  double Jikukaku = 0.0;
  std::u16string ZumenFile;
  std::array<double, 16> LGrpScale{};
  double ZumenXsize = 0.0, ZumenYsize = 0.0;
  std::array<TJwwMojisyu, 11> Mojisyu{};  // text kinds 1-10; element 0 unused
  std::array<int32_t, 356> RGB{};
  bool Zusun = false;  // the file held "bz"
  double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;
  int32_t CurLGrp = 0, CurLay = 0, CurCol = 0, CurLtp = 0, CurWid = 0, CurMjs = 0;
  double CurMjsW = 0.0, CurMjsH = 0.0, CurMjsD = 0.0;
  int32_t CurMjsC = 0;
  std::u16string CurFont;
  std::vector<TJwwIndPoint> IPoints;  // length 100; element n is point n
  int32_t IPointN = 0;
  bool WidF = false;  // the file held an "lw" record
  std::vector<int32_t> LGrpStat;       // 16
  std::vector<std::u16string> LGrpName;  // 16
  std::vector<int32_t> LayStat;        // 256, index group*16 + layer
  std::vector<std::u16string> LayName;   // 256

  int32_t EntN = 0;
  std::vector<TJwwEntNo> EntNo;
  int32_t EntLineN = 0;
  std::vector<TJwwEntLine> EntLine;
  TJwwEntLine EntSunLine;  // dimension line held between "msg" and its text
  int32_t EntCircN = 0;
  std::vector<TJwwEntCircle> EntCirc;
  int32_t EntArcN = 0;
  std::vector<TJwwEntArc> EntArc;
  int32_t EntTextN = 0;
  std::vector<TJwwEntText> EntText;
  int32_t EntPntN = 0;
  std::vector<TJwwEntPnt> EntPnt;
  int32_t EntMarkN = 0;
  std::vector<TJwwEntMark> EntMark;
  int32_t EntDimN = 0;
  std::vector<TJwwEntDim> EntDim;
  int32_t EntBlkN = 0;
  std::vector<TJwwEntBlk> EntBlk;
  int32_t EntSld2N = 0;
  std::vector<TJwwEntSld2> EntSld2;
  int32_t EntSld3N = 0;
  std::vector<TJwwEntSld3> EntSld3;
  int32_t EntSld4N = 0;
  std::vector<TJwwEntSld4> EntSld4;
  int32_t EntSldCN = 0;
  std::vector<TJwwEntSldC> EntSldC;
  int32_t EntSldEN = 0;
  std::vector<TJwwEntSldC> EntSldE;
  int32_t EntSldON = 0;
  std::vector<TJwwEntSldD> EntSldO;
  int32_t EntSldGN = 0;
  std::vector<TJwwEntSldD> EntSldG;

  int32_t t_MemN = 0;
  TJwwReply t_Mem;                    // the reply, one record per line (TJwwReply above)
  int32_t t_PLineN = 0;
  std::vector<TJwwPLine> t_PLine;     // the polyline segment buffer

  int32_t aCol = 0;   // RGB of the colour last set through A_Col, A_Mjs, A_PCol
  int32_t aSCol = 0;  // RGB of the solid colour last set through A_SCol, A_SColRGB

  // --- Store (JwwStore.cpp) ---
  TJGdata();   // Create: every field zero, then DataInit
  ~TJGdata();  // Destroy: DataFree
  TJGdata(const TJGdata&) = delete;
  TJGdata& operator=(const TJGdata&) = delete;
  void DataInit();
  void DataFree();
  void StopJwwGaibu();

  // --- Reader (JwwReader.cpp) ---
  // Reads the exchange file into the store, appending; true when the file was read.
  bool OpenTempFile(const std::u16string& fn);

  // --- Reply file (JwwWriter.cpp) ---
  // Writes the reply buffer over fn ("hq" when empty); false when the save
  // failed (the file of that name is then deleted).
  bool SaveTempFile(const std::u16string& fn);
  // Hands the bytes SaveTempFile would save to write, in order and in pieces,
  // for a stream such as standard output; false once write returns false.
  bool SaveTempFileTo(const std::function<bool(std::string_view)>& write) const;

  static void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);

  // --- Attribute records (JwwWriter.cpp) ---
  void S_Init();
  void SendMem(const std::u16string& s);
  void S_Comment(const std::u16string& s);
  void S_Area();
  void S_LGrp(int32_t lgrp);
  void S_Lay(int32_t lay);
  void S_Col(int32_t col, int32_t mode);
  void S_Ltp(int32_t ltp, int32_t mode);
  void S_Wid(int32_t wid);
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void S_Mbs(int32_t mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int32_t col, int32_t mode);
  void S_SCol(int32_t col);
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  void S_Attr(int32_t att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

  // --- Line, point, circle and arc records (JwwWriterEnt.cpp) ---
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLine();
  void S_PLineReset();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  // Whether S_Line, S_Circle and S_Arc write a record for these values: each
  // drops degenerate geometry (end points that coincide, a radius or a
  // flattening within 1e-10) without one.
  static bool LineRecorded(double x1, double y1, double x2, double y2);
  static bool CircleRecorded(double r);
  static bool ArcRecorded(double r, double h);

  // --- Text, dimension and solid records (JwwWriterEnt.cpp) ---
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
             double tx2, double ty2, const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3,
                double x4, double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);

  // --- Replay (JwwReplay.cpp) ---
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                int32_t a7, int32_t a8);
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                 int32_t a7, int32_t a8);

  // --- Building entities in memory (JwwBuilder.cpp) ---
  void A_LGrp(int32_t lgrp);
  void A_Lay(int32_t lay);
  void A_Col(int32_t col, int32_t mode);
  void A_Ltp(int32_t ltp, int32_t mode);
  void A_Wid(int32_t wid);
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void A_Mbs(int32_t mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int32_t col, int32_t mode);
  void A_SCol(int32_t col);
  void A_SColRGB(int32_t r, int32_t g, int32_t b);
  void A_Attr(int32_t att);

  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(TJwwEntAttr at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  void A_Mark(TJwwEntAttr at, double ax, double ay, double abai, double aang, int32_t acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(TJwwEntAttr at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(TJwwEntAttr at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Text(TJwwEntAttr at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
             double tx2, double ty2, const std::u16string& m);
  void A_Dim(TJwwEntAttr at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                double ax4, double ay4);
  void A_Solid4(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                double ada, int32_t acod);
  void A_SolidC(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                double ada, int32_t acod);
  void A_SolidD(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                double ada, double ari);
  void A_SolidO(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                double ada, double ari);
  void A_SolidG(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

  // Appends one element to a growable array: the count grows by one and, when
  // it becomes 1, 1001, 2001, ..., the length becomes count + 999. Returns the
  // new (zeroed) element.
  template <class T>
  static T& AppendSlot(std::vector<T>& arr, int32_t& count) {
    ++count;
    if (count % 1000 == 1) {
      const size_t length = static_cast<size_t>(count) + 999;
      if (length > arr.capacity()) {
        // The least 1000 * 2^k elements that take them, as the array's own
        // doubling from 1000 would give, so that an array of one length
        // always gets the same room, whatever it grew from.
        size_t room = 1000;
        while (room < length) room *= 2;
        MoveSlots(arr, room);
      }
      arr.resize(length);
    }
    return arr[static_cast<size_t>(count) - 1];
  }

 private:
  // Moves the elements of arr to new memory of room elements or more (rounded
  // up by LargeSlotCount to whole large pages). The new memory is asked for in
  // large pages before the elements are moved into it, so that a store of
  // millions of entities is faulted in a large page at a time instead of every
  // 4 KiB, twice over (once by the move, once by the new elements).
  template <class T>
  static void MoveSlots(std::vector<T>& arr, size_t room) {
    std::vector<T> grown;
    grown.reserve(LargeSlotCount(room, sizeof(T)));
    AdviseLargeSlots(grown.data(), grown.capacity() * sizeof(T));
    grown.insert(grown.end(), std::make_move_iterator(arr.begin()),
                 std::make_move_iterator(arr.end()));
    arr.swap(grown);
  }
  // The platform's large-page hint for memory not written yet, and the count
  // of elements that fills large pages (vexa::AdviseLargePages, LargeCount).
  static void AdviseLargeSlots(const void* p, size_t bytes);
  static size_t LargeSlotCount(size_t n, size_t size);

  // The number texts of the records written last, made on first use: a
  // trace or a replay writes the corners of neighbouring solids again and
  // again, and their texts are copied from here.
  std::unique_ptr<TMyFloatTexts> number_texts_;
  TMyFloatTexts& NumberTexts();

  void AddEntNo(int32_t yn, int32_t no);
  // Appends one element of kind K: its entry in EntNo, then the element
  // (zeroed) in the kind's array; defined after the kind table below.
  template <TJwwKind K>
  auto& AppendEntity();
  void SetEntAttr(TJwwEntAttr& att);
  void SetTextKind(TJwwEntText& t) const;
  // Reader internals (JwwReader.cpp): the token table of one line, and the
  // record table in two halves (header and attribute records; entity records).
  struct TReadState;
  // The counts of the order list and of every kind's array, in this order.
  using TSlotCounts = std::array<int32_t, kLastKind - kFirstKind + 2>;
  TSlotCounts SlotCounts() const;
  // Room for what the rest of a file brings when it goes on as its part read
  // so far did: every array grown by more times what it gained since before.
  // Nothing is reserved when that would come to more than budget bytes.
  void ReserveSlots(const TSlotCounts& before, double more, double budget);
  void ReadRecord(TReadState& rs);
  bool ReadAttrRecord(TReadState& rs);
  bool ReadEntityRecord(TReadState& rs);
  int32_t ConvCol(int32_t col);
  // The text kind of S_Mjs and A_Mjs: the colour through ConvCol in mode 1, and
  // a kind outside 0-10 replaced by the host's current kind and, when that is
  // the free size, by its current sizes and colour.
  void ResolveMjs(int32_t& mjs, double& mw, double& mh, double& md, int32_t& col,
                  int32_t mode);
  int32_t ConvLtp(int32_t ltp);
  static int32_t ColToRGB(int32_t col);
};

// --- The kind table ---------------------------------------------------------------
//
// Every entity kind with its code, its array and count in the store, and its
// name (the part of its fields' names between "Ent" and "N"). Whatever works on
// every kind (growth and release of the store, the replay, the dump, checks of a
// store) walks this table with ForEachKind or looks up one EntNo entry with
// VisitEntNo, so that a new kind is one row here beside its struct, its reader
// rule and its writer.

template <TJwwKind K>
using TJwwKindTag = std::integral_constant<TJwwKind, K>;
template <TJwwKind K>
inline constexpr TJwwKindTag<K> kKind{};

// A kind's array and count in a store, const or not, and the kind's name.
template <class Arr, class Count>
struct TJwwKindRow {
  Arr& arr;
  Count& count;
  const char* name;
};

template <class Arr, class Count>
TJwwKindRow<Arr, Count> MakeKindRow(Arr& arr, Count& count, const char* name) {
  return {arr, count, name};
}

// The rows, one per kind code. Store is TJGdata or const TJGdata.
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykLine>) { return MakeKindRow(d.EntLine, d.EntLineN, "Line"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykCirc>) { return MakeKindRow(d.EntCirc, d.EntCircN, "Circ"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykArc>) { return MakeKindRow(d.EntArc, d.EntArcN, "Arc"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykText>) { return MakeKindRow(d.EntText, d.EntTextN, "Text"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykPnt>) { return MakeKindRow(d.EntPnt, d.EntPntN, "Pnt"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykMark>) { return MakeKindRow(d.EntMark, d.EntMarkN, "Mark"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykDim>) { return MakeKindRow(d.EntDim, d.EntDimN, "Dim"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykBlk>) { return MakeKindRow(d.EntBlk, d.EntBlkN, "Blk"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykSld2>) { return MakeKindRow(d.EntSld2, d.EntSld2N, "Sld2"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykSld3>) { return MakeKindRow(d.EntSld3, d.EntSld3N, "Sld3"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykSld4>) { return MakeKindRow(d.EntSld4, d.EntSld4N, "Sld4"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykSldC>) { return MakeKindRow(d.EntSldC, d.EntSldCN, "SldC"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykSldE>) { return MakeKindRow(d.EntSldE, d.EntSldEN, "SldE"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykSldO>) { return MakeKindRow(d.EntSldO, d.EntSldON, "SldO"); }
template <class Store> auto KindRow(Store& d, TJwwKindTag<ykSldG>) { return MakeKindRow(d.EntSldG, d.EntSldGN, "SldG"); }

// Calls visit(kind, row) for every kind in the order of the codes; kind is a
// TJwwKindTag, so that the visitor can tell the kinds apart at compile time
// (decltype(kind)::value) even where two share a struct.
template <class Store, class Visit>
void ForEachKind(Store& d, Visit&& visit) {
  [&]<int32_t... I>(std::integer_sequence<int32_t, I...>) {
    (visit(TJwwKindTag<static_cast<TJwwKind>(kFirstKind + I)>{},
           KindRow(d, TJwwKindTag<static_cast<TJwwKind>(kFirstKind + I)>{})),
     ...);
  }(std::make_integer_sequence<int32_t, kLastKind - kFirstKind + 1>{});
}

// The used part of a store array: its count, but never beyond its length.
template <class T>
size_t UsedCount(const std::vector<T>& arr, int32_t count) {
  return count <= 0 ? 0 : std::min(static_cast<size_t>(count), arr.size());
}

// Element no of an array with the given count, or null when no lies outside
// the used part.
template <class T>
T* UsedAt(std::vector<T>& arr, int32_t count, int32_t no) {
  return no >= 0 && static_cast<size_t>(no) < UsedCount(arr, count) ? &arr[static_cast<size_t>(no)]
                                                                     : nullptr;
}
template <class T>
const T* UsedAt(const std::vector<T>& arr, int32_t count, int32_t no) {
  return no >= 0 && static_cast<size_t>(no) < UsedCount(arr, count) ? &arr[static_cast<size_t>(no)]
                                                                     : nullptr;
}

// Calls visit(kind, element) for the element an entry of EntNo names. False,
// and nothing called, for an unknown kind code or an index outside the used
// part of the kind's array.
template <class Store, class Visit>
bool VisitEntNo(Store& d, const TJwwEntNo& e, Visit&& visit) {
  bool visited = false;
  ForEachKind(d, [&](auto kind, auto row) {
    if (e.yn != decltype(kind)::value) return;
    if (auto* x = UsedAt(row.arr, row.count, e.no)) {
      visit(kind, *x);
      visited = true;
    }
  });
  return visited;
}

template <TJwwKind K>
auto& TJGdata::AppendEntity() {
  auto row = KindRow(*this, TJwwKindTag<K>{});
  AddEntNo(K, row.count);
  return AppendSlot(row.arr, row.count);
}
