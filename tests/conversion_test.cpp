// Points to point markers: the store edit, the scale rule and the answer.
#include "app/conversion.h"
#include "exchange/threads.h"
#include "exchange/tool.h"

#include "platform/key_state.h"
#include "support/scoped_state.h"
#include "support/store_view.h"
#include "support/tool_folder.h"
#include "util/my_func.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace {

// Stores built entity by entity through the appends, which grow the arrays
// as the reader grows them, with the attributes of each entity given.
class StoreBuilder {
public:
    explicit StoreBuilder(TJGdata& jg) : jg_(jg) {}

    void Point(double x, double y, const TJwwEntAttr& att = {}) { jg_.A_Ten(att, x, y); }
    void Mark(double x, double y, double bai, double ang, int32_t cod, const TJwwEntAttr& att = {})
    {
        jg_.A_Mark(att, x, y, bai, ang, cod);
    }
    void Line(double x1, double y1, double x2, double y2)
    {
        jg_.A_Line({0, 0, 0, 1, 1, 0, 0}, x1, y1, x2, y2);
    }

private:
    // Only a reference: the store belongs to the test and must outlive the builder.
    TJGdata& jg_;
};

std::vector<std::pair<int32_t, int32_t>> OrderList(const TJGdata& jg)
{
    std::vector<std::pair<int32_t, int32_t>> entries;
    // Runs to EntN and not to the size of EntNo, because the array may have spare room past the
    // entries in use.
    for (int32_t i = 0; i < jg.EntN; ++i)
        entries.emplace_back(jg.EntNo[static_cast<std::size_t>(i)].yn,
                             jg.EntNo[static_cast<std::size_t>(i)].no);
    return entries;
}

// Records what the conversion reports, in order. The sink holds a pointer to this log, so the log
// must stay in place while the sink is in use; each text is copied, as a view may not outlast the
// call.
struct StatusLog {
    std::vector<std::u16string> shown;
    StatusSink Sink()
    {
        return [this](std::u16string_view text) { shown.emplace_back(text); };
    }
};

// Two distinct sets, so a marker that took its attributes from the wrong entity, or none at all,
// is noticed.
const TJwwEntAttr kPointAttr{9, 3, 7, 5, 2, 2, 4};
const TJwwEntAttr kMarkAttr{0, 1, 2, 3, 4, 5, 16};

// ---------------------------------------------------------------------------
// Marker codes and the scale rule

TEST(MarkerCode, IsTheComplementOfTheKindIndex)
{
    // The code is -index - 1: index -1 gives 0, 0 gives -1 and 6 gives -7. The table starts at
    // index -1, hence the shift by one when it is read.
    const int32_t expected[] = {0, -1, -2, -3, -4, -5, -6, -7};
    for (int32_t index = -1; index <= 6; ++index)
        EXPECT_EQ(MarkerCode(index), expected[index + 1]) << "index " << index;
}

