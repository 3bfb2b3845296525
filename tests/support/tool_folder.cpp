/*
 * Builds and takes apart the contents of the tool's files, so that tests compare lines and not raw
 * bytes. EntityLines filters what AnswerLines splits, and the fake window closes its form as a
 * real one would.
 */
#include "support/tool_folder.h"

#include <gtest/gtest.h>

std::string SettingsBytes(std::string_view left, std::string_view top, std::string_view kind,
                          std::string_view scale, std::string_view restyle)
{
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::string_view line : {left, top, kind, scale, restyle})
        bytes.append(line).append("\r\n");
    return bytes;
}

std::vector<std::string> AnswerLines(const std::string& bytes)
{
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        // Without a closing line break `end` is npos: substr takes the rest, which still counts as
        // a line, and the text is then emptied.
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
    return lines;
}

std::vector<std::string> EntityLines(const std::string& bytes)
{
    std::vector<std::string> entities;
    for (const std::string& line : AnswerLines(bytes)) {
        // A digit or a minus sign opens a segment; attribute lines such as "lg0" begin with a
        // letter.
        const bool segment =
            !line.empty() && (line[0] == '-' || (line[0] >= '0' && line[0] <= '9'));
        if (segment || line.starts_with("pt ")) entities.push_back(line);
    }
    return entities;
}

void PrintTo(const DialogSettings& settings, std::ostream* out)
{
    const MarkerSettings& marker = settings.marker;
    *out << "{" << settings.left << ", " << settings.top << ", {" << marker.kindIndex << ", \""
         << U8(marker.scaleText) << "\", " << marker.restyle << "}}";
}

void FakeFormView::Close()
{
    // The flag is set before FormClose runs, so a nested close fails here too instead of
    // recursing.
    ASSERT_FALSE(closed) << "the dialog closed twice";
    closed = true;
    form->FormClose();
}
