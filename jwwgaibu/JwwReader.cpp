// The reader of the exchange file: OpenTempFile reads JWC_TEMP.TXT line by
// line, splits each line into tokens and applies the first rule of the record
// table that matches (ReadRecord).
//
// Reading takes time linear in the file's size (one pass: a second thread
// decodes the lines and splits them into chunks of tokens while this one
// reads their records in order, and no more than three chunks are held at a
// time) and never trusts the file: every index taken from it (layer numbers, indicated point numbers,
// text kinds, colour table positions) is range-checked, counts saturate
// instead of overflowing, and a line that fits no rule is ignored.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "FileSystem.h"
#include "JwwGaibu.h"
#include "JwwShape.h"
#include "MyFunc.h"
#include "TextFile.h"

namespace {

using Sv = std::u16string_view;
using namespace std::string_view_literals;

constexpr int32_t kMaxTokens = 400;  // places in the token table

// Entities are appended only while the order list can still grow by a chunk of
// 1000 without overflowing its 32-bit count.
constexpr int32_t kMaxEntities = INT32_MAX - 1000;

// A hexadecimal digit of either case as 0-15, or 0 for anything else.
int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

void SaturatingIncrement(int32_t& n) {
  if (n < INT32_MAX) ++n;
}

// Index of a text record code in the variant list (the TJwwEntText::no), or -1.
int32_t TextVariant(Sv code) {
  for (int32_t i = 0; i < 10; ++i)
    if (code == jwwshape::kTextCodes[i]) return i;
  return -1;
}

}  // namespace

// Lines split into tokens ahead of reading their records: the tokens' text
// back to back, and for every line where its token offsets and numbers begin
// and how many tokens it has. Every token is also converted as a number when
// it is split, so that the conversions of a big file run beside the records'
// reading (see OpenTempFile); a token that is no number just converts to 0.
namespace {

struct TTokenChunk {
  struct TLine {
    size_t start;   // its first offset in start, and count + 1 of them
    size_t num;     // its first number in num
    int32_t count;  // its tokens
  };
  std::u16string text;
  std::vector<size_t> start;
  std::vector<double> num;
  std::vector<TLine> lines;
  size_t units = 0;  // code units of its lines with two for each line break

  // Lines and text a chunk takes before it is handed on.
  static constexpr size_t kLines = 4096;
  static constexpr size_t kText = size_t{1} << 18;
  bool Full() const { return lines.size() >= kLines || text.size() >= kText; }

  void Clear() {
    units = 0;
    text.clear();
    start.clear();
    num.clear();
    lines.clear();
  }

  // Splits a line into tokens, one UTF-16 code unit at a time:
  // - in split mode (the start of every line) a double quote switches to
  //   rest-of-line mode and is dropped; an equals sign is kept and switches too;
  //   spaces and tabs end a non-empty token and are otherwise skipped, so runs
  //   of blanks count once and leading blanks not at all;
  // - other code units below U+0020, and tabs in rest-of-line mode, are dropped;
  // - every other unit (surrogates, paired or lone, and half-width katakana
  //   included) is appended to the current token, so a pair stays whole.
  // A line that ends in a blank has an empty last token, which is counted.
  // A line has at most 400 tokens: at the 401st the rest of the line is
  // dropped.
  void Add(Sv line) {
    // Tokens never hold more units than the line, so the text grows once and
    // is written through a pointer.
    const size_t n = line.size();
    units += n + 2;
    const size_t base = text.size();
    text.resize(base + n);
    const char16_t* const in = line.data();
    char16_t* const first = text.data();
    char16_t* out = first + base;
    const size_t at = start.size();
    start.push_back(base);
    size_t i = 0;
    for (; i < n; ++i) {
      const char16_t c = in[i];
      if (c > u' ' && c != u'"' && c != u'=') {  // most units: part of a token
        *out++ = c;
        continue;
      }
      if (c == u' ' || c == u'\t') {
        const size_t end = static_cast<size_t>(out - first);
        if (end > start.back()) {
          if (start.size() - at == kMaxTokens) {
            i = n;  // the rest is dropped
            break;
          }
          start.push_back(end);
        }
        continue;
      }
      if (c == u'"' || c == u'=') {
        if (c == u'=') *out++ = c;
        ++i;
        break;  // rest-of-line mode
      }
    }
    for (; i < n; ++i) {
      if (in[i] >= 0x20) *out++ = in[i];
    }
    const size_t end = static_cast<size_t>(out - first);
    text.resize(end);
    start.push_back(end);
    const int32_t count = static_cast<int32_t>(start.size() - at - 1);
    lines.push_back(TLine{at, num.size(), count});
    for (size_t k = at; k + 1 < start.size(); ++k) {
      num.push_back(MyStrToFloat(text.data() + start[k], start[k + 1] - start[k]));
    }
  }
};

}  // namespace

