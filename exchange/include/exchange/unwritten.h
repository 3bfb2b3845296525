// What an answer cannot carry back to the host. The host deletes the whole
// selection on "hd", so an entity of the store that the whole-store output
// leaves out is gone from the drawing: a block insertion, which no command
// writes, or a shape that the entity commands refuse as degenerate (a line
// of no length, a circle of no radius, a text with nothing to show, ...).
#pragma once

#include "exchange/jww_gaibu.h"
#include "exchange/visit.h"

#include <array>
#include <cstdint>

namespace jww {

struct UnwrittenEntities {
    // Entities left out, by kind code (Kind).
    std::array<int32_t, kKindCodes> byKind{};

    int32_t Total() const;
    bool Empty() const { return Total() == 0; }
    friend bool operator==(const UnwrittenEntities&, const UnwrittenEntities&) = default;
};

// The entities of the order list that S_EntAll and S_EntAllp leave out,
// whatever their overrides: none of those changes a shape.
UnwrittenEntities CountUnwritten(const TJGdata& jg);

}  // namespace jww
