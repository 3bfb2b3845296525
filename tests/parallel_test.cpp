// Large files shared between two threads: the reader and the whole-store
// output cut small files at every line and every entry here, and must give
// what one thread gives.
#include "support/failing_allocation.h"
#include "support/scoped_state.h"
#include "support/store_view.h"
#include "support/temp_dir.h"
#include "support/text.h"

#include "exchange/jww_gaibu.h"
#include "exchange/threads.h"
#include "exchange/unwritten.h"
#include "exchange/visit.h"
#include "parallel.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#endif

namespace {

using Lines = std::vector<std::string>;

// Thread count and tuning for one scope: small work shared, cut where the
// test says.
class SharedWork {
public:
    SharedWork() : saved_(jww::SetTuning({1, 2, 0.5, 0.5})) { jww::SetThreadCount(2); }
    ~SharedWork()
    {
        jww::SetTuning(saved_);
        jww::SetThreadCount(0);
    }
    SharedWork(const SharedWork&) = delete;
    SharedWork& operator=(const SharedWork&) = delete;

    // The reader's second part begins with the line that begins at `at`.
    void CutTextBefore(std::size_t at, std::size_t textSize)
    {
        Tune([&](jww::ParallelTuning& t) {
            t.readCut = (static_cast<double>(at) - 0.5) / static_cast<double>(textSize);
        });
    }
    // The output's second part begins with entry `entry` of `entries`.
    void CutListBefore(int32_t entry, int32_t entries)
    {
        Tune([&](jww::ParallelTuning& t) {
            t.outputCut = (entry + 0.5) / entries;
            t.readBytes = SIZE_MAX;
        });
    }
    static void OneThread() { jww::SetThreadCount(1); }
    static void TwoThreads() { jww::SetThreadCount(2); }

private:
    template <class Change>
    static void Tune(Change change)
    {
        jww::ParallelTuning tuning = jww::Tuning();
        change(tuning);
        jww::SetTuning(tuning);
    }

    jww::ParallelTuning saved_;
};

template <class Array>
std::string Join(const Array& values)
{
    std::ostringstream out;
    for (const auto& v : values) out << v << ' ';
    return out.str();
}

constexpr int32_t kAppendedBySnapshot = 4;

// Everything of a store that a tool can see: the settings, every record's
// attributes and the order list, the working attributes as appends take them
// on, and both whole-store outputs, which carry the rest of each record.
Lines Snapshot(TJGdata& jg)
{
    std::ostringstream out;
    out << jg.MojiCode << ' ' << jg.Jikukaku << ' ' << U8(jg.ZumenFile) << ' ' << jg.ZumenXsize
        << ' ' << jg.ZumenYsize << ' ' << jg.Zusun << ' ' << jg.AreaX1 << ' ' << jg.AreaY2 << ' '
        << Join(jg.LGrpScale) << Join(jg.RGB) << '\n'
        << jg.CurLGrp << ' ' << jg.CurLay << ' ' << jg.CurCol << ' ' << jg.CurLtp << ' '
        << jg.CurWid << ' ' << jg.CurMjs << ' ' << jg.CurMjsW << ' ' << jg.CurMjsC << ' '
        << U8(jg.CurFont) << ' ' << jg.WidF << ' ' << jg.IPointN << '\n'
        << Join(jg.LGrpStat) << Join(jg.LayStat) << '\n';
    for (const auto& name : jg.LGrpName) out << U8(name) << '|';
    for (const auto& name : jg.LayName) out << U8(name) << '|';
    for (const TJwwIndPoint& p : jg.IPoints) out << p.flg << ' ' << p.x << ' ' << p.sta << ' ';
    for (const TJwwMojisyu& m : jg.Mojisyu) out << m.w << ' ' << m.col << ' ';
    out << '\n' << jg.EntSunLine.x1 << ' ' << jg.EntSunLine.y2 << ' ' << jg.EntSunLine.att.Attr;
    jww::VisitEveryKind(jg, [&](int32_t count, const auto& array, jww::Kind kind) {
        out << "\nkind " << kind << ": " << count << " of " << array.size() << ':';
        for (const auto& record : array) {
            const TJwwEntAttr& a = record.att;
            out << ' ' << a.IPNo << ',' << a.LGrp << ',' << a.Lay << ',' << a.Col << ',' << a.Ltp
                << ',' << a.Wid << ',' << a.Attr;
        }
    });
    for (const TJwwEntLine& line : jg.EntLine) out << ' ' << line.CrvNo;
    for (const TJwwEntBlk& block : jg.EntBlk) out << ' ' << block.px << U8(block.nam);
    out << "\norder:";
    for (const TJwwEntNo& entry : jg.EntNo) out << ' ' << entry.yn << ':' << entry.no;
    Lines snapshot{out.str()};

    static_assert(kAppendedBySnapshot == 4);
    jg.A_Line(0, 0, 1, 0);
    jg.A_Ten(0, 0);
    jg.A_Solid2(0, 0, 1, 1);
    jg.A_Text(0, 0, 0, 1, 0, u"t");
    for (const bool grouped : {false, true}) {
        jg.StopJwwGaibu();
        jg.S_Init();
        jg.SendMem(u"hd");
        if (grouped)
            jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
        else
            jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
        const Lines answer = BufferLines(jg);
        snapshot.insert(snapshot.end(), answer.begin(), answer.end());
    }
    return snapshot;
}

struct Read {
    Lines snapshot;
    platform::TextLosses losses;
};

Read ReadText(std::string_view bytes)
{
    const platform::TextLossTally tally;
    TJGdata jg;
    jg.OpenTempText(bytes);
    return {Snapshot(jg), tally.losses()};
}

// Where each line of `bytes`, after a UTF-8 mark, begins.
std::vector<std::size_t> LineStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        starts.push_back(at);
        if (text.find('\n', at) == std::string_view::npos) break;
    }
    return starts;
}

