// The entities that the whole-store output leaves out, judged by the very
// rules that the entity commands apply.
#include "exchange/unwritten.h"

#include "entity_rules.h"
#include "exchange/visit.h"
#include "parallel.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace {

bool Unwritable(const TJwwEntLine& e)
{
    return IsDegenerateLine(e.x1, e.y1, e.x2, e.y2);
}

bool Unwritable(const TJwwEntCircle& e)
{
    return IsDegenerateCircle(e.cr);
}

bool Unwritable(const TJwwEntArc& e)
{
    return IsDegenerateSector(e.cr, e.he);
}

bool Unwritable(const TJwwEntText& e)
{
    return IsUnplaceableText(e.x2, e.y2, e.st);
}

bool Unwritable(const TJwwEntPnt&)
{
    return false;
}

bool Unwritable(const TJwwEntMark&)
{
    return false;
}

bool Unwritable(const TJwwEntDim& e)
{
    return IsDegenerateDimension(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x2, e.txt.y2);
}

// No command writes a block insertion.
bool Unwritable(const TJwwEntBlk&)
{
    return true;
}

bool Unwritable(const TJwwEntSld2& e)
{
    return IsDegenerateLine(e.x1, e.y1, e.x2, e.y2);
}

bool Unwritable(const TJwwEntSld3& e)
{
    return IsDegenerateTriangle(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3);
}

bool Unwritable(const TJwwEntSld4& e)
{
    return IsDegenerateQuad(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
}

bool Unwritable(const TJwwEntSldC& e, jww::KindConstant<jww::kKindSolidC>)
{
    return IsDegenerateSector(e.cr, e.he) || !IsSolidCCode(e.fl);
}

bool Unwritable(const TJwwEntSldC& e, jww::KindConstant<jww::kKindSolidE>)
{
    return IsDegenerateSector(e.cr, e.he) || !IsSolidECode(e.fl);
}

bool Unwritable(const TJwwEntSldD& e, auto)
{
    return IsDegenerateRing(e.cr, e.he, e.ri);
}

bool Unwritable(const auto& e, auto)
{
    return Unwritable(e);
}

}  // namespace

namespace jww {

int32_t UnwrittenEntities::Total() const
{
    return std::accumulate(byKind.begin(), byKind.end(), int32_t{0});
}

namespace {

// The entities that entries `begin` to `end` of the order list leave out.
UnwrittenEntities CountEntries(const TJGdata& jg, std::size_t begin, std::size_t end)
{
    UnwrittenEntities unwritten;
    for (std::size_t i = begin; i < end; ++i) {
        const TJwwEntNo& entry = jg.EntNo[i];
        VisitEntry(jg, entry, [&](const auto& e, auto kind) {
            if (Unwritable(e, kind)) ++unwritten.byKind[static_cast<std::size_t>(entry.yn)];
        });
    }
    return unwritten;
}

}  // namespace

// Each half of a large order list on a thread of its own: the records are
// read once and from memory, which two processors fetch faster than one.
UnwrittenEntities CountUnwritten(const TJGdata& jg)
{
    const std::size_t entries =
        std::min(static_cast<std::size_t>(std::max(jg.EntN, 0)), jg.EntNo.size());
    const std::size_t cut = entries / 2;
    UnwrittenEntities first, second;
    if (!ShareWork(entries, Tuning().outputEntities) ||
        !RunTogether([&] { first = CountEntries(jg, 0, cut); },
                     [&] { second = CountEntries(jg, cut, entries); }))
        return CountEntries(jg, 0, entries);
    for (std::size_t kind = 0; kind < kKindCodes; ++kind) first.byKind[kind] += second.byKind[kind];
    return first;
}

}  // namespace jww
