// Whole-store output: every entity of the store in list order, each after the
// attribute commands that it needs, with optional overrides that restyle all
// entities at once.
#include "exchange/jww_gaibu.h"
#include "util/my_func.h"

#include <algorithm>
#include <vector>

// The eight arguments of the whole-store output: each replaces one attribute
// of every entity unless it holds its keep value.
struct TJGdata::Overrides {
    int32_t lgrp, lay, col, ltp, wid, textCol, cc, rgb;

    static constexpr int32_t kKeep = -1;

    // Layer groups and layers are kept by any value that is not one.
    static bool IsLayerNumber(int32_t v) { return v >= 0 && v <= 15; }
    static int32_t Pick(int32_t override, int32_t own)
    {
        return override == kKeep ? own : override;
    }

    int32_t LGrp(const TJwwEntAttr& att) const { return IsLayerNumber(lgrp) ? lgrp : att.LGrp; }
    int32_t Lay(const TJwwEntAttr& att) const { return IsLayerNumber(lay) ? lay : att.Lay; }
    int32_t Col(const TJwwEntAttr& att) const { return Pick(col, att.Col); }
    int32_t Ltp(const TJwwEntAttr& att) const { return Pick(ltp, att.Ltp); }
    int32_t Wid(const TJwwEntAttr& att) const { return Pick(wid, att.Wid); }
    int32_t Cc(const TJwwEntText& text) const { return Pick(cc, text.cc); }
};

namespace {

constexpr int32_t kSolidPenColour = 10;
constexpr int32_t kEscTestInterval = 100;

// Esc is polled only now and then: the keyboard state costs a system call.
bool AbortRequested(int32_t position)
{
    return position % kEscTestInterval == 0 && EscPressed();
}

// Room for the lines that a store of `entities` will most likely take,
// reserved at once: a buffer of a million lines would otherwise be copied
// each time it doubles. Room left unused costs address space only.
void ReserveLines(std::vector<std::u16string>& buffer, int32_t count, int32_t entities)
{
    constexpr std::size_t kLinesPerEntity = 2;
    const std::size_t expected = static_cast<std::size_t>(std::max(count, 0)) +
                                 kLinesPerEntity * static_cast<std::size_t>(std::max(entities, 0)) +
                                 2;
    buffer.reserve(std::max(buffer.capacity(), expected));
}

}  // namespace

// A line of a curve waiting for the second pass.
struct TJGdata::CurveMember {
    int32_t curve;
    int32_t position;  // in the entity order list
    friend auto operator<=>(const CurveMember&, const CurveMember&) = default;
};

// ---- Attribute commands shared by the emitters

void TJGdata::SendLayers(const TJwwEntAttr& att, const Overrides& o)
{
    S_LGrp(o.LGrp(att));
    S_Lay(o.Lay(att));
}

void TJGdata::SendPen(const TJwwEntAttr& att, const Overrides& o)
{
    S_Col(o.Col(att), 0);
    S_Ltp(o.Ltp(att), 0);
    S_Wid(o.Wid(att));
}

void TJGdata::SendLineAttributes(const TJwwEntAttr& att, const Overrides& o)
{
    SendLayers(att, o);
    SendPen(att, o);
    S_Attr(att.Attr);
}

void TJGdata::SendPointAttributes(const TJwwEntAttr& att, const Overrides& o)
{
    SendLayers(att, o);
    S_PCol(o.Col(att), 0);
    S_Wid(o.Wid(att));
    S_Attr(att.Attr);
}

void TJGdata::SendTextStyle(const TJwwEntText& text, const Overrides& o)
{
    // A text colour of its own needs free size: a size kind brings its colour.
    if (o.textCol == Overrides::kKeep)
        S_Mjs(text.cn, text.mw, text.mh, text.md, text.att.Col, 0);
    else
        S_Mjs(0, text.mw, text.mh, text.md, o.textCol, 0);
    S_Mbs(o.Cc(text));
    S_Font(text.fo);
}

void TJGdata::SendSolidAttributes(const TJwwEntAttr& att, int32_t color, SolidWidth width,
                                  const Overrides& o)
{
    SendLayers(att, o);
    SendSolidColour(att, color, o);
    if (width == SolidWidth::kWritten) S_Wid(o.Wid(att));
    S_Attr(att.Attr);
}

