// What the answer cannot carry, told by the kinds that the user knows: the
// dialog asks before it, the converter warns of it or refuses it.
#pragma once

#include "app/messages.h"
#include "exchange/unwritten.h"
#include "platform/language.h"

#include <cstdint>
#include <string>
#include <vector>

struct LossCount {
    const CliText* name;  // one of the kLoss... names
    int32_t count;
};

// One count per name that has any: block insertions first, then the shapes
// of no size in the order of their kind codes; all solids count as one name.
std::vector<LossCount> LossCounts(const jww::UnwrittenEntities& unwritten);

// The counts as one list: "block insertions: 2, lines of no length: 1"
std::string LossList(const jww::UnwrittenEntities& unwritten, platform::Language language);

// The dialog's question: what will disappear, by kind, and whether to go on.
std::u16string LossQuestion(const jww::UnwrittenEntities& unwritten);
