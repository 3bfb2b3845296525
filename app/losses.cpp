#include "app/losses.h"

#include "app/say.h"
#include "platform/utf8.h"

#include <algorithm>
#include <string_view>

namespace {

// The name under which each kind code is told; nullptr for the kinds that
// the answer always carries. Every kind has its case, so that a kind added
// to jww::Kind does not compile until it is named here.
const CliText* NameOf(int32_t kind)
{
    switch (static_cast<jww::Kind>(kind)) {
        case jww::kKindBlock:
            return &kLossBlocks;
        case jww::kKindLine:
            return &kLossLines;
        case jww::kKindCircle:
            return &kLossCircles;
        case jww::kKindArc:
            return &kLossArcs;
        case jww::kKindText:
            return &kLossTexts;
        case jww::kKindDim:
            return &kLossDimensions;
        case jww::kKindSolid2:
        case jww::kKindSolid3:
        case jww::kKindSolid4:
        case jww::kKindSolidC:
        case jww::kKindSolidE:
        case jww::kKindSolidO:
        case jww::kKindSolidG:
            return &kLossSolids;
        case jww::kKindRemoved:
        case jww::kKindPoint:
        case jww::kKindMark:
            break;
    }
    return nullptr;
}

// Adds the count of `kind` under its name: to the name's entry where there
// is one, so that kinds told by one name count as one.
void CountUnder(std::vector<LossCount>& counts, const jww::UnwrittenEntities& unwritten,
                jww::Kind kind)
{
    const CliText* name = NameOf(kind);
    const int32_t count = unwritten.byKind[kind];
    if (name == nullptr || count == 0) return;
    const auto named = std::ranges::find(counts, name, &LossCount::name);
    if (named == counts.end())
        counts.push_back({name, count});
    else
        named->count += count;
}

}  // namespace

std::vector<LossCount> LossCounts(const jww::UnwrittenEntities& unwritten)
{
    std::vector<LossCount> counts;
    CountUnder(counts, unwritten, jww::kKindBlock);
    jww::ForEachKind([&](jww::Kind kind) {
        if (kind != jww::kKindBlock) CountUnder(counts, unwritten, kind);
    });
    return counts;
}

std::string LossList(const jww::UnwrittenEntities& unwritten, platform::Language language)
{
    std::string list;
    for (const LossCount& loss : LossCounts(unwritten)) {
        if (!list.empty()) list += In(kCliListSeparator, language);
        list +=
            Say(kCliLossCount, language, {In(*loss.name, language), std::to_string(loss.count)});
    }
    return list;
}

std::u16string LossQuestion(const jww::UnwrittenEntities& unwritten)
{
    std::u16string question(kQuestionLossesLead);
    question += u"\n";
    for (const LossCount& loss : LossCounts(unwritten))
        question +=
            u"\n　" + platform::Utf8ToUtf16(Say(kCliLossCount, platform::Language::Japanese,
                                                {loss.name->japanese, std::to_string(loss.count)}));
    question += u"\n\n";
    question += kQuestionLossesAsk;
    return question;
}