// Cuts `text`, the file after its UTF-8 mark if it has one, before each of
// its lines but the first in turn, and calls `check` with where, until a
// check fails fatally.
template <class Check>
void ForEveryCut(SharedWork& shared, std::string_view text, Check check)
{
    for (const std::size_t at : LineStarts(text)) {
        if (at == 0) continue;
        shared.CutTextBefore(at, text.size());
        check(at);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

std::string FileOf(const Lines& lines)
{
    std::string file = "\xEF\xBB\xBF";
    for (const std::string& line : lines) file += line + "\r\n";
    return file;
}

// Files whose lines carry state from one line to the next; each is cut
// before every one of its lines.
const struct {
    const char* name;
    Lines lines;
} kStatefulFiles[] = {
    {"attribute runs and first values",
     {"lg2 1",    "ly3 1",          "lc4",         "lt2", "lw3",       "z1",
      "z2",       "0 0 1 1",        "lg5",         "z3",  "pn3",       "pt 1 2",
      "lc10 255", "sl 0 0 1 0 1 1", "cn0 3 3 1 4", "cc2", "cn\"$font", "ch 0 0 1 0 \"t",
      "ly1 1",    "ci 0 0 1"}},
    {"polylines across the cut",
     {"pl", "0 0 1 0", "1 0 1 1", "1 1 0 1", "#", "pl", "2 2 3 3", "z1", "3 3 4 4", "pt 0 0",
      "5 5 6 6", "pl", "7 7 8 8"}},
    {"dimension pairs",
     {"msg", "0 0 10 0", "cs 5 1 1 0 \"10", "z2", "msg", "0 1 10 1", "cs 5 2 1 0 \"x", "msg",
      "cs 1 1 1 0 \"no line of its own", "0 2 10 2", "msg", "z1", "0 3 10 3", "pl",
      "cs 1 1 1 0 \"a text again"}},
    {"header lines after entities",
     {"file=a.jww", "lg1", "lgnfirst group", "0 0 1 1", "hk 30", "lyn a layer", "hp5ln 1 2",
      "hp7 3 4", "hhp5", "pt 1 1", "hzs 420 297", "hs 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2",
      "hcw 1 2 3 4 5 6 7 8 9 10", "hrgb 1 2 3 4 5 6 7 8", "bz", "hn 0 0 1 1", "lgnlater group"}},
    {"words that the tokenizer reads otherwise",
     {"l\x01g3",
      "pt 1 1",
      "\"pt 1 1",
      "lc3\rpt 1 2",
      "  \tpt 2 2",
      "pt\t3 3",
      "ptx 1 1",
      "p",
      "ci=1 2 3",
      "z\x01"
      "1",
      "ci 0 0 1",
      "msg",
      "ci 1 2",
      "0 0 5 5",
      "pt 9",
      "cs 1 1 1 0 \"d",
      "\x7Fpt 1 1",
      "pt 4 4",
      "m\x01sg",
      "0 0 6 6",
      "cs 1 1 1 0 \"e",
      "ms\x01g",
      "0 0 7 7",
      "cs 1 1 1 0 \"f",
      "pl",
      "pt\x01 5 5",
      "1\x01 2 3 4",
      "pt 6 6"}},
    {"estimates too high and too low",
     {"ci 1 2", "pt", "sl 0 0 0 0 1 1 1 1", "sl 0 0 1 0 1 0 0 1", "sl 0 0 0 0 1 1", "ci 0 0 1",
      "sl 0 0 0 0 0 0 2 2", "BL 1 2", "BL 1 2 name", "1 2 3", "ch 0 0 1 0", "pt 1 2 3 4 -2",
      "sl 5 5 5 5 6 6 6 6"}},
};

TEST(SplitRead, EveryCutGivesTheStoreOfOneThread)
{
    Lines fixture;
    {
        const std::string bytes = ReadBytes(FixturePath("selection-utf8.txt"));
        std::istringstream in(bytes.substr(3));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            fixture.push_back(line);
        }
    }
    std::vector<std::pair<std::string, std::string>> files{{"fixture", FileOf(fixture)}};
    for (const auto& f : kStatefulFiles) files.emplace_back(f.name, FileOf(f.lines));
    SharedWork shared;
    for (const auto& [name, bytes] : files) {
        shared.OneThread();
        const Read expected = ReadText(bytes);
        shared.TwoThreads();
        ForEveryCut(shared, std::string_view(bytes).substr(3), [&](std::size_t at) {
            EXPECT_EQ(ReadText(bytes).snapshot, expected.snapshot) << name << ", cut at " << at;
        });
    }
}

// Lines that carry state, drawn at random into many small files, each cut
// before every line: what a hand-made table would not think of.
TEST(SplitRead, RandomStatefulFilesGiveTheStoreOfOneThread)
{
    static const char* const kVocabulary[] = {"pl",
                                              "#",
                                              "msg",
                                              "z1",
                                              "z4",
                                              "hhp1",
                                              "hp1 2 3",
                                              "lg2",
                                              "ly5",
                                              "lc3",
                                              "lc10 77",
                                              "pn4",
                                              "cn0 1 2 0 3",
                                              "cc4",
                                              "pt 1 2",
                                              "pt 1 2 3",
                                              "pt 1 2 3 4",
                                              "pt 1 2 1 0 -4",
                                              "ci 1 2 3",
                                              "ci 0 0 1",
                                              "ci 0 0 1 0 90 1 0",
                                              "cs 1 1 1 0 \"t",
                                              "ch 1 1 1 0 \"u",
                                              "sl 0 0 1 1",
                                              "sl 0 0 1 0 1 1",
                                              "0 0 1 1",
                                              "2 2 3 3",
                                              "4 4",
                                              "1 2 3 4 5",
                                              "BL 1 2 b",
                                              "",
                                              "  ",
                                              "lgnname",
                                              "x 1 2 3"};
    std::mt19937 random(23);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kVocabulary) - 1);
    SharedWork shared;
    for (int file = 0; file < 80; ++file) {
        Lines lines;
        for (int i = 0; i < 24; ++i) lines.push_back(kVocabulary[pick(random)]);
        const std::string bytes = FileOf(lines);
        shared.OneThread();
        const Read expected = ReadText(bytes);
        shared.TwoThreads();
        ForEveryCut(shared, std::string_view(bytes).substr(3), [&](std::size_t at) {
            ASSERT_EQ(ReadText(bytes).snapshot, expected.snapshot)
                << "file " << file << ", cut at " << at << ":\n"
                << bytes;
        });
        if (HasFatalFailure()) return;
    }
}