// The token table of one line of a chunk, as the record rules read it. Tokens
// that do not exist read as empty text.
struct TJGdata::TReadState {
  const char16_t* text = nullptr;
  const size_t* start = nullptr;  // count + 1 offsets into text
  const double* num = nullptr;    // per token: its text as a number
  int32_t count = 0;              // the token count of the line
  std::u16string scratch;         // reused for the integer conversions

  void Point(const TTokenChunk& chunk, const TTokenChunk::TLine& line) {
    text = chunk.text.data();
    start = chunk.start.data() + line.start;
    num = chunk.num.data() + line.num;
    count = line.count;
  }

  Sv Tok(int32_t k) const {
    if (k < 0 || k >= count) return Sv();
    return Sv(text + start[k], start[k + 1] - start[k]);
  }
  std::u16string Str(int32_t k) const { return std::u16string(Tok(k)); }
  // A token that does not exist reads as 0, as the empty text converts.
  double Num(int32_t k) const { return k < 0 || k >= count ? 0.0 : num[k]; }
  int32_t Int(int32_t k) { return IntOf(Tok(k)); }
  int32_t IntOf(Sv s) {
    scratch.assign(s);
    return MyStrToInt(scratch);
  }
};

namespace {

// Hands chunks of split lines from the thread that decodes and splits the file
// to the one that reads the records, in order. Three chunks go round: while
// the records of one are read, the next is filled.
class TChunkPipe {
 public:
  TChunkPipe() {
    for (auto& c : chunks_) free_.push_back(&c);
  }

  // Splitting side: an empty chunk to fill; nullptr once the reading side
  // has stopped.
  TTokenChunk* Empty() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !free_.empty(); });
    if (stopped_) return nullptr;
    TTokenChunk* c = free_.front();
    free_.pop_front();
    return c;
  }
  void Filled(TTokenChunk* c) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      full_.push_back(c);
    }
    changed_.notify_all();
  }
  // No more chunks: ok and utf8Bom as the file's read ended, or the
  // exception that ended it.
  void Finish(bool ok, bool utf8Bom, std::exception_ptr error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
      ok_ = ok;
      utf8Bom_ = utf8Bom;
      error_ = error;
    }
    changed_.notify_all();
  }

  // Reading side: the next filled chunk, nullptr after the last.
  TTokenChunk* Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return finished_ || !full_.empty(); });
    if (full_.empty()) return nullptr;
    TTokenChunk* c = full_.front();
    full_.pop_front();
    return c;
  }
  void Done(TTokenChunk* c) {
    c->Clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(c);
    }
    changed_.notify_all();
  }
  // The reading side stops early (its record reading threw).
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  // After the last chunk: how the read ended (rethrows its exception).
  bool Result(bool& utf8Bom) const {
    if (error_) std::rethrow_exception(error_);
    utf8Bom = utf8Bom_;
    return ok_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  TTokenChunk chunks_[3];
  std::deque<TTokenChunk*> free_, full_;
  bool stopped_ = false, finished_ = false, ok_ = false, utf8Bom_ = false;
  std::exception_ptr error_;
};

// Thrown through the line reader to end it when the reading side stopped.
struct TPipeStopped {};

