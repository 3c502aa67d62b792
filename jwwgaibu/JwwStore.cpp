// The store: construction, defaults, release, the order list.
#include "JwwGaibu.h"
#include "Memory.h"
#include "MyFunc.h"

using vexa::Release;

TJGdata::TJGdata() { DataInit(); }

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
  MojiCode = false;
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
  for (int i = 1; i <= 10; ++i) Mojisyu[i] = TJwwMojisyu{3.0, 3.0, 0.0, 2};
  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
  CurLGrp = 0;
  CurLay = 0;
  CurCol = 1;
  CurLtp = 1;
  CurWid = 0;
  CurMjs = 1;
  CurMjsW = 2.0;
  CurMjsH = 2.0;
  CurMjsD = 0.0;
  CurMjsC = 1;
  CurFont.clear();
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());
  IPoints.assign(100, TJwwIndPoint{});
  IPointN = 0;
  WidF = false;

  // The working state starts as the writer's initial state, with no entity
  // attributes pending and no polyline or dimension open.
  S_Init();
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;

  EntSunLine = TJwwEntLine{};
  EntSunLine.att.Col = 1;
  EntSunLine.att.Ltp = 1;
  EntSunLine.x2 = 1.0;

  EntN = 0;
  EntNo.clear();
  ForEachKind(*this, [](auto, auto row) {
    row.count = 0;
    row.arr.clear();
  });
  t_MemN = 0;
  t_Mem.clear();
  t_PLineN = 0;
  t_PLine.clear();
  aCol = 0;
  aSCol = 0;
}

void TJGdata::DataFree() {
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  Release(EntNo);
  ForEachKind(*this, [](auto, auto row) { Release(row.arr); });
  t_Mem.clear();
  Release(t_PLine);
}

void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  t_Mem.clear();
}

void TJGdata::AdviseLargeSlots(const void* p, size_t bytes) { vexa::AdviseLargePages(p, bytes); }

size_t TJGdata::LargeSlotCount(size_t n, size_t size) { return vexa::LargeCount(n, size); }

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) { a1 = a2; }

void TJGdata::AddEntNo(int32_t yn, int32_t no) {
  TJwwEntNo& e = AppendSlot(EntNo, EntN);
  e.yn = yn;
  e.no = no;
}

void TJGdata::SetEntAttr(TJwwEntAttr& att) {
  att.IPNo = w_IPNo;
  att.LGrp = w_LGrp;
  att.Lay = w_Lay;
  att.Col = w_Col;
  att.Ltp = w_Ltp;
  att.Wid = w_Wid;
  att.Attr = w_Attr;
}

// Text kind, sizes and colour of a new text from the working attributes:
// kinds 1 to 10 take the host's table, any other kind the free size. The
// reader and the builder fill every text this way.
void TJGdata::SetTextKind(TJwwEntText& t) const {
  t.cc = w_Mbs;
  t.cn = w_Mjs;
  if (w_Mjs >= 1 && w_Mjs <= 10) {
    const TJwwMojisyu& m = Mojisyu[static_cast<size_t>(w_Mjs)];
    t.mw = m.mw;
    t.mh = m.mh;
    t.md = m.md;
    t.att.Col = m.mc;
  } else {
    t.mw = w_MjsW;
    t.mh = w_MjsH;
    t.md = w_MjsD;
    t.att.Col = w_MjsC;
  }
}
