// Whole-store output: every entity of the store in list order, each after the
// attribute commands that it needs, with optional overrides that restyle all
// entities at once.
#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"
#include "format.h"
#include "parallel.h"
#include "util/my_func.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

using jww::RunTogether;
using jww::ShareWork;

namespace {

// The eight arguments of the whole-store output: each replaces one attribute
// of every entity unless it holds its keep value.
struct Overrides {
    int32_t lgrp, lay, col, ltp, wid, textCol, cc, rgb;

    static constexpr int32_t kKeep = -1;

    // Layer groups and layers are kept by any value that is not one.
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

// A line of a curve waiting for the second pass.
struct CurveMember {
    int32_t curve;
    int32_t position;  // in the entity order list
    friend auto operator<=>(const CurveMember&, const CurveMember&) = default;
};

// Esc is polled only now and then: the keyboard state costs a system call.
constexpr int32_t kEscTestInterval = 100;

// The curve number of the entity behind `entry`: 0 for anything but a line
// of a curve.
int32_t CurveOf(const TJGdata& jg, const TJwwEntNo& entry)
{
    int32_t curve = 0;
    jww::VisitEntry(jg, entry,
                    jww::Overloaded{[&](const TJwwEntLine& line, auto) { curve = line.CrvNo; },
                                    [](const auto&, auto) {}});
    return curve;
}

// ---- Attribute commands shared by the emitters

void SendLayers(TJGdata& jg, const TJwwEntAttr& att, const Overrides& o)
{
    jg.S_LGrp(o.LGrp(att));
    jg.S_Lay(o.Lay(att));
}

void SendPen(TJGdata& jg, const TJwwEntAttr& att, const Overrides& o)
{
    jg.S_Col(o.Col(att), 0);
    jg.S_Ltp(o.Ltp(att), 0);
    jg.S_Wid(o.Wid(att));
}

void SendLineAttributes(TJGdata& jg, const TJwwEntAttr& att, const Overrides& o)
{
    SendLayers(jg, att, o);
    SendPen(jg, att, o);
    jg.S_Attr(att.Attr);
}

void SendPointAttributes(TJGdata& jg, const TJwwEntAttr& att, const Overrides& o)
{
    SendLayers(jg, att, o);
    jg.S_PCol(o.Col(att), 0);
    jg.S_Wid(o.Wid(att));
    jg.S_Attr(att.Attr);
}

void SendTextStyle(TJGdata& jg, const TJwwEntText& text, const Overrides& o)
{
    // A text colour of its own needs free size: a size kind brings its colour.
    if (o.textCol == Overrides::kKeep)
        jg.S_Mjs(text.cn, text.mw, text.mh, text.md, text.att.Col, 0);
    else
        jg.S_Mjs(0, text.mw, text.mh, text.md, o.textCol, 0);
    jg.S_Mbs(o.Cc(text));
    jg.S_Font(text.fo);
}

void SendSolidColour(TJGdata& jg, const TJwwEntAttr& att, int32_t color, const Overrides& o)
{
    if (o.col == Overrides::kKeep) {
        if (att.Col == kSolidPenColour)
            jg.S_SCol(color);
        else
            jg.S_Col(att.Col, 0);
    } else if (o.col == kSolidPenColour) {
        jg.S_SCol(o.rgb);
    } else {
        jg.S_Col(o.col, 0);
    }
}

// Only solids of two points and "se" solids carry a width.
enum class SolidWidth { kNone, kWritten };

void SendSolidAttributes(TJGdata& jg, const TJwwEntAttr& att, int32_t color, SolidWidth width,
                         const Overrides& o)
{
    SendLayers(jg, att, o);
    SendSolidColour(jg, att, color, o);
    if (width == SolidWidth::kWritten) jg.S_Wid(o.Wid(att));
    jg.S_Attr(att.Attr);
}

// ---- Emitters, one per kind

// A second thread that writes a later part of the list first brings its
// writer to the state in which the part begins: it passes through the
// earlier entries with their attribute commands alone, which change that
// state, and leaves out their entity commands, which do not.
enum class Pass { kWhole, kAttributesOnly };

void SendEntLine(TJGdata& jg, const TJwwEntLine& e, const Overrides& o, Pass pass)
{
    SendLineAttributes(jg, e.att, o);
    if (pass == Pass::kWhole) jg.S_Line(e.x1, e.y1, e.x2, e.y2);
}

// A line of the curve `openCurve` (0 = none open yet); the curve ends after
// it unless the entry after `p` continues it.
void SendEntLineP(TJGdata& jg, const TJwwEntLine& e, int32_t p, int32_t& openCurve,
                  const Overrides& o)
{
    SendLayers(jg, e.att, o);
    SendPen(jg, e.att, o);
    if (e.CrvNo > 0 && e.CrvNo != openCurve) {
        jg.S_PLineStart();
        openCurve = e.CrvNo;
    }
    jg.S_Attr(e.att.Attr);
    jg.S_Line(e.x1, e.y1, e.x2, e.y2);

    const auto continuesAt = [&](int32_t next) {
        if (next >= jg.EntN || openCurve <= 0) return false;
        return CurveOf(jg, jg.EntNo[static_cast<std::size_t>(next)]) == openCurve;
    };
    if (continuesAt(p + 1)) return;
    if (openCurve > 0) jg.S_PLineEnd();
    openCurve = 0;
}

void SendEntCirc(TJGdata& jg, const TJwwEntCircle& e, const Overrides& o, Pass pass)
{
    SendLineAttributes(jg, e.att, o);
    if (pass == Pass::kWhole) jg.S_Circle(e.cx, e.cy, e.cr);
}

void SendEntArc(TJGdata& jg, const TJwwEntArc& e, const Overrides& o, Pass pass)
{
    SendLineAttributes(jg, e.att, o);
    if (pass == Pass::kWhole) jg.S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka);
}

void SendEntText(TJGdata& jg, const TJwwEntText& e, const Overrides& o, Pass pass)
{
    SendLayers(jg, e.att, o);
    SendTextStyle(jg, e, o);
    jg.S_Attr(e.att.Attr);
    if (pass == Pass::kWhole) jg.S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st);
}

