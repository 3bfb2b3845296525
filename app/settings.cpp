#include "app/settings.h"

#include "platform/file_system.h"
#include "platform/save_file.h"
#include "platform/text_file.h"
#include "util/my_func.h"

#include <algorithm>
#include <vector>

namespace {

// Applies line `number` (1 to 5) of the settings file.
void ApplyLine(DialogSettings& settings, std::size_t number, std::u16string_view line)
{
    switch (number) {
        case 1:
            settings.left = TextToInt(line);
            break;
        case 2:
            settings.top = TextToInt(line);
            break;
        case 3:
            settings.marker.kindIndex = std::clamp(TextToInt(line), kNoKind, kLastKind);
            break;
        case 4:
            settings.marker.scaleText = line;
            break;
        case 5:
            settings.marker.restyle = TextToFlag(line);
            break;
        default:
            break;
    }
}

}  // namespace

DialogSettings ReadSettings(const std::u16string& file)
{
    DialogSettings settings;
    if (!platform::IsRegularFile(file)) return settings;
    const std::optional<platform::DecodedText> text = platform::ReadTextFile(file);
    if (!text) return settings;
    std::size_t number = 0;
    platform::ForEachLine(text->text,
                          [&](std::u16string_view line) { ApplyLine(settings, ++number, line); });
    return settings;
}

void WriteSettings(const std::u16string& file, const DialogSettings& settings)
{
    const std::vector<std::u16string> lines{
        IntToText(settings.left), IntToText(settings.top), IntToText(settings.marker.kindIndex),
        settings.marker.scaleText, FlagToText(settings.marker.restyle)};
    // The save replaces the file in one step, so a failed one leaves the last
    // run's settings whole: they are kept rather than traded for the defaults.
    platform::SaveLines(file, platform::LinesOf(lines), lines.size(), true);
}