// The undecodable bytes of the second part count as the file's, their line
// counted from the start of the file.
TEST(SplitRead, LossesOfBothPartsAreTheFilesLosses)
{
    const CodePageScope japanese(932);
    const std::string bytes =
        "pt 1 1\r\nch 0 0 1 0 \"\x81\r\npt 2 2\r\npt 3 3\r\nch 0 0 1 0 \"\xA0\x81\r\n";
    SharedWork shared;
    shared.OneThread();
    const Read expected = ReadText(bytes);
    ASSERT_EQ(expected.losses.firstUndecodedLine, 2u);
    shared.TwoThreads();
    ForEveryCut(shared, bytes, [&](std::size_t at) {
        const Read split = ReadText(bytes);
        EXPECT_EQ(split.snapshot, expected.snapshot) << at;
        EXPECT_EQ(split.losses.undecodedBytes, expected.losses.undecodedBytes) << at;
        EXPECT_EQ(split.losses.firstUndecodedLine, expected.losses.firstUndecodedLine) << at;
    });
}

// A store read into a second time keeps its first records first.
TEST(SplitRead, AddsToWhatTheStoreHolds)
{
    const std::string first = FileOf({"lg1", "pt 1 1", "0 0 1 1", "ci 0 0 2"});
    const std::string second = FileOf({"pt 2 2", "ly4", "0 0 2 2", "ch 0 0 1 0 \"t", "pt 3 3"});
    SharedWork shared;
    const auto readBoth = [&] {
        TJGdata jg;
        jg.OpenTempText(first);
        jg.OpenTempText(second);
        return Snapshot(jg);
    };
    shared.OneThread();
    const Lines expected = readBoth();
    shared.TwoThreads();
    ForEveryCut(shared, std::string_view(second).substr(3),
                [&](std::size_t at) { EXPECT_EQ(readBoth(), expected) << at; });
}