// Decodes the file and splits its lines into *chunk. Each chunk that gets
// full goes to full(chunk), which gives the chunk to fill next, or nullptr to
// stop; the last chunk, filled in part, is left in *chunk for the caller.
template <class Full>
bool SplitLines(const std::u16string& fn, bool& utf8Bom, TTokenChunk*& chunk, Full&& full) {
  return vexa::ForEachTextLine(fn, utf8Bom, [&](Sv line) {
    chunk->Add(line);
    if (!chunk->Full()) return;
    chunk = full(chunk);
    if (chunk == nullptr) throw TPipeStopped{};
  });
}

}  // namespace

TJGdata::TSlotCounts TJGdata::SlotCounts() const {
  TSlotCounts counts{};
  counts[0] = EntN;
  size_t k = 1;
  ForEachKind(*this, [&](auto, auto row) { counts[k++] = row.count; });
  return counts;
}

void TJGdata::ReserveSlots(const TSlotCounts& before, double more, double budget) {
  const TSlotCounts now = SlotCounts();
  // Elements wanted by each array that gained some: what it holds, what it
  // gained times more and a twentieth again, and a step of 1000.
  std::array<double, std::tuple_size_v<TSlotCounts>> want{};
  double bytes = 0;
  size_t k = 0;
  auto plan = [&](size_t size) {
    const double gained = now[k] > before[k] ? static_cast<double>(now[k] - before[k]) : 0.0;
    if (gained > 0) want[k] = static_cast<double>(now[k]) + gained * more * 1.05 + 1000;
    bytes += want[k] * static_cast<double>(size);
    ++k;
  };
  plan(sizeof(TJwwEntNo));
  ForEachKind(*this, [&](auto, auto row) { plan(sizeof(row.arr[0])); });
  if (bytes > budget) return;
  auto reserve = [&](auto& arr) {
    const double n = std::min(want[k++], static_cast<double>(kMaxEntities));
    if (n > static_cast<double>(arr.capacity())) MoveSlots(arr, static_cast<size_t>(n));
  };
  k = 0;
  reserve(EntNo);
  ForEachKind(*this, [&](auto, auto row) { reserve(row.arr); });
}

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  if (fn.empty() || !MyFileExists(fn)) return false;
  TReadState rs;
  // After the first chunk, when the file goes on, the store's arrays get room
  // for the whole file at once, as the rest of the file is expected to bring
  // what its first part did (from the file's size), so that they are not
  // copied at every doubling. More room than four times the file's size is
  // not reserved (solids of short numbers take about that much); where the
  // guess falls short, the arrays grow as they would.
  const TSlotCounts before = SlotCounts();
  const double fileBytes = static_cast<double>(vexa::FileSize(fn));
  bool first = true;
  auto readChunk = [&](const TTokenChunk& chunk) {
    for (const TTokenChunk::TLine& line : chunk.lines) {
      rs.Point(chunk, line);
      ReadRecord(rs);
    }
    if (first && chunk.Full() && chunk.units > 0) {
      const double read = static_cast<double>(chunk.units);
      if (fileBytes > read) ReserveSlots(before, (fileBytes - read) / read, 4 * fileBytes);
    }
    first = false;
  };

  // The file is decoded and split into tokens on a second thread while this
  // one reads the records, chunk by chunk and in order: the store ends up the
  // same as when one thread does both.
  TChunkPipe pipe;
  auto split = [&pipe, &fn] {
    bool ok = false, utf8Bom = false;
    std::exception_ptr error;
    try {
      TTokenChunk* chunk = pipe.Empty();
      if (chunk == nullptr) throw TPipeStopped{};
      ok = SplitLines(fn, utf8Bom, chunk, [&pipe](TTokenChunk* full) {
        pipe.Filled(full);
        return pipe.Empty();
      });
      pipe.Filled(chunk);
    } catch (const TPipeStopped&) {
    } catch (...) {
      error = std::current_exception();
    }
    pipe.Finish(ok, utf8Bom, error);
  };
  std::thread splitter;
  try {
    splitter = std::thread(split);
  } catch (const std::system_error&) {
    // No second thread to be had: one thread splits and reads in turn.
    TTokenChunk only;
    TTokenChunk* chunk = &only;
    bool utf8Bom = false;
    const bool ok = SplitLines(fn, utf8Bom, chunk, [&](TTokenChunk* full) {
      readChunk(*full);
      full->Clear();
      return full;
    });
    readChunk(only);
    MojiCode = ok && utf8Bom;
    return ok;
  }
  try {
    while (TTokenChunk* chunk = pipe.Next()) {
      readChunk(*chunk);
      pipe.Done(chunk);
    }
  } catch (...) {
    pipe.Stop();
    splitter.join();
    throw;
  }
  splitter.join();
  bool utf8Bom = false;
  const bool ok = pipe.Result(utf8Bom);
  MojiCode = ok && utf8Bom;
  return ok;
}

