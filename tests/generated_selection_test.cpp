// Selections of tens of thousands of entities, made at test time: every
// entity arrives in order across the growth blocks, both encodings give the
// same store, and the tool's answer reads back to the same answer.
#include "exchange/threads.h"
#include "exchange/visit.h"
#include "format.h"
#include "parallel.h"
#include "support/scoped_state.h"
#include "support/store_view.h"
#include "support/temp_dir.h"
#include "support/text.h"
#include "tools/selection_generator.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr int32_t kEntities = 30000;

std::string Selection(bool supplementary)
{
    generator::SelectionOptions options;
    options.entities = kEntities;
    options.seed = 7;
    options.supplementary = supplementary;
    return generator::GenerateSelection(options);
}

// The answer the tool would give without converting anything.
std::vector<std::string> Answer(TJGdata& jg)
{
    jg.S_Init();
    jg.SendMem(keyword::kDelete);
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    return BufferLines(jg);
}

TEST(GeneratedSelection, EveryEntityArrivesInOrder)
{
    TempDir dir;
    WriteBytes(U8(dir.File("sel.txt")), generator::EncodeSelection(Selection(true), true));
    TJGdata jg;
    jg.OpenTempFile(dir.File("sel.txt"));

    ASSERT_EQ(jg.EntN, kEntities);
    // Each kind's records are numbered in the order in which they arrived.
    std::array<int32_t, jww::kKindCodes> seen{};
    for (int32_t i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(i)];
        ASSERT_GE(entry.yn, jww::kKindLine);
        ASSERT_LE(entry.yn, jww::kKindLast);
        ASSERT_EQ(entry.no, seen[static_cast<std::size_t>(entry.yn)]++) << "entry " << i;
    }
    // The generator makes every kind that an answer carries, so that the
    // large tests and the fuzzers' seeds reach every reader and writer of
    // a kind; the whole-store output leaves block insertions out.
    jww::ForEachKind([&](jww::Kind kind) {
        if (kind != jww::kKindBlock) {
            EXPECT_GT(seen[kind], 0) << "kind " << kind;
        }
    });
    EXPECT_EQ(seen[jww::kKindLine], jg.EntLineN);
    EXPECT_EQ(seen[jww::kKindText], jg.EntTextN);
    EXPECT_EQ(seen[jww::kKindDim], jg.EntDimN);
    EXPECT_GT(jg.EntLineN, 1000);
    EXPECT_GT(jg.EntTextN, 1000);
}

TEST(GeneratedSelection, BothEncodingsGiveTheSameStore)
{
    const CodePageScope japanese(932);
    TempDir dir;
    const std::string text = Selection(false);
    WriteBytes(U8(dir.File("utf8.txt")), generator::EncodeSelection(text, true));
    WriteBytes(U8(dir.File("cp932.txt")), generator::EncodeSelection(text, false));
    TJGdata utf8, cp932;
    utf8.OpenTempFile(dir.File("utf8.txt"));
    cp932.OpenTempFile(dir.File("cp932.txt"));

    EXPECT_TRUE(utf8.MojiCode);
    EXPECT_FALSE(cp932.MojiCode);
    EXPECT_EQ(utf8.EntN, kEntities);
    EXPECT_EQ(Answer(utf8), Answer(cp932));
}

TEST(GeneratedSelection, AnswerReadsBackToTheSameAnswer)
{
    TempDir dir;
    WriteBytes(U8(dir.File("sel.txt")), generator::EncodeSelection(Selection(true), true));
    TJGdata first;
    first.OpenTempFile(dir.File("sel.txt"));
    Answer(first);
    first.SaveTempFile(dir.File("answer1.txt"));

    TJGdata second;
    second.OpenTempFile(dir.File("answer1.txt"));
    EXPECT_EQ(second.EntN, kEntities);  // nothing generated is degenerate
    Answer(second);
    second.SaveTempFile(dir.File("answer2.txt"));

    TJGdata third;
    third.OpenTempFile(dir.File("answer2.txt"));
    Answer(third);
    third.SaveTempFile(dir.File("answer3.txt"));
    EXPECT_EQ(ReadBytes(U8(dir.File("answer2.txt"))), ReadBytes(U8(dir.File("answer3.txt"))));
}

// Read and written by one thread and by two, cut where the tuning says and
// where it would cut a large file: the same answer, byte for byte.
TEST(GeneratedSelection, AnswerIsTheSameAtEveryThreadCount)
{
    const CodePageScope japanese(932);
    const std::string text = Selection(true);
    for (const bool utf8 : {true, false}) {
        const std::string bytes = generator::EncodeSelection(text, utf8);
        const auto answer = [&bytes](unsigned threads) {
            jww::SetThreadCount(threads);
            TJGdata jg;
            jg.OpenTempText(bytes);
            return Answer(jg);
        };
        const jww::ParallelTuning saved = jww::SetTuning({1, 2, 0.6, 0.55});
        const std::vector<std::string> one = answer(1);
        EXPECT_EQ(answer(2), one) << utf8;
        EXPECT_EQ(answer(3), one) << utf8;
        jww::SetTuning({1, 2, 0.3, 0.8});
        EXPECT_EQ(answer(2), one) << utf8;
        jww::SetTuning(saved);
        jww::SetThreadCount(0);
    }
}

}  // namespace
