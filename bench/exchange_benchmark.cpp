// The library's costly steps on a generated selection of 100,000 entities:
// load, the conversion of points into markers, whole-store output (plain
// and grouped by curves) and save; and the tool's whole run after OK.
#include "app/conversion.h"
#include "exchange/jww_gaibu.h"
#include "platform/code_page.h"
#include "platform/utf8.h"
#include "tools/selection_generator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kEntities = 100000;
constexpr std::int64_t kCurves = 1000;

// A folder of its own for the benchmark's files, removed at exit.
class Scratch {
public:
    Scratch() : folder_(fs::temp_directory_path() / ("k318-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(folder_);
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::u16string Path(const std::string& name) const
    {
        return platform::Utf8ToUtf16((folder_ / name).string());
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

private:
    fs::path folder_;
};

const Scratch& Files()
{
    static const Scratch scratch;
    return scratch;
}

// The selection's file in either encoding, made once; its size in bytes.
std::int64_t SelectionFile(bool utf8, std::u16string& path)
{
    static const std::string text = [] {
        generator::SelectionOptions options;
        options.entities = kEntities;
        options.curves = kCurves;
        options.supplementary = false;
        return generator::GenerateSelection(options);
    }();
    static const std::string utf8Bytes = "\xEF\xBB\xBF" + text;
    static const std::string ansiBytes = [] {
        platform::SetAnsiCodePage(932);
        return platform::EncodeAnsi(platform::Utf8ToUtf16(text));
    }();
    const std::string name = utf8 ? "utf8.txt" : "cp932.txt";
    const std::string& bytes = utf8 ? utf8Bytes : ansiBytes;
    static bool written[2] = {false, false};
    if (!written[utf8]) {
        Files().Write(name, bytes);
        written[utf8] = true;
    }
    path = Files().Path(name);
    return static_cast<std::int64_t>(bytes.size());
}

void NoStatus(std::u16string_view) {}

void Load(TJGdata& jg, bool utf8)
{
    std::u16string path;
    SelectionFile(utf8, path);
    jg.OpenTempFile(path);
    jg.S_Init();
}

void BM_Load(benchmark::State& state)
{
    const bool utf8 = state.range(0) != 0;
    std::u16string path;
    const std::int64_t bytes = SelectionFile(utf8, path);
    for (auto _ : state) {
        TJGdata jg;
        jg.OpenTempFile(path);
        benchmark::DoNotOptimize(jg.EntN);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(utf8 ? "UTF-8" : "CP932");
}
BENCHMARK(BM_Load)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The store edit alone: markers restyled, one marker per point.
void BM_Conversion(benchmark::State& state)
{
    const MarkerChoice choice{MarkerCode(2), 1.0, true};
    int32_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TJGdata jg;
        Load(jg, true);
        state.ResumeTiming();
        points = ReplacePointsWithMarkers(jg, choice, NoStatus).pointsConverted;
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond);

// Whole-store output from a fresh buffer, as the tool writes it once per run.
template <void (TJGdata::*kOutput)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   int32_t)>
void BM_Output(benchmark::State& state)
{
    TJGdata jg;
    Load(jg, true);
    for (auto _ : state) {
        jg.StopJwwGaibu();
        jg.S_Init();
        (jg.*kOutput)(-1, -1, -1, -1, -1, -1, -1, 0);
        benchmark::DoNotOptimize(jg.t_MemN);
    }
    state.counters["entities"] = jg.EntN;
    state.counters["lines"] = jg.t_MemN;
}
BENCHMARK(BM_Output<&TJGdata::S_EntAll>)->Name("BM_S_EntAll")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Output<&TJGdata::S_EntAllp>)->Name("BM_S_EntAllp")->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    const bool utf8 = state.range(0) != 0;
    TJGdata jg;
    Load(jg, utf8);
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    const std::u16string answer = Files().Path("answer.txt");
    for (auto _ : state) jg.SaveTempFile(answer);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(
                                                     fs::path(platform::Utf16ToUtf8(answer)))));
    state.SetLabel(utf8 ? "UTF-8" : "CP932");
}
BENCHMARK(BM_Save)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What the tool does after OK, from the exchange file to the saved answer.
void BM_WholeRun(benchmark::State& state)
{
    std::u16string path;
    const std::int64_t bytes = SelectionFile(true, path);
    const std::u16string answer = Files().Path("answer.txt");
    const MarkerChoice choice{MarkerCode(2), 1.0, true};
    for (auto _ : state) {
        TJGdata jg;
        jg.OpenTempFile(path);
        jg.S_Init();
        ConvertPointsToMarkers(jg, choice, answer, NoStatus);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
