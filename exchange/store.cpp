// Records and store: creation, initial state, release and the append
// procedure shared by the reader and the append interface.
#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"
#include "format.h"
#include "growth.h"

#include <utility>

namespace {

// Empties a vector and gives its memory back at once. clear() alone would keep the capacity, so a
// store that once held a large drawing would go on occupying that space.
template <class T>
void Release(std::vector<T>& array)
{
    // The unnamed empty vector takes over the old buffer and frees it when this statement ends.
    std::vector<T>().swap(array);
}

}  // namespace

TJGdata::TJGdata()
{
    DataInit();
}

TJGdata::~TJGdata()
{
    DataFree();
}

// Puts the store back to its starting state, for a new object or for reuse. A field added to the
// class needs its starting value here, or a reused store carries over the old one.
void TJGdata::DataInit()
{
    MojiCode = Zusun = WidF = w_CrvFl = w_DimFl = false;
    Undecoded = {};
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    Jikukaku = AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0;
    ZumenFile.clear();
    CurFont.clear();
    LGrpScale.fill(1.0);
    ZumenXsize = 1189.0;
    ZumenYsize = 841.0;
    Mojisyu.fill(TJwwMojisyu{});
    CurLGrp = CurLay = CurWid = 0;
    CurCol = CurLtp = CurMjs = CurMjsC = 1;
    CurMjsW = CurMjsH = 2.0;
    CurMjsD = 0.0;
    LGrpStat.fill(0);
    LGrpName.fill(std::u16string());
    LayStat.fill(0);
    LayName.fill(std::u16string());
    IPoints.fill(TJwwIndPoint{});
    IPointN = 0;
    w_IPNo = w_LGrp = w_Lay = w_Wid = w_Mbs = w_Attr = w_CrvNo = w_SlCol = 0;
    // Size kind 1 is a numbered one, so FillText reads Mojisyu[0] until another kind is set; the
    // free size in w_MjsW, w_MjsH and w_MjsD is then not used.
    w_Col = w_Ltp = w_Mjs = w_MjsC = w_PtCol = 1;
    w_MjsW = w_MjsH = 2.0;
    w_MjsD = 0.0;
    w_Font = kStandardFont;
    // Assigning a fresh line first discards every earlier field; the three settings below must
    // follow it.
    EntSunLine = TJwwEntLine{};
    EntSunLine.att.Col = 1;
    EntSunLine.att.Ltp = 1;
    EntSunLine.x2 = 1.0;

    EntN = t_MemN = t_PLineN = 0;
    // The counts are separate from the arrays and DataFree leaves them alone, so both have to be
    // reset together.
    jww::VisitEveryKind(*this, [](int32_t& count, auto&, auto) { count = 0; });
    DataFree();
    aCol = aSCol = 0;
}

// Drops the contents but not the counts: a caller that keeps using the store must zero those too,
// as DataInit does.
void TJGdata::DataFree()
{
    Release(EntNo);
    jww::VisitEveryKind(*this, [](const int32_t&, auto& array, auto) { Release(array); });
    t_Mem.clear();
    Release(t_PLine);
}