// A store of every kind, of curves, and of attributes that change.
std::string RichFile()
{
    std::string file = ReadBytes(FixturePath("selection-utf8.txt"));
    for (const auto& f : kStatefulFiles)
        for (const std::string& line : f.lines) file += line + "\r\n";
    return file;
}

TEST(SplitOutput, EveryCutGivesTheAnswerOfOneThread)
{
    const std::string file = RichFile();
    SharedWork shared;
    shared.OneThread();
    TJGdata jg;
    jg.OpenTempText(file);
    const Lines expected = Snapshot(jg);
    shared.TwoThreads();
    for (int32_t cut = 0; cut <= jg.EntN; ++cut) {  // after the snapshot's appends
        TJGdata split;
        split.OpenTempText(file);
        shared.CutListBefore(cut, split.EntN + kAppendedBySnapshot);
        EXPECT_EQ(Snapshot(split), expected) << "cut before entry " << cut;
    }
}

// Esc held: the key is polled on this thread at the same entries as when one
// thread writes, and the whole buffer goes, the other thread's part too.
TEST(SplitOutput, EscEmptiesTheWholeBuffer)
{
    static int polls;
    static int downFrom;
    const EscProbeScope probe([] { return ++polls >= downFrom; });
    TJGdata jg;
    for (int i = 0; i < 450; ++i) jg.A_Line(0, 0, i + 1, 0);
    jg.EntLine[0].att.LGrp = 1;
    const auto write = [&](int down) {
        polls = 0;
        downFrom = down;
        jg.StopJwwGaibu();
        jg.S_Init();
        jg.SendMem(u"hd");
        jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
        return std::pair(polls, BufferLines(jg));
    };
    SharedWork shared;
    for (const int down : {1, 2, 4, 5, INT_MAX}) {
        shared.OneThread();
        const auto expected = write(down);
        shared.TwoThreads();
        for (const int32_t cut : {0, 1, 150, 300, 449}) {
            shared.CutListBefore(cut, jg.EntN);
            EXPECT_EQ(write(down), expected) << "cut " << cut << ", Esc from poll " << down;
        }
    }
}