// Blanks around the number and the full-width forms that a paste brings are
// read as the number; the rest of what does not read stays refused.
TEST(NormalizeScale, AcceptsNormalisesOrRefuses)
{
    // No value means refused. The smallest scale accepted is 1e-10, and the limit applies to the
    // number as typed: 9.999999999999999e-11 is refused although it would round to 1E-10 at 15
    // digits. Those 15 digits also turn 123456789012345678 into 1.23456789012346E17.
    const struct {
        std::u16string_view typed;
        std::optional<std::string_view> normalized;
    } cases[] = {
        {u" 2.50", "2.5"},
        {u"2.5 ", "2.5"},
        {u"\t2.5\u3000 ", "2.5"},
        {u"２．５", "2.5"},
        {u"１ｅ３", "1000"},
        {u"１Ｅ－５", "1E-5"},
        {u"＋．５", "0.5"},
        {u"1e3", "1000"},
        {u"0.00001", "1E-5"},
        {u"1e-10", "1E-10"},
        {u"+.5", "0.5"},
        {u"1", "1"},
        {u"1e15", "1E15"},
        {u"123456789012345678", "1.23456789012346E17"},
        {u"", std::nullopt},
        {u"  ", std::nullopt},
        {u"0", std::nullopt},
        {u"０", std::nullopt},
        {u"-1", std::nullopt},
        {u"－１", std::nullopt},
        {u"abc", std::nullopt},
        {u"ａｂｃ", std::nullopt},
        {u"1,5", std::nullopt},
        {u"１，５", std::nullopt},
        {u"2 5", std::nullopt},
        {u"9.9e-11", std::nullopt},
        {u"9.999999999999999e-11", std::nullopt},
        {u"1e-400", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<std::u16string> normalized = NormalizeScale(c.typed);
        const std::string typed = U8(c.typed);
        // ASSERT, because the comparison below reads both optionals and needs them to agree on
        // having a value.
        ASSERT_EQ(normalized.has_value(), c.normalized.has_value()) << '"' << typed << '"';
        if (normalized) {
            EXPECT_EQ(U8(*normalized), *c.normalized) << '"' << typed << '"';
        }
    }
}

TEST(NormalizeScale, OverflowsBeyondTheDoubleRange)
{
    // Too large a number throws, whereas one too small, such as 1e-400 above, is merely refused.
    EXPECT_THROW(NormalizeScale(u"1e999"), RealOverflow);
    // The largest double is accepted as typed, but its 15-digit text lies
    // beyond it and could not be read again when the markers are made.
    EXPECT_THROW(NormalizeScale(u"1.7976931348623157e308"), RealOverflow);
    const std::optional<std::u16string> large = NormalizeScale(u"1.7976931348623e308");
    ASSERT_TRUE(large);
    // The normalised text has to give the same number when read back, since it is what the markers
    // are later made from.
    EXPECT_EQ(TextToReal(*large), 1.7976931348623e308);
}

// ---------------------------------------------------------------------------
// The store edit

TEST(ReplacePointsWithMarkers, RestylesMarkersAndAppendsOnePerPoint)
{
    TJGdata jg;
    StoreBuilder store(jg);
    store.Point(1, 2, kPointAttr);
    store.Mark(10, 20, 3, 45, -1, kMarkAttr);
    store.Point(3, 4);
    store.Mark(30, 40, 0.5, 90, 4);
    store.Point(5, 6);
    StatusLog status;

    // The choice holds the marker code, the scale and whether the markers already in the selection
    // are restyled too.
    const ConversionReport report = ReplacePointsWithMarkers(jg, {-7, 2.5, true}, status.Sink());

    EXPECT_EQ(status.shown, (std::vector<std::u16string>{std::u16string(kStatusRestyling),
                                                         std::u16string(kStatusConverting)}));
    EXPECT_EQ(report.markersRestyled, 2);
    EXPECT_EQ(report.pointsConverted, 3);
    // ASSERT, since the checks below index the array up to 4.
    ASSERT_EQ(jg.EntMarkN, 5);
    // The selection's markers keep position, angle and attributes.
    const TJwwEntMark& first = jg.EntMark[0];
    EXPECT_EQ(first.att, kMarkAttr);
    // Scale and code change, from 3 to 2.5 and from -1 to -7, while the position and the angle of
    // 45 stay.
    EXPECT_EQ((std::tuple{first.px, first.py, first.bai, first.ang, first.cod}),
              (std::tuple{10.0, 20.0, 2.5, 45.0, -7}));
    EXPECT_EQ((std::tuple{jg.EntMark[1].bai, jg.EntMark[1].ang, jg.EntMark[1].cod}),
              (std::tuple{2.5, 90.0, -7}));
    const double points[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    for (std::size_t j = 0; j < 3; ++j) {
        // The new markers follow the two existing ones, in the order of the points, with angle 0.
        const TJwwEntMark& mark = jg.EntMark[2 + j];
        EXPECT_EQ((std::tuple{mark.px, mark.py, mark.bai, mark.ang, mark.cod}),
                  (std::tuple{points[j][0], points[j][1], 2.5, 0.0, -7}))
            << "new marker " << j;
    }
    EXPECT_EQ(jg.EntMark[2].att, kPointAttr);
    // The entries of the points stay in place with kind 0 and their old numbers, so no later entry
    // moves; the three new markers are added at the end as 2, 3 and 4.
    EXPECT_EQ(OrderList(jg), (std::vector<std::pair<int32_t, int32_t>>{
                                 {0, 0}, {6, 0}, {0, 1}, {6, 1}, {0, 2}, {6, 2}, {6, 3}, {6, 4}}));
    EXPECT_EQ(jg.EntPntN, 0);
    EXPECT_TRUE(jg.EntPnt.empty());
    // Sized once to the counts, past the blocks that the reader had grown.
    EXPECT_EQ(jg.EntMark.size(), 5u);
    // Five entries from the selection plus one for each of the three points.
    EXPECT_EQ(jg.EntNo.size(), 8u);
}

TEST(ReplacePointsWithMarkers, WithoutRestyleKeepsTheSelectionsMarkers)
{
    TJGdata jg;
    StoreBuilder store(jg);
    store.Mark(10, 20, 3, 45, -1);
    store.Point(1, 2);
    StatusLog status;

    const ConversionReport report = ReplacePointsWithMarkers(jg, {-3, 2.5, false}, status.Sink());

    // With restyling off its status text must not appear either.
    EXPECT_EQ(status.shown, std::vector<std::u16string>{std::u16string(kStatusConverting)});
    EXPECT_EQ(report.markersRestyled, 0);
    EXPECT_EQ((std::tuple{jg.EntMark[0].bai, jg.EntMark[0].cod}), (std::tuple{3.0, -1}));
    EXPECT_EQ((std::tuple{jg.EntMark[1].bai, jg.EntMark[1].cod}), (std::tuple{2.5, -3}));
}

TEST(ReplacePointsWithMarkers, NewMarkersFollowTheLastEntity)
{
    TJGdata jg;
    StoreBuilder store(jg);
    store.Line(0, 0, 1, 0);
    store.Point(7, 8);
    store.Line(0, 1, 1, 1);
    store.Point(9, 10);
    store.Line(0, 2, 1, 2);

    ReplacePointsWithMarkers(jg, {0, 1, true}, [](std::u16string_view) {});

    // The second and fourth entries turn to kind 0, and the markers come after the last line
    // instead of taking the places of the points.
    EXPECT_EQ(OrderList(jg), (std::vector<std::pair<int32_t, int32_t>>{
                                 {1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}, {6, 0}, {6, 1}}));
    EXPECT_EQ(jg.EntMark[1].cod, 0);
}

// The reader leaves room for a marker per point: the markers and their
// entries go where the arrays already are, on one thread and on two (the
// selection is large enough to be shared).
TEST(ReplacePointsWithMarkers, MarkersOfAReadSelectionNeedNoCopy)
{
    // Each round adds a point, a line and a marker, so 40000 markers are there before the
    // conversion and 80000 after it.
    std::string file;
    for (int i = 0; i < 40000; ++i)
        file += "pt 1 " + std::to_string(i) + "\r\n0 0 1 " + std::to_string(i) +
                "\r\npt 1 2 1 0 -3\r\n";
    for (const unsigned threads : {1u, 2u}) {
        jww::SetThreadCount(threads);
        TJGdata jg;
        jg.OpenTempText(file);
        // The addresses are only compared, never read through: had an array been moved to grow,
        // its address would differ afterwards.
        const TJwwEntMark* const marks = jg.EntMark.data();
        const TJwwEntNo* const entries = jg.EntNo.data();
        ReplacePointsWithMarkers(jg, {-1, 1, false}, [](std::u16string_view) {});
        EXPECT_EQ(jg.EntMarkN, 80000) << threads;
        EXPECT_EQ(jg.EntMark.data(), marks) << threads;
        EXPECT_EQ(jg.EntNo.data(), entries) << threads;
    }
    // The thread count is set outside any store, so the 2 from the last round would otherwise
    // carry over into later tests.
    jww::SetThreadCount(0);
}

TEST(ReplacePointsWithMarkers, EmptyStoreStaysEmpty)
{
    TJGdata jg;
    const ConversionReport report =
        ReplacePointsWithMarkers(jg, {-1, 1, true}, [](std::u16string_view) {});
    EXPECT_EQ((std::tuple{jg.EntN, jg.EntMarkN, report.pointsConverted, report.markersRestyled}),
              (std::tuple{0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// The answer

class WriteAnswerTest : public ::testing::Test {
protected:
    // Declared before the builder, which binds to it: members are initialised in the order of
    // their declaration.
    TJGdata jg;
    StoreBuilder store{jg};
    ToolFolder folder;
};

TEST_F(WriteAnswerTest, DeleteCommandThenTheStoreWithTheNewMarkersLast)
{
    // Marks the store as UTF-8, which is why the answer is expected to begin with the byte order
    // mark.
    jg.MojiCode = true;
    store.Point(1, 2);
    store.Line(0, 0, 10, 0);
    store.Mark(3, 4, 1, 30, -2);
    jg.S_Init();
    StatusLog status;

    const ConversionReport report =
        ConvertPointsToMarkers(jg, {-7, 2.5, true}, folder.ExchangeFile(), status.Sink());

    const std::string bytes = ReadBytes(folder.ExchangePath());
    ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBFhd\r\n")) << bytes;
    // The point itself no longer appears. The restyled marker keeps its angle of 30, and the
    // marker made from the point comes last although the point was first.
    EXPECT_EQ(EntityLines(bytes),
              (std::vector<std::string>{"0 0 10 0", "pt 3 4 2.5 30 -7", "pt 1 2 2.5 0 -7"}));
    EXPECT_EQ(report.linesWritten, static_cast<int32_t>(AnswerLines(bytes).size()));
    EXPECT_EQ(status.shown.back(), kStatusWriting);
}

// A polyline goes back as the block that it came in, after the other
// entities, not as loose segments that the host would no longer join.
TEST_F(WriteAnswerTest, PolylinesGoBackAsBlocksAfterTheOtherEntities)
{
    jg.OpenTempText("pt 1 2\r\npl\r\n0 0 10 0\r\n10 0 10 10\r\n10 10 0 10\r\n#\r\n20 0 30 0\r\n");
    jg.S_Init();

    ConvertPointsToMarkers(jg, {-3, 1, true}, folder.ExchangeFile(), [](std::u16string_view) {});

    const std::vector<std::string> lines = AnswerLines(ReadBytes(folder.ExchangePath()));
    const auto polyline = std::find(lines.begin(), lines.end(), "pl");
    // ASSERT, because the next check reads five lines from this position on.
    ASSERT_NE(polyline, lines.end()) << "no polyline block in the answer";
    EXPECT_EQ(std::vector<std::string>(polyline, polyline + 5),
              (std::vector<std::string>{"pl", "0 0 10 0", "10 0 10 10", "10 10 0 10", "#"}));
    // In the selection the block came before the loose line; in the answer it follows even the new
    // marker.
    EXPECT_EQ(EntityLines(ReadBytes(folder.ExchangePath())),
              (std::vector<std::string>{"20 0 30 0", "pt 1 2 1 0 -3", "0 0 10 0", "10 0 10 10",
                                        "10 10 0 10"}));
}

TEST_F(WriteAnswerTest, EscDuringTheOutputLeavesNoDeleteCommand)
{
    for (int i = 0; i < 250; ++i) store.Point(i, 1);
    jg.S_Init();
    // For the rest of the scope the probe reports Esc as held, so no real key is needed.
    const EscProbeScope held([] { return true; });

    ConvertPointsToMarkers(jg, {-3, 1, false}, folder.ExchangeFile(), [](std::u16string_view) {});

    const std::vector<std::string> lines = AnswerLines(ReadBytes(folder.ExchangePath()));
    EXPECT_LE(lines.size(), 2u);
    EXPECT_TRUE(EntityLines(ReadBytes(folder.ExchangePath())).empty());
    // "hd" makes the host delete the selection, so sending it without the entities that replace
    // them would lose the drawing's data.
    for (const std::string& line : lines) EXPECT_NE(line, "hd");
}

TEST_F(WriteAnswerTest, ComposeAnswerTellsWhetherEscCutItShort)
{
    for (const bool held : {false, true}) {
        TJGdata store250;
        StoreBuilder builder{store250};
        for (int i = 0; i < 250; ++i) builder.Point(i, 1);
        store250.S_Init();
        // Two lambdas have different types; the unary plus turns both into plain function
        // pointers, so that the conditional expression has one type.
        const EscProbeScope esc(held ? +[] { return true; } : +[] { return false; });

        EXPECT_EQ(jww::ComposeAnswer(store250), !held);
        EXPECT_EQ(!BufferLines(store250).empty() && BufferLines(store250)[0] == "hd", !held);
    }
}

TEST_F(WriteAnswerTest, FailedSaveWritesNothing)
{
    store.Point(1, 2);
    jg.S_Init();
    const std::u16string unreachable = folder.dir().File("missing-folder/JWC_TEMP.TXT");

    const ConversionReport report =
        ConvertPointsToMarkers(jg, {-3, 1, true}, unreachable, [](std::u16string_view) {});

    // The count tells what reached the file, so it is 0 after a failed save even though there was
    // a point to convert.
    EXPECT_EQ(report.linesWritten, 0);
    EXPECT_FALSE(HasFile(unreachable));
}

// The conversion of points into markers sets the marker array and the
// order list to their exact lengths; a later append must grow them instead
// of writing past them.
TEST(AppendGrowth, AppendAfterTheConversionStaysWithinTheArrays)
{
    TJGdata jg;
    jg.A_Ten(1, 1);
    jg.A_Mark(2, 2, 1, 0, -1);
    jg.A_Ten(3, 3);
    ReplacePointsWithMarkers(jg, MarkerChoice{-7, 2.5, false}, [](std::u16string_view) {});
    // The starting condition of this test: one marker plus two converted points make 3, and three
    // entries plus two new ones make 5. With spare room in the arrays the appends below would
    // prove nothing about growth.
    ASSERT_EQ(jg.EntMark.size(), 3u) << "the conversion no longer sets exact lengths";
    ASSERT_EQ(jg.EntNo.size(), 5u) << "the conversion no longer sets exact lengths";

    const TJwwEntAttr explicitAttr{11, 12, 13, 14, 15, 16, 1};
    jg.A_Mark(explicitAttr, 4, 4, 1, 0, -2);
    jg.A_Line(0, 0, 1, 1);
    ASSERT_EQ(jg.EntMarkN, 4);
    ASSERT_EQ(jg.EntN, 7);
    // At least and not exactly, because growing may leave room for further entries.
    EXPECT_GE(jg.EntMark.size(), 4u);
    EXPECT_GE(jg.EntNo.size(), 7u);
    const std::pair<int32_t, int32_t> tail[] = {
        {jww::kKindMark, 1}, {jww::kKindMark, 2}, {jww::kKindMark, 3}, {jww::kKindLine, 0}};
    // The offset 3 skips the original point, marker and point; what follows are the two converted
    // markers, the appended marker and the line.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(jg.EntNo[static_cast<std::size_t>(i) + 3].yn, tail[i].first) << i;
        EXPECT_EQ(jg.EntNo[static_cast<std::size_t>(i) + 3].no, tail[i].second) << i;
    }
    EXPECT_EQ(jg.EntMark[3].px, 4);
    EXPECT_EQ(jg.EntMark[3].att, explicitAttr);
    EXPECT_EQ(jg.EntMark[2].px, 3);  // the converted points stay as they were
    EXPECT_EQ(jg.EntMark[2].cod, -7);
}

}  // namespace