void SendEntPnt(TJGdata& jg, const TJwwEntPnt& e, const Overrides& o, Pass pass)
{
    SendPointAttributes(jg, e.att, o);
    if (pass == Pass::kWhole) jg.S_Ten(e.px, e.py);
}

void SendEntMark(TJGdata& jg, const TJwwEntMark& e, const Overrides& o, Pass pass)
{
    SendPointAttributes(jg, e.att, o);
    if (pass == Pass::kWhole) jg.S_Mark(e.px, e.py, e.bai, e.ang, e.cod);
}

void SendEntDim(TJGdata& jg, const TJwwEntDim& e, const Overrides& o, Pass pass)
{
    // The dimension's own attributes place it; its line and its text keep
    // the pen and the text style of their own.
    SendLayers(jg, e.att, o);
    SendPen(jg, e.lin.att, o);
    SendTextStyle(jg, e.txt, o);
    jg.S_Attr(e.att.Attr);
    if (pass == Pass::kWhole) {
        jg.S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2,
                 e.txt.st);
    }
}

void SendEntSld2(TJGdata& jg, const TJwwEntSld2& e, const Overrides& o, Pass pass)
{
    SendSolidAttributes(jg, e.att, e.Color, SolidWidth::kWritten, o);
    if (pass == Pass::kWhole) jg.S_Solid2(e.x1, e.y1, e.x2, e.y2);
}

void SendEntSld3(TJGdata& jg, const TJwwEntSld3& e, const Overrides& o, Pass pass)
{
    SendSolidAttributes(jg, e.att, e.Color, SolidWidth::kNone, o);
    if (pass == Pass::kWhole) jg.S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3);
}

void SendEntSld4(TJGdata& jg, const TJwwEntSld4& e, const Overrides& o, Pass pass)
{
    SendSolidAttributes(jg, e.att, e.Color, SolidWidth::kNone, o);
    if (pass == Pass::kWhole) jg.S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
}

void SendEntSldC(TJGdata& jg, const TJwwEntSldC& e, const Overrides& o, Pass pass)
{
    SendSolidAttributes(jg, e.att, e.Color, SolidWidth::kNone, o);
    if (pass == Pass::kWhole) jg.S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
}

void SendEntSldE(TJGdata& jg, const TJwwEntSldC& e, const Overrides& o, Pass pass)
{
    SendSolidAttributes(jg, e.att, e.Color, SolidWidth::kWritten, o);
    if (pass == Pass::kWhole) jg.S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
}