void TJGdata::ReadRecord(TReadState& rs) {
  if (rs.count == 1 && rs.Tok(0).empty()) return;  // empty, or blanks only
  if (ReadAttrRecord(rs)) return;
  ReadEntityRecord(rs);
}

// Rules 1-32: header and attribute records. True when a rule took the line.
bool TJGdata::ReadAttrRecord(TReadState& rs) {
  const Sv t0 = rs.Tok(0);
  const int32_t n = rs.count;
  auto begins = [&](Sv code) { return t0.substr(0, code.size()) == code; };
  auto fromIndex = [&](size_t i) { return i < t0.size() ? t0.substr(i) : Sv(); };
  auto charAt = [&](size_t i) -> char16_t { return i < t0.size() ? t0[i] : u'\0'; };
  auto layerIndex = [&]() -> int32_t {  // index of the current layer, -1 if none
    if (w_LGrp < 0 || w_LGrp > 15 || w_Lay < 0 || w_Lay > 15) return -1;
    return w_LGrp * 16 + w_Lay;
  };
  // "lgn", "lyn": the text after the code, then each further token after one space.
  auto joinedName = [&]() {
    std::u16string name(fromIndex(3));
    for (int32_t k = 1; k < n; ++k) {
      name.push_back(u' ');
      name.append(rs.Tok(k));
    }
    return name;
  };

  // 1: the drawing's file name, everything after "file=".
  if (t0.find(u"file="sv) != Sv::npos) {
    ZumenFile.assign(fromIndex(5));
    return true;
  }
  // Every further rule wants one of these first letters; most lines, those of
  // entities, leave here.
  if (t0.empty() || u"hblczpm#"sv.find(t0[0]) == Sv::npos) return false;
  // 2-11: header records.
  if (t0 == u"hk"sv && n >= 2) {
    Jikukaku = rs.Num(1);
    return true;
  }
  if (t0 == u"hs"sv && n >= 17) {
    for (int32_t k = 1; k <= 16; ++k) LGrpScale[k - 1] = rs.Num(k);
    return true;
  }
  if (t0 == u"hzs"sv && n >= 3) {
    ZumenXsize = rs.Num(1);
    ZumenYsize = rs.Num(2);
    return true;
  }
  if (t0 == u"hcw"sv && n >= 11) {
    for (int32_t k = 1; k <= 10; ++k) Mojisyu[k].mw = rs.Num(k);
    return true;
  }
  if (t0 == u"hch"sv && n >= 11) {
    for (int32_t k = 1; k <= 10; ++k) Mojisyu[k].mh = rs.Num(k);
    return true;
  }
  if (t0 == u"hcd"sv && n >= 11) {
    for (int32_t k = 1; k <= 10; ++k) Mojisyu[k].md = rs.Num(k);
    return true;
  }
  if (t0 == u"hcc"sv && n >= 11) {
    for (int32_t k = 1; k <= 10; ++k) Mojisyu[k].mc = rs.Int(k);
    return true;
  }
  if (t0 == u"bz"sv) {
    Zusun = true;
    return true;
  }
  if (t0 == u"hn"sv && n >= 5) {
    AreaX1 = rs.Num(1);
    AreaY1 = rs.Num(2);
    AreaX2 = rs.Num(3);
    AreaY2 = rs.Num(4);
    return true;
  }
  if (t0 == u"hrgb"sv && n >= 9) {
    // Values beyond the table's 356 places are ignored.
    const int32_t last = std::min<int32_t>(n - 1, static_cast<int32_t>(RGB.size()));
    for (int32_t k = 1; k <= last; ++k) RGB[k - 1] = rs.Int(k);
    return true;
  }
  // 12-13: names of the current layer group and layer.
  if (begins(u"lgn"sv)) {
    if (w_LGrp >= 0 && w_LGrp <= 15) LGrpName[w_LGrp] = joinedName();
    return true;
  }
  if (begins(u"lyn"sv)) {
    if (const int32_t i = layerIndex(); i >= 0) LayName[i] = joinedName();
    return true;
  }
  // 14-21: modal attributes. The first record of each kind is also the host's
  // current setting (the Cur fields). Each of them closes a curve group.
  if (begins(u"lg"sv)) {
    const int32_t b = HexDigit(charAt(2));
    if (w_FlgLGrp) {
      CurLGrp = b;
      w_FlgLGrp = false;
    }
    w_LGrp = b;
    if (n >= 2) LGrpStat[w_LGrp] = rs.Int(1);
    w_CrvFl = false;
    return true;
  }
  if (begins(u"ly"sv)) {
    const int32_t b = HexDigit(charAt(2));
    if (w_FlgLay) {
      CurLay = b;
      w_FlgLay = false;
    }
    w_Lay = b;
    if (n >= 2) {
      if (const int32_t i = layerIndex(); i >= 0) LayStat[i] = rs.Int(1);
    }
    w_CrvFl = false;
    return true;
  }
  if (begins(u"lc"sv)) {
    const int32_t b = rs.IntOf(fromIndex(2));
    if (w_FlgCol) {
      CurCol = b;
      w_FlgCol = false;
    }
    w_Col = b;
    if (b == 10 && n >= 2) w_SlCol = rs.Int(1);
    w_CrvFl = false;
    return true;
  }
  if (begins(u"lt"sv)) {
    const int32_t b = rs.IntOf(fromIndex(2));
    if (w_FlgLtp) {
      CurLtp = b;
      w_FlgLtp = false;
    }
    w_Ltp = b;
    w_CrvFl = false;
    return true;
  }
  if (begins(u"lw"sv)) {
    const int32_t b = rs.IntOf(fromIndex(2));
    if (w_FlgWid) {
      CurWid = b;
      w_FlgWid = false;
    }
    w_Wid = b;
    WidF = true;
    w_CrvFl = false;
    return true;
  }
  if (begins(u"cn$"sv)) {
    std::u16string font(fromIndex(3));
    if (CurFont.empty()) CurFont = font;
    w_Font = std::move(font);
    w_CrvFl = false;
    return true;
  }
  if (begins(u"cn"sv)) {
    const int32_t b = rs.IntOf(fromIndex(2));
    const bool freeSize = b == 0 && n >= 5;
    if (w_FlgMjs) {
      CurMjs = b;
      if (freeSize) {
        CurMjsW = rs.Num(1);
        CurMjsH = rs.Num(2);
        CurMjsD = rs.Num(3);
        CurMjsC = rs.Int(4);
      }
      w_FlgMjs = false;
    }
    w_Mjs = b;
    if (freeSize) {
      w_MjsW = rs.Num(1);
      w_MjsH = rs.Num(2);
      w_MjsD = rs.Num(3);
      w_MjsC = rs.Int(4);
    }
    w_CrvFl = false;
    return true;
  }
  if (begins(u"cc"sv)) {
    const char16_t c = charAt(2);
    w_Mbs = (c >= u'0' && c <= u'8') ? c - u'0' : 0;
    w_CrvFl = false;
    return true;
  }
  // 22-26: attribute bits of the next entity.
  if (t0.size() == 2 && t0[0] == u'z' && t0[1] >= u'1' && t0[1] <= u'5') {
    w_Attr |= 1 << (t0[1] - u'1');
    return true;
  }
  // 27-30: point colour, curve groups and dimensions.
  if (begins(u"pn"sv)) {
    w_PtCol = rs.IntOf(fromIndex(2));
    w_CrvFl = false;
    return true;
  }
  if (t0 == u"pl"sv) {
    SaturatingIncrement(w_CrvNo);
    w_CrvFl = true;
    w_DimFl = false;
    return true;
  }
  if (t0 == u"msg"sv) {
    w_DimFl = true;
    w_CrvFl = false;
    return true;
  }
  if (t0 == u"#"sv) {
    w_CrvFl = false;
    w_DimFl = false;
    return true;
  }
  // 31: an indicated point, "hp" + number + optional suffix, then x and y.
  if (begins(u"hp"sv) && n >= 3) {
    Sv s = fromIndex(2);
    int32_t sta = 0;
    static constexpr std::array<Sv, 4> kMarks = {u"-", u"ln", u"ci", u"ch"};
    for (size_t m = 0; m < kMarks.size(); ++m) {
      const size_t k = t0.find(kMarks[m]);
      if (k != Sv::npos && k >= 2) {
        s = t0.substr(2, k - 2);
        sta = static_cast<int32_t>(m) + 1;
      }
    }
    const int32_t no = rs.IntOf(s);
    if (no >= 1 && no <= 99) {
      IPoints[no] = TJwwIndPoint{true, rs.Num(1), rs.Num(2), sta};
      SaturatingIncrement(IPointN);
    }
    return true;
  }
  // 32: the indicated-point number of the next entity, "hhp" + number + suffix.
  if (begins(u"hhp"sv)) {
    size_t len = t0.size();
    for (Sv mark : {u"ln"sv, u"ci"sv, u"ch"sv}) {
      const size_t k = t0.find(mark);
      if (k != Sv::npos && k >= 3) len = k - 3;
    }
    w_IPNo = rs.IntOf(t0.substr(3, len));
    return true;
  }
  return false;
}