// Copies settings and writing state, but no entities, output lines or their counts. The split list
// output relies on this: its second writer starts in the same state, reads entities from the
// source store and is handed the buffer separately.
void TJGdata::CopyStateFrom(const TJGdata& other)
{
    w_FlgLGrp = other.w_FlgLGrp;
    w_FlgLay = other.w_FlgLay;
    w_FlgCol = other.w_FlgCol;
    w_FlgLtp = other.w_FlgLtp;
    w_FlgWid = other.w_FlgWid;
    w_FlgMjs = other.w_FlgMjs;
    w_FlgMbs = other.w_FlgMbs;
    w_FlgFont = other.w_FlgFont;
    w_FlgPCol = other.w_FlgPCol;
    w_FlgSCol = other.w_FlgSCol;
    w_IPNo = other.w_IPNo;
    w_LGrp = other.w_LGrp;
    w_Lay = other.w_Lay;
    w_Col = other.w_Col;
    w_Ltp = other.w_Ltp;
    w_Wid = other.w_Wid;
    w_Mjs = other.w_Mjs;
    w_MjsW = other.w_MjsW;
    w_MjsH = other.w_MjsH;
    w_MjsD = other.w_MjsD;
    w_MjsC = other.w_MjsC;
    w_Mbs = other.w_Mbs;
    w_Font = other.w_Font;
    w_Attr = other.w_Attr;
    w_CrvNo = other.w_CrvNo;
    w_CrvFl = other.w_CrvFl;
    w_DimFl = other.w_DimFl;
    w_PtCol = other.w_PtCol;
    w_SlCol = other.w_SlCol;

    MojiCode = other.MojiCode;
    Jikukaku = other.Jikukaku;
    ZumenFile = other.ZumenFile;
    LGrpScale = other.LGrpScale;
    ZumenXsize = other.ZumenXsize;
    ZumenYsize = other.ZumenYsize;
    Mojisyu = other.Mojisyu;
    RGB = other.RGB;
    Zusun = other.Zusun;
    AreaX1 = other.AreaX1;
    AreaY1 = other.AreaY1;
    AreaX2 = other.AreaX2;
    AreaY2 = other.AreaY2;

    CurLGrp = other.CurLGrp;
    CurLay = other.CurLay;
    CurCol = other.CurCol;
    CurLtp = other.CurLtp;
    CurWid = other.CurWid;
    CurMjs = other.CurMjs;
    CurMjsW = other.CurMjsW;
    CurMjsH = other.CurMjsH;
    CurMjsD = other.CurMjsD;
    CurMjsC = other.CurMjsC;
    CurFont = other.CurFont;

    IPoints = other.IPoints;
    IPointN = other.IPointN;
    WidF = other.WidF;
    LGrpStat = other.LGrpStat;
    LGrpName = other.LGrpName;
    LayStat = other.LayStat;
    LayName = other.LayName;
    EntSunLine = other.EntSunLine;
    aCol = other.aCol;
    aSCol = other.aSCol;
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2)
{
    a1 = a2;
}

void TJGdata::AddEntNo(int32_t yn, int32_t no)
{
    // The reference points into EntNo, so fill it before anything else can grow the array.
    TJwwEntNo& entry = GrowByOne(EntN, EntNo);
    entry.yn = yn;
    // The index within the array of the entity's own kind, not a position in the order list.
    entry.no = no;
}

// Stamps the current working attributes onto an entity; later changes to them do not reach it.
void TJGdata::GetWorkAttr(TJwwEntAttr& att)
{
    att.IPNo = w_IPNo;
    att.LGrp = w_LGrp;
    att.Lay = w_Lay;
    att.Col = w_Col;
    att.Ltp = w_Ltp;
    att.Wid = w_Wid;
    att.Attr = w_Attr;
}

// A text takes its size and colour from its size kind, or from the free
// size when the kind is not one of the ten.
void TJGdata::FillText(TJwwEntText& text, int32_t no, double x1, double y1, double x2, double y2,
                       std::u16string st)
{
    text.no = no;
    text.cc = w_Mbs;
    text.cn = w_Mjs;
    if (IsNumberedSizeKind(text.cn)) {
        // Kinds count from 1, so kind 3 reads Mojisyu[2]. The check above must come first, since
        // kind 0 would wrap to a huge index.
        const TJwwMojisyu& kind = Mojisyu[static_cast<std::size_t>(text.cn) - 1];
        text.mw = kind.w;
        text.mh = kind.h;
        text.md = kind.d;
        // Replaces any colour from GetWorkAttr, so that call has to come before this one when both
        // fill the same text.
        text.att.Col = kind.col;
    } else {
        text.mw = w_MjsW;
        text.mh = w_MjsH;
        text.md = w_MjsD;
        text.att.Col = w_MjsC;
    }
    text.x1 = x1;
    text.y1 = y1;
    text.x2 = x2;
    text.y2 = y2;
    text.fo = w_Font;
    text.st = std::move(st);
}