void TJGdata::SendSolidColour(const TJwwEntAttr& att, int32_t color, const Overrides& o)
{
    if (o.col == Overrides::kKeep) {
        if (att.Col == kSolidPenColour)
            S_SCol(color);
        else
            S_Col(att.Col, 0);
    } else if (o.col == kSolidPenColour) {
        S_SCol(o.rgb);
    } else {
        S_Col(o.col, 0);
    }
}

// ---- Emitters, one per kind

void TJGdata::SendEntLine(int32_t i, const Overrides& o)
{
    const TJwwEntLine& e = EntLine[static_cast<std::size_t>(i)];
    SendLineAttributes(e.att, o);
    S_Line(e.x1, e.y1, e.x2, e.y2);
}

void TJGdata::SendEntLineP(int32_t i, int32_t p, int32_t& openCurve, const Overrides& o)
{
    const TJwwEntLine& e = EntLine[static_cast<std::size_t>(i)];
    SendLayers(e.att, o);
    SendPen(e.att, o);
    if (e.CrvNo > 0 && e.CrvNo != openCurve) {
        S_PLineStart();
        openCurve = e.CrvNo;
    }
    S_Attr(e.att.Attr);
    S_Line(e.x1, e.y1, e.x2, e.y2);

    const auto continuesAt = [&](int32_t next) {
        if (next >= EntN || openCurve <= 0) return false;
        const TJwwEntNo& entry = EntNo[static_cast<std::size_t>(next)];
        return entry.yn == kKindLine &&
               EntLine[static_cast<std::size_t>(entry.no)].CrvNo == openCurve;
    };
    if (continuesAt(p + 1)) return;
    if (openCurve > 0) S_PLineEnd();
    openCurve = 0;
}

void TJGdata::SendEntCirc(int32_t i, const Overrides& o)
{
    const TJwwEntCircle& e = EntCirc[static_cast<std::size_t>(i)];
    SendLineAttributes(e.att, o);
    S_Circle(e.cx, e.cy, e.cr);
}

void TJGdata::SendEntArc(int32_t i, const Overrides& o)
{
    const TJwwEntArc& e = EntArc[static_cast<std::size_t>(i)];
    SendLineAttributes(e.att, o);
    S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka);
}

void TJGdata::SendEntText(int32_t i, const Overrides& o)
{
    const TJwwEntText& e = EntText[static_cast<std::size_t>(i)];
    SendLayers(e.att, o);
    SendTextStyle(e, o);
    S_Attr(e.att.Attr);
    S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st);
}

void TJGdata::SendEntPnt(int32_t i, const Overrides& o)
{
    const TJwwEntPnt& e = EntPnt[static_cast<std::size_t>(i)];
    SendPointAttributes(e.att, o);
    S_Ten(e.px, e.py);
}

void TJGdata::SendEntMark(int32_t i, const Overrides& o)
{
    const TJwwEntMark& e = EntMark[static_cast<std::size_t>(i)];
    SendPointAttributes(e.att, o);
    S_Mark(e.px, e.py, e.bai, e.ang, e.cod);
}

void TJGdata::SendEntDim(int32_t i, const Overrides& o)
{
    // The dimension's own attributes place it; its line and its text keep
    // the pen and the text style of their own.
    const TJwwEntDim& e = EntDim[static_cast<std::size_t>(i)];
    SendLayers(e.att, o);
    SendPen(e.lin.att, o);
    SendTextStyle(e.txt, o);
    S_Attr(e.att.Attr);
    S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2, e.txt.st);
}

void TJGdata::SendEntSld2(int32_t i, const Overrides& o)
{
    const TJwwEntSld2& e = EntSld2[static_cast<std::size_t>(i)];
    SendSolidAttributes(e.att, e.Color, SolidWidth::kWritten, o);
    S_Solid2(e.x1, e.y1, e.x2, e.y2);
}

void TJGdata::SendEntSld3(int32_t i, const Overrides& o)
{
    const TJwwEntSld3& e = EntSld3[static_cast<std::size_t>(i)];
    SendSolidAttributes(e.att, e.Color, SolidWidth::kNone, o);
    S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3);
}

void TJGdata::SendEntSld4(int32_t i, const Overrides& o)
{
    const TJwwEntSld4& e = EntSld4[static_cast<std::size_t>(i)];
    SendSolidAttributes(e.att, e.Color, SolidWidth::kNone, o);
    S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
}

void TJGdata::SendEntSldC(int32_t i, const Overrides& o)
{
    const TJwwEntSldC& e = EntSldC[static_cast<std::size_t>(i)];
    SendSolidAttributes(e.att, e.Color, SolidWidth::kNone, o);
    S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
}

