// Visiting the entities of a store by kind: the one place that knows which
// array holds the records of each kind code.
#pragma once

#include "exchange/jww_gaibu.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace jww {

// The kinds of entity are the codes kKindLine to kKindLast; every loop over
// the kinds and every table by kind derives from them. VisitKind names each
// kind, so that a kind added to Kind without its case does not compile, and
// the tests check that the range and VisitKind agree.
inline constexpr Kind kKindLast = kKindSolidG;
// The size of a table indexed by kind code, kKindRemoved included.
inline constexpr std::size_t kKindCodes = kKindLast + 1;

// Calls f(kind) for every kind of entity, in the order of the codes.
template <class F>
constexpr void ForEachKind(F&& f)
{
    for (int32_t kind = kKindLine; kind <= kKindLast; ++kind) f(static_cast<Kind>(kind));
}

// A kind code as a type: tells apart the kinds that share a record type
// ("sc" and "se" both hold TJwwEntSldC, "so" and "sg" TJwwEntSldD). It
// converts to its Kind, so a visitor may take it as a plain value.
template <Kind K>
using KindConstant = std::integral_constant<Kind, K>;

// Lambdas joined into one visitor: Overloaded{[](const TJwwEntLine&, auto) {...},
// [](const auto&, auto) {}} handles lines and passes over every other kind.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Calls visitor(count, array, kind) with the count and the array of kind
// code `yn` (jg may be const); calls nothing for kKindRemoved and for a code
// that is no kind.
template <class Store, class Visitor>
void VisitKind(Store& jg, int32_t yn, Visitor&& visitor)
{
    switch (static_cast<Kind>(yn)) {
        case kKindRemoved:
            break;
        case kKindLine:
            visitor(jg.EntLineN, jg.EntLine, KindConstant<kKindLine>{});
            break;
        case kKindCircle:
            visitor(jg.EntCircN, jg.EntCirc, KindConstant<kKindCircle>{});
            break;
        case kKindArc:
            visitor(jg.EntArcN, jg.EntArc, KindConstant<kKindArc>{});
            break;
        case kKindText:
            visitor(jg.EntTextN, jg.EntText, KindConstant<kKindText>{});
            break;
        case kKindPoint:
            visitor(jg.EntPntN, jg.EntPnt, KindConstant<kKindPoint>{});
            break;
        case kKindMark:
            visitor(jg.EntMarkN, jg.EntMark, KindConstant<kKindMark>{});
            break;
        case kKindDim:
            visitor(jg.EntDimN, jg.EntDim, KindConstant<kKindDim>{});
            break;
        case kKindBlock:
            visitor(jg.EntBlkN, jg.EntBlk, KindConstant<kKindBlock>{});
            break;
        case kKindSolid2:
            visitor(jg.EntSld2N, jg.EntSld2, KindConstant<kKindSolid2>{});
            break;
        case kKindSolid3:
            visitor(jg.EntSld3N, jg.EntSld3, KindConstant<kKindSolid3>{});
            break;
        case kKindSolid4:
            visitor(jg.EntSld4N, jg.EntSld4, KindConstant<kKindSolid4>{});
            break;
        case kKindSolidC:
            visitor(jg.EntSldCN, jg.EntSldC, KindConstant<kKindSolidC>{});
            break;
        case kKindSolidE:
            visitor(jg.EntSldEN, jg.EntSldE, KindConstant<kKindSolidE>{});
            break;
        case kKindSolidO:
            visitor(jg.EntSldON, jg.EntSldO, KindConstant<kKindSolidO>{});
            break;
        case kKindSolidG:
            visitor(jg.EntSldGN, jg.EntSldG, KindConstant<kKindSolidG>{});
            break;
    }
}

// Calls visitor(count, array, kind) for every kind of entity, in the order
// of the codes.
template <class Store, class Visitor>
void VisitEveryKind(Store& jg, Visitor&& visitor)
{
    ForEachKind([&](Kind kind) { VisitKind(jg, kind, visitor); });
}

// Calls visitor(record, kind) with the record behind an order-list entry
// (jg may be const); calls nothing for a removed entry, an unknown kind or an
// index outside its kind's count, so that a hand-edited list cannot lead
// outside an array.
template <class Store, class Visitor>
void VisitEntry(Store& jg, const TJwwEntNo& entry, Visitor&& visitor)
{
    VisitKind(jg, entry.yn, [&](const int32_t& count, auto& array, auto kind) {
        const auto index = static_cast<std::size_t>(entry.no);
        if (entry.no < 0 || entry.no >= count || index >= array.size()) return;
        visitor(array[index], kind);
    });
}

}  // namespace jww