void SendEntSldO(TJGdata& jg, const TJwwEntSldD& e, const Overrides& o, Pass pass)
{
    SendSolidAttributes(jg, e.att, e.Color, SolidWidth::kNone, o);
    if (pass == Pass::kWhole) jg.S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
}

void SendEntSldG(TJGdata& jg, const TJwwEntSldD& e, const Overrides& o, Pass pass)
{
    SendSolidAttributes(jg, e.att, e.Color, SolidWidth::kNone, o);
    if (pass == Pass::kWhole) jg.S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
}

// Block insertions stay in the store: the answer has no line for them.
// `source` holds the entry's record; `jg` writes it, and may be another
// thread's store.
void SendEntry(const TJGdata& source, TJGdata& jg, const TJwwEntNo& entry, const Overrides& o,
               Pass pass)
{
    jww::VisitEntry(source, entry,
                    jww::Overloaded{
                        [&](const TJwwEntLine& e, auto) { SendEntLine(jg, e, o, pass); },
                        [&](const TJwwEntCircle& e, auto) { SendEntCirc(jg, e, o, pass); },
                        [&](const TJwwEntArc& e, auto) { SendEntArc(jg, e, o, pass); },
                        [&](const TJwwEntText& e, auto) { SendEntText(jg, e, o, pass); },
                        [&](const TJwwEntPnt& e, auto) { SendEntPnt(jg, e, o, pass); },
                        [&](const TJwwEntMark& e, auto) { SendEntMark(jg, e, o, pass); },
                        [&](const TJwwEntDim& e, auto) { SendEntDim(jg, e, o, pass); },
                        [](const TJwwEntBlk&, auto) {},
                        [&](const TJwwEntSld2& e, auto) { SendEntSld2(jg, e, o, pass); },
                        [&](const TJwwEntSld3& e, auto) { SendEntSld3(jg, e, o, pass); },
                        [&](const TJwwEntSld4& e, auto) { SendEntSld4(jg, e, o, pass); },
                        [&](const TJwwEntSldC& e, jww::KindConstant<jww::kKindSolidC>) {
                            SendEntSldC(jg, e, o, pass);
                        },
                        [&](const TJwwEntSldC& e, jww::KindConstant<jww::kKindSolidE>) {
                            SendEntSldE(jg, e, o, pass);
                        },
                        [&](const TJwwEntSldD& e, jww::KindConstant<jww::kKindSolidO>) {
                            SendEntSldO(jg, e, o, pass);
                        },
                        [&](const TJwwEntSldD& e, jww::KindConstant<jww::kKindSolidG>) {
                            SendEntSldG(jg, e, o, pass);
                        },
                    });
}

// Writes each curve as one polyline block, in the order of the curve numbers
// and within a curve in list order. Sorting the members once keeps the cost
// near linear however many curves there are. False when Esc ended it.
bool SendCurves(TJGdata& jg, std::vector<CurveMember>& members, const Overrides& o)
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
            const int32_t lookAhead = m + 1 != last ? (m + 1)->position - 1 : jg.EntN + 1;
            const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(m->position)];
            const TJwwEntLine& line = jg.EntLine[static_cast<std::size_t>(entry.no)];
            SendEntLineP(jg, line, lookAhead, openCurve, o);
        }
        first = last;
    }
    return true;
}

// The layer that the host had in force when it wrote the file is in force
// again after the answer.
void RestoreCurrentLayer(TJGdata& jg)
{
    jg.S_LGrp(jg.CurLGrp);
    jg.S_Lay(jg.CurLay);
}

// A part of the order list, from `begin` up to `end`.
struct Span {
    int32_t begin, end;
};

// Tells a pass over the list when to stop early: the thread that polls the
// Esc key, before every hundredth entry of the whole list, tells the other.
class Stop {
public:
    Stop(std::atomic<bool>& stopped, bool pollsKey) : stopped_(stopped), pollsKey_(pollsKey) {}
    bool Requested(int32_t position)
    {
        if (position % kEscTestInterval != 0) return false;
        if (!pollsKey_) return stopped_.load(std::memory_order_relaxed);
        if (!EscPressed()) return false;
        stopped_.store(true, std::memory_order_relaxed);
        return true;
    }

private:
    std::atomic<bool>& stopped_;
    bool pollsKey_;
};