void TJGdata::SendEntSldE(int32_t i, const Overrides& o)
{
    const TJwwEntSldC& e = EntSldE[static_cast<std::size_t>(i)];
    SendSolidAttributes(e.att, e.Color, SolidWidth::kWritten, o);
    S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
}

void TJGdata::SendEntSldO(int32_t i, const Overrides& o)
{
    const TJwwEntSldD& e = EntSldO[static_cast<std::size_t>(i)];
    SendSolidAttributes(e.att, e.Color, SolidWidth::kNone, o);
    S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
}

void TJGdata::SendEntSldG(int32_t i, const Overrides& o)
{
    const TJwwEntSldD& e = EntSldG[static_cast<std::size_t>(i)];
    SendSolidAttributes(e.att, e.Color, SolidWidth::kNone, o);
    S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
}

// Block insertions stay in the store: the answer has no line for them.
void TJGdata::SendEntry(const TJwwEntNo& entry, const Overrides& o)
{
    switch (entry.yn) {
        case kKindLine:
            return SendEntLine(entry.no, o);
        case kKindCircle:
            return SendEntCirc(entry.no, o);
        case kKindArc:
            return SendEntArc(entry.no, o);
        case kKindText:
            return SendEntText(entry.no, o);
        case kKindPoint:
            return SendEntPnt(entry.no, o);
        case kKindMark:
            return SendEntMark(entry.no, o);
        case kKindDim:
            return SendEntDim(entry.no, o);
        case kKindSolid2:
            return SendEntSld2(entry.no, o);
        case kKindSolid3:
            return SendEntSld3(entry.no, o);
        case kKindSolid4:
            return SendEntSld4(entry.no, o);
        case kKindSolidC:
            return SendEntSldC(entry.no, o);
        case kKindSolidE:
            return SendEntSldE(entry.no, o);
        case kKindSolidO:
            return SendEntSldO(entry.no, o);
        case kKindSolidG:
            return SendEntSldG(entry.no, o);
        default:
            return;
    }
}

// ---- The whole store

// The layer that the host had in force when it wrote the file is in force
// again after the answer.
void TJGdata::RestoreCurrentLayer()
{
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8)
{
    const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
    ReserveLines(t_Mem, t_MemN, EntN);
    if (Zusun) SendMem(u"bz");
    for (int32_t i = 0; i < EntN; ++i) {
        if (AbortRequested(i)) {
            StopJwwGaibu();
            break;
        }
        SendEntry(EntNo[static_cast<std::size_t>(i)], o);
    }
    RestoreCurrentLayer();
}

void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8)
{
    const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
    ReserveLines(t_Mem, t_MemN, EntN);
    if (Zusun) SendMem(u"bz");

    std::vector<CurveMember> curveLines;
    bool aborted = false;
    for (int32_t i = 0; i < EntN; ++i) {
        if (AbortRequested(i)) {
            aborted = true;
            break;
        }
        const TJwwEntNo& entry = EntNo[static_cast<std::size_t>(i)];
        const bool isCurveLine =
            entry.yn == kKindLine && EntLine[static_cast<std::size_t>(entry.no)].CrvNo > 0;
        if (isCurveLine)
            curveLines.push_back({EntLine[static_cast<std::size_t>(entry.no)].CrvNo, i});
        else
            SendEntry(entry, o);
    }
    if (!aborted) aborted = !SendCurves(curveLines, o);
    if (aborted) StopJwwGaibu();
    RestoreCurrentLayer();
}

// Writes each curve as one polyline block, in the order of the curve numbers
// and within a curve in list order. Sorting the members once keeps the cost
// near linear however many curves there are. False when Esc ended it.
bool TJGdata::SendCurves(std::vector<CurveMember>& members, const Overrides& o)
{
    std::sort(members.begin(), members.end());
    for (auto first = members.begin(); first != members.end();) {
        const auto last = std::find_if(
            first, members.end(), [&](const CurveMember& m) { return m.curve != first->curve; });
        if (EscPressed()) return false;
        int32_t openCurve = 0;
        for (auto m = first; m != last; ++m) {
            // Looking just before the next member makes that member the one
            // that continues the curve; after the last one the curve ends.
            const int32_t lookAhead = m + 1 != last ? (m + 1)->position - 1 : EntN + 1;
            SendEntLineP(EntNo[static_cast<std::size_t>(m->position)].no, lookAhead, openCurve, o);
        }
        first = last;
    }
    return true;
}