using testing_support::AllocatingThread;
using testing_support::FailAllocation;

constexpr AllocatingThread kEitherThread[] = {AllocatingThread::This, AllocatingThread::Others};

// Runs `work` with the n-th allocation of `thread` failing, for n = 1, 2, 4,
// ... until `work` no longer reaches it: memory that runs out on either
// thread, at any stage of the work, must come out as the failure, never as
// a half result or a thread left waiting. Returns how many stages failed.
template <class Work>
int FailEachStage(AllocatingThread thread, Work work)
{
    for (int n = 1, stages = 0;; n *= 2, ++stages) {
        bool threw = false;
        bool fired = false;
        {
            const FailAllocation failing(thread, n);
            try {
                work();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            fired = failing.fired();
        }
        EXPECT_EQ(threw, fired) << "allocation " << n << " of "
                                << (thread == AllocatingThread::This ? "this" : "the other")
                                << " thread";
        if (!fired) return stages;
    }
}

TEST(SplitRead, MemoryThatRunsOutOnEitherThreadComesOutOfTheRead)
{
    const std::string file = RichFile();
    SharedWork shared;
    shared.OneThread();
    const Lines expected = ReadText(file).snapshot;
    shared.TwoThreads();
    const std::vector<std::size_t> starts = LineStarts(file);
    shared.CutTextBefore(starts[starts.size() / 2], file.size());
    for (const AllocatingThread thread : kEitherThread) {
        const int stages = FailEachStage(thread, [&] {
            TJGdata jg;
            jg.OpenTempText(file);
        });
        EXPECT_GT(stages, 3);
    }
    EXPECT_EQ(ReadText(file).snapshot, expected);
}

TEST(SplitOutput, MemoryThatRunsOutOnEitherThreadComesOutOfTheOutput)
{
    const std::string file = RichFile();
    SharedWork shared;
    shared.OneThread();
    TJGdata jg;
    jg.OpenTempText(file);
    const auto answer = [&jg] {
        jg.StopJwwGaibu();
        jg.S_Init();
        jg.SendMem(u"hd");
        jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    };
    answer();
    const Lines expected = BufferLines(jg);
    shared.TwoThreads();
    shared.CutListBefore(jg.EntN / 2, jg.EntN);
    for (const AllocatingThread thread : kEitherThread) EXPECT_GT(FailEachStage(thread, answer), 3);
    answer();
    EXPECT_EQ(BufferLines(jg), expected);
}

#ifdef __linux__
// From now on this process can start no thread: the system refuses it as
// when a process has used up its threads.
bool RefuseNewThreads()
{
    struct sock_filter refuse[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(refuse)), refuse};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Without a second thread to be had, the shared read, the count of what the
// answer cannot carry and the shared output are done on the calling thread,
// and give what one thread gives.
TEST(SharedWorkDeathTest, WithoutASecondThreadTheCallerDoesAllTheWork)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string file = RichFile();
    SharedWork shared;
    const auto everything = [&file] {
        TJGdata jg;
        jg.OpenTempText(file);
        const jww::UnwrittenEntities unwritten = jww::CountUnwritten(jg);
        return std::pair(Snapshot(jg), unwritten);
    };
    shared.OneThread();
    const auto expected = everything();
    shared.TwoThreads();
    EXPECT_EXIT(
        {
            if (!RefuseNewThreads()) std::_Exit(2);
            std::_Exit(everything() == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
