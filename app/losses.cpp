#include "app/losses.h"

#include "app/say.h"
#include "platform/utf8.h"

#include <array>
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

constexpr std::array kNameOrder = {&kLossBlocks, &kLossLines,      &kLossCircles, &kLossArcs,
                                   &kLossTexts,  &kLossDimensions, &kLossSolids};

}  // namespace

std::vector<LossCount> LossCounts(const jww::UnwrittenEntities& unwritten)
{
    std::vector<LossCount> counts;
    for (const CliText* name : kNameOrder) {
        int32_t count = 0;
        for (std::size_t kind = 0; kind < unwritten.byKind.size(); ++kind)
            if (NameOf(static_cast<int32_t>(kind)) == name) count += unwritten.byKind[kind];
        if (count > 0) counts.push_back({name, count});
    }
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