// Rules 33-46: entity records. True when a rule took the line.
bool TJGdata::ReadEntityRecord(TReadState& rs) {
  const Sv t0 = rs.Tok(0);
  const int32_t n = rs.count;
  if (EntN >= kMaxEntities) return false;

  // Appends one element of a kind: order list first, then the element with
  // the working attributes.
  auto append = [this](auto kind) -> auto& {
    auto& e = AppendEntity<decltype(kind)::value>();
    SetEntAttr(e.att);
    return e;
  };
  // After every entity but a bare line: the per-entity values are used up and
  // an open curve group or dimension is closed.
  auto entityDone = [this]() {
    w_Attr = 0;
    w_IPNo = 0;
    w_CrvFl = false;
    w_DimFl = false;
  };
  auto textFields = [&](TJwwEntText& t) {
    SetTextKind(t);
    t.x1 = rs.Num(1);
    t.y1 = rs.Num(2);
    t.x2 = rs.Num(3);
    t.y2 = rs.Num(4);
    t.fo = w_Font;
    t.st = rs.Str(5);
  };
  auto addSld2 = [&](double x1, double y1, double x2, double y2) {
    TJwwEntSld2& e = append(kKind<ykSld2>);
    e.Color = w_SlCol;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
  };
  auto addSld3 = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    TJwwEntSld3& e = append(kKind<ykSld3>);
    e.Color = w_SlCol;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.x3 = x3, e.y3 = y3;
  };
  auto roundSolid = [&](auto& e) {  // "sc", "se", "so", "sg" without their last value
    e.Color = w_SlCol;
    e.cx = rs.Num(1);
    e.cy = rs.Num(2);
    e.cr = rs.Num(3);
    e.he = rs.Num(4);
    e.ka = rs.Num(5);
    e.sa = rs.Num(6);
    e.da = rs.Num(7);
  };

  // 33-34: circle, arc.
  if (t0 == u"ci"sv && (n == 4 || n >= 8)) {
    if (n == 4) {
      TJwwEntCircle& e = append(kKind<ykCirc>);
      e.cx = rs.Num(1);
      e.cy = rs.Num(2);
      e.cr = rs.Num(3);
    } else {
      TJwwEntArc& e = append(kKind<ykArc>);
      e.cx = rs.Num(1);
      e.cy = rs.Num(2);
      e.cr = rs.Num(3);
      e.sa = rs.Num(4);
      e.ea = rs.Num(5);
      e.he = rs.Num(6);
      e.ka = rs.Num(7);
    }
    entityDone();
    return true;
  }
  // 35: text; "cs" while a dimension is open completes the dimension.
  if (const int32_t variant = TextVariant(t0); variant >= 0 && n >= 6) {
    if (w_DimFl && variant == 2) {
      TJwwEntDim& e = append(kKind<ykDim>);
      e.lin = EntSunLine;
      e.lin.CrvNo = 0;
      SetEntAttr(e.txt.att);
      e.txt.no = 2;
      textFields(e.txt);
    } else {
      TJwwEntText& e = append(kKind<ykText>);
      e.no = variant;
      textFields(e);
    }
    entityDone();
    return true;
  }
  // 36-37: point, mark; both take the point colour.
  if (t0 == u"pt"sv && (n == 3 || n >= 6)) {
    if (n == 3) {
      TJwwEntPnt& e = append(kKind<ykPnt>);
      e.px = rs.Num(1);
      e.py = rs.Num(2);
      e.att.Col = w_PtCol;
    } else {
      TJwwEntMark& e = append(kKind<ykMark>);
      e.px = rs.Num(1);
      e.py = rs.Num(2);
      e.att.Col = w_PtCol;
      e.bai = rs.Num(3);
      e.ang = rs.Num(4);
      e.cod = rs.Int(5);
    }
    entityDone();
    return true;
  }
  // 38: block reference.
  if (t0 == u"BL"sv && n >= 4) {
    TJwwEntBlk& e = append(kKind<ykBlk>);
    e.px = rs.Num(1);
    e.py = rs.Num(2);
    e.nam = rs.Str(3);
    entityDone();
    return true;
  }
  // 39-41: polygon solids. Coinciding corners reduce a solid to a smaller kind;
  // the first test that holds decides.
  if (t0 == u"sl"sv && (n == 5 || n == 7 || n >= 9)) {
    const int corners = n == 5 ? 2 : n == 7 ? 3 : 4;
    double x[4] = {}, y[4] = {};
    for (int k = 0; k < corners; ++k) {
      x[k] = rs.Num(1 + 2 * k);
      y[k] = rs.Num(2 + 2 * k);
    }
    const jwwshape::ReadShape r = jwwshape::ReduceRead(corners, x, y);
    if (r.corners == 2) {
      addSld2(x[r.i], y[r.i], x[r.j], y[r.j]);
    } else if (r.corners == 3) {
      addSld3(x[r.i], y[r.i], x[r.j], y[r.j], x[r.k], y[r.k]);
    } else {
      TJwwEntSld4& e = append(kKind<ykSld4>);
      e.Color = w_SlCol;
      e.x1 = x[0], e.y1 = y[0], e.x2 = x[1], e.y2 = y[1];
      e.x3 = x[2], e.y3 = y[2], e.x4 = x[3], e.y4 = y[3];
    }
    entityDone();
    return true;
  }
  // 42-45: circle solids and ring solids.
  if (n >= 9) {
    if (t0 == u"sc"sv || t0 == u"se"sv) {
      TJwwEntSldC& e = t0 == u"sc"sv ? append(kKind<ykSldC>)
                                   : append(kKind<ykSldE>);
      roundSolid(e);
      e.fl = rs.Int(8);
      entityDone();
      return true;
    }
    if (t0 == u"so"sv || t0 == u"sg"sv) {
      TJwwEntSldD& e = t0 == u"so"sv ? append(kKind<ykSldO>)
                                   : append(kKind<ykSldG>);
      roundSolid(e);
      e.ri = rs.Num(8);
      entityDone();
      return true;
    }
  }
  // 46: any other line of exactly four tokens is a line, normally four bare
  // numbers. While a dimension is open it is the dimension line, held apart
  // until the dimension's text arrives. Curve group and dimension stay open.
  if (n == 4) {
    TJwwEntLine* e = &EntSunLine;
    if (w_DimFl) {
      SetEntAttr(EntSunLine.att);
    } else {
      e = &append(kKind<ykLine>);
    }
    e->CrvNo = (!w_DimFl && w_CrvFl) ? w_CrvNo : 0;
    e->x1 = rs.Num(0);
    e->y1 = rs.Num(1);
    e->x2 = rs.Num(2);
    e->y2 = rs.Num(3);
    w_Attr = 0;
    w_IPNo = 0;
    return true;
  }
  return false;
}
