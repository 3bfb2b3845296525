// jwc-form-coverage: which line forms of the reader the files in the given
// folders reach. Each file is decoded and each line split and matched as
// the reader does it, by the reader's own tokenizer and line-form table;
// files without a byte-order mark are read in code page 932, as the
// fuzzers read them. Prints each form with the number of files that hold a
// line of it, then the forms that no file reaches.
#include "line_forms.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kForms = std::size(jww::kLineForms);
using FormsReached = std::array<bool, kForms>;

FormsReached FormsOf(std::string_view bytes)
{
    FormsReached reached{};
    TokenList tokens;
    platform::DecodeTextSlices(bytes, [&](std::u16string_view slice) {
        for (std::size_t at = 0; at < slice.size();) {
            const std::size_t length = tokens.Split(slice.substr(at));
            if (const jww::LineForm* form = jww::FormOf(tokens))
                reached[static_cast<std::size_t>(form - jww::kLineForms)] = true;
            at = platform::NextLineStart(slice, at + length);
        }
    });
    return reached;
}

// "sl n=5", "ch n>=6", "(any) n=4".
std::string Label(const jww::LineForm& form)
{
    std::ostringstream label;
    label << (form.keyword.empty() ? "(any)" : platform::Utf16ToUtf8(form.keyword)) << " n"
          << (form.minCount == form.maxCount ? "=" : ">=") << form.minCount;
    return label.str();
}

// The regular files of the folders, each once, in order of their names.
std::optional<std::set<std::filesystem::path>> FilesIn(int count, char** folders)
{
    std::set<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folders[i], error))
            if (entry.is_regular_file()) files.insert(entry.path());
        if (error) {
            std::cerr << "jwc-form-coverage: cannot read " << folders[i] << ": " << error.message()
                      << "\n";
            return std::nullopt;
        }
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: jwc-form-coverage FOLDER...\n";
        return 2;
    }
    platform::SetAnsiCodePage(932);
    const std::optional<std::set<std::filesystem::path>> files = FilesIn(argc - 1, argv + 1);
    if (!files) return 2;
    std::array<std::size_t, kForms> filesReaching{};
    for (const std::filesystem::path& file : *files) {
        const std::optional<platform::FileBytes> bytes =
            platform::ReadFileBytes(platform::PathFromBytes(file.string()));
        if (!bytes) {
            std::cerr << "jwc-form-coverage: cannot read " << file.string() << "\n";
            return 2;
        }
        const FormsReached reached = FormsOf(bytes->view());
        for (std::size_t i = 0; i < kForms; ++i) filesReaching[i] += reached[i] ? 1 : 0;
    }
    std::cout << "line forms of the reader reached by " << files->size() << " files:\n";
    std::vector<std::string> unreached;
    for (std::size_t i = 0; i < kForms; ++i) {
        std::cout << "  " << std::left << std::setw(10) << Label(jww::kLineForms[i]) << std::right
                  << std::setw(6) << filesReaching[i] << "\n";
        if (filesReaching[i] == 0) unreached.push_back(Label(jww::kLineForms[i]));
    }
    std::cout << "reached " << kForms - unreached.size() << " of " << kForms
              << " forms; unreached: ";
    if (unreached.empty()) std::cout << "none";
    for (std::size_t i = 0; i < unreached.size(); ++i) std::cout << (i ? "; " : "") << unreached[i];
    std::cout << "\n";
    return std::cout.flush() ? 0 : 1;
}
