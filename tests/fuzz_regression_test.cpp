// Every exchange file in the fixtures, the inputs that the fuzzers once
// failed on included, goes through what the tool does with it.
#include "support/temp_dir.h"
#include "support/text.h"
#include "tools/exchange_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FixtureFiles()
{
    std::vector<fs::path> files;
    const fs::path root(U16(FixturePath("")));
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

TEST(FuzzRegression, EveryFixtureLoadsAndIsAnsweredConsistently)
{
    for (const fs::path& file : FixtureFiles()) {
        SCOPED_TRACE(file.string());
        const std::string input = ReadBytes(file.string());
        EXPECT_EQ(fuzzing::LoadFault(input), "");
        for (const fuzzing::Output output : {fuzzing::Output::EntAll, fuzzing::Output::EntAllp})
            EXPECT_EQ(fuzzing::RoundTripFault(input, output), "");
    }
}

}  // namespace