// Sends the entries of `span` from `source` through `jg`; with `curves`,
// the lines of curves are gathered there for the grouped output instead.
// False when it was stopped.
bool SendEntries(const TJGdata& source, TJGdata& jg, Span span, const Overrides& o, Pass pass,
                 std::vector<CurveMember>* curves, Stop& stop)
{
    for (int32_t i = span.begin; i < span.end; ++i) {
        if (stop.Requested(i)) return false;
        const TJwwEntNo& entry = source.EntNo[static_cast<std::size_t>(i)];
        if (curves != nullptr) {
            if (const int32_t curve = CurveOf(source, entry); curve > 0) {
                curves->push_back({curve, i});
                continue;
            }
        }
        SendEntry(source, jg, entry, o, pass);
    }
    return true;
}

}  // namespace

// The list in two parts: a second thread writes the first part into a store
// of its own, while this one passes through that part with the attribute
// commands alone and then writes the second part. The first part's lines
// go before the second's, and the whole answer is what one thread writes.
class TJGdata::ListOutput {
public:
    // The entries of the whole list, on two threads where the list is long
    // and the buffer's count is its own; false when Esc stopped it.
    static bool Send(TJGdata& jg, const Overrides& o, std::vector<CurveMember>* curves)
    {
        std::atomic<bool> stopped{false};
        const bool countIsOwn =
            jg.t_MemN >= 0 && static_cast<std::size_t>(jg.t_MemN) == jg.t_Mem.size();
        if (countIsOwn &&
            ShareWork(static_cast<std::size_t>(std::max(jg.EntN, 0)), jww::Tuning().outputEntities))
            if (const std::optional<bool> sent = SendSplit(jg, o, curves, stopped)) return *sent;
        Stop stop(stopped, true);
        return SendEntries(jg, jg, {0, jg.EntN}, o, Pass::kWhole, curves, stop);
    }

private:
    // Nothing, with nothing written, when no second thread could be had.
    static std::optional<bool> SendSplit(TJGdata& jg, const Overrides& o,
                                         std::vector<CurveMember>* curves,
                                         std::atomic<bool>& stopped)
    {
        const auto cut =
            static_cast<int32_t>(jg.EntN * std::clamp(jww::Tuning().outputCut, 0.0, 1.0));
        const Span first{0, cut};
        const Span second{first.end, jg.EntN};
        // The second thread writes on after the lines before the list, so
        // that a buffer that streams goes on streaming on that thread.
        TJGdata writer;
        writer.CopyStateFrom(jg);
        writer.t_Mem = std::exchange(jg.t_Mem, jww::TextLines());
        writer.t_MemN = std::exchange(jg.t_MemN, 0);
        bool sent = true;
        std::vector<CurveMember> passedOver;
        const bool together = RunTogether(
            [&] {
                Stop stop(stopped, true);
                try {
                    sent = SendEntries(jg, jg, first, o, Pass::kAttributesOnly, curves, stop);
                    jg.StopJwwGaibu();
                    if (sent) sent = SendEntries(jg, jg, second, o, Pass::kWhole, curves, stop);
                } catch (...) {
                    stopped.store(true, std::memory_order_relaxed);
                    throw;
                }
            },
            [&] {
                // It leaves the curves' lines out as the whole list does; this
                // thread's pass through its part gathers them.
                Stop stop(stopped, false);
                SendEntries(jg, writer, first, o, Pass::kWhole, curves ? &passedOver : nullptr,
                            stop);
            });
        if (!together) {
            jg.t_Mem = std::move(writer.t_Mem);
            jg.t_MemN = writer.t_MemN;
            return std::nullopt;
        }
        writer.t_Mem.Append(std::move(jg.t_Mem));
        jg.t_Mem = std::move(writer.t_Mem);
        jg.t_MemN = static_cast<int32_t>(jg.t_Mem.size());
        return sent;
    }
};

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8)
{
    const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
    if (Zusun) SendMem(keyword::kDrawingScale);
    if (!ListOutput::Send(*this, o, nullptr)) StopJwwGaibu();
    RestoreCurrentLayer(*this);
}

void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8)
{
    const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
    if (Zusun) SendMem(keyword::kDrawingScale);
    std::vector<CurveMember> curveLines;
    if (!ListOutput::Send(*this, o, &curveLines) || !SendCurves(*this, curveLines, o))
        StopJwwGaibu();
    RestoreCurrentLayer(*this);
}
