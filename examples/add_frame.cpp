// An example tool built on the exchange library: it draws a labelled frame
// around the selected entities and hands the selection back unchanged.
//
// The host writes the selection into JWC_TEMP.TXT beside the program file,
// runs the program, waits for it to exit and reads the file back as
// commands. A tool answers with "hd" (the host removes what it handed over)
// followed by everything that is to be in the drawing afterwards.
#include "exchange/tool.h"
#include "exchange/visit.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

struct Box {
    double x1 = std::numeric_limits<double>::infinity();
    double y1 = std::numeric_limits<double>::infinity();
    double x2 = -std::numeric_limits<double>::infinity();
    double y2 = -std::numeric_limits<double>::infinity();

    void Add(double x, double y)
    {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    bool IsEmpty() const { return x1 > x2; }
};

// What each kind adds to the extent; other kinds add nothing.
void Extend(Box& box, const TJwwEntLine& line)
{
    box.Add(line.x1, line.y1);
    box.Add(line.x2, line.y2);
}
void Extend(Box& box, const TJwwEntCircle& c)
{
    box.Add(c.cx - c.cr, c.cy - c.cr);
    box.Add(c.cx + c.cr, c.cy + c.cr);
}
void Extend(Box& box, const TJwwEntPnt& p)
{
    box.Add(p.px, p.py);
}
void Extend(Box& box, const TJwwEntMark& m)
{
    box.Add(m.px, m.py);
}
template <class Record>
void Extend(Box&, const Record&)
{
}

// The extent of the selection's lines, circles, points and point markers.
// The order list says which records are in the selection; jww::VisitEntry passes
// over removed entries.
Box ExtentOf(const TJGdata& jg)
{
    Box box;
    for (int32_t i = 0; i < jg.EntN; ++i) {
        jww::VisitEntry(jg, jg.EntNo[static_cast<std::size_t>(i)],
                        [&box](const auto& record, auto) { Extend(box, record); });
    }
    return box;
}

// Appends the frame, its label and a cross at its centre.
void AppendFrame(TJGdata& jg, const Box& box)
{
    constexpr double kMargin = 5.0;
    const double left = box.x1 - kMargin, bottom = box.y1 - kMargin;
    const double right = box.x2 + kMargin, top = box.y2 + kMargin;

    // The working attributes go to every entity appended after them:
    // layer group 0, layer 15, pen colour 6, line type 2, text size kind 3.
    jg.A_LGrp(0);
    jg.A_Lay(15);
    jg.A_Col(6, 0);
    jg.A_Ltp(2, 0);
    jg.A_Mjs(3, 0, 0, 0, 0, 0);
    jg.A_Line(left, bottom, right, bottom);
    jg.A_Line(right, bottom, right, top);
    jg.A_Line(right, top, left, top);
    jg.A_Line(left, top, left, bottom);
    // A text runs from its start point along the vector given after it.
    jg.A_Text(0, left, top + 1.0, right - left, 0.0, u"選択範囲");

    // An explicit attribute record overrides the working attributes for one
    // entity; for a point marker its colour is the point colour.
    TJwwEntAttr cross;
    jg.CopyEntAttr(cross, jg.EntLine[static_cast<std::size_t>(jg.EntLineN) - 1].att);
    cross.Col = 2;
    jg.A_Mark(cross, (left + right) / 2, (bottom + top) / 2, 1.0, 0.0, -7);
}

}  // namespace

int main()
{
    // No window of its own: Esc pressed in another program must not cut the
    // answer short.
    jww::SetEscAbort(false);
    const std::u16string exchangeFile = jww::ExchangeFile();
    TJGdata jg;
    jg.OpenTempFile(exchangeFile);
    const Box box = ExtentOf(jg);
    // Leaving the file as the host wrote it declines, as Cancel does.
    if (box.IsEmpty()) return 0;
    AppendFrame(jg, box);

    // "hd", the store with the frame and the save, and what the answer
    // could not carry: a tool that must not lose anything would decline
    // instead when report.Whole() is false.
    const jww::AnswerReport report = jww::WriteAnswer(jg, exchangeFile);
    return report.outcome == jww::AnswerOutcome::Saved ? 0 : 1;
}
