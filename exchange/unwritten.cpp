// The entities that the whole-store output leaves out, judged by the very
// rules that the entity commands apply.
#include "exchange/unwritten.h"

#include "entity_rules.h"
#include "exchange/visit.h"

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

UnwrittenEntities CountUnwritten(const TJGdata& jg)
{
    UnwrittenEntities unwritten;
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(i)];
        VisitEntry(jg, entry, [&](const auto& e, auto kind) {
            if (Unwritable(e, kind)) ++unwritten.byKind[static_cast<std::size_t>(entry.yn)];
        });
    }
    return unwritten;
}

}  // namespace jww
