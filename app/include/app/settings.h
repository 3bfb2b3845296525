// The dialog's choices and where its window stood, carried from one run to
// the next in the settings file beside the program: one line each, read by
// ReadSettings and written by WriteSettings, and nowhere else.
#pragma once

#include "app/messages.h"

#include <cstdint>
#include <string>

// The kind indices: those of the dialog's items, 0 to kLastKind, and kNoKind
// when none is selected, for which the conversion writes marker code 0.
inline constexpr int32_t kNoKind = -1;
inline constexpr int32_t kLastKind = static_cast<int32_t>(kKindItems.size()) - 1;

// What the user chooses for the markers: the dialog's controls, and the
// converter's options, with the same defaults.
struct MarkerSettings {
    int32_t kindIndex = 2;  // "・"
    std::u16string scaleText = u"1";
    bool restyle = true;  // also restyle the point markers of the selection
    friend bool operator==(const MarkerSettings&, const MarkerSettings&) = default;
};

struct DialogSettings {
    // The window's outer left and top edges on the screen.
    int32_t left = 50;
    int32_t top = 50;
    MarkerSettings marker;
    friend bool operator==(const DialogSettings&, const DialogSettings&) = default;
};

// The defaults, overlaid by the lines that the file holds; the defaults
// alone when the file is missing, is no regular file or cannot be read.
DialogSettings ReadSettings(const std::u16string& file);

// Replaces the file with the five lines of `settings`. When that fails no
// file stays behind, so that the next run starts from the defaults rather
// than from an older state that this run could not replace.
void WriteSettings(const std::u16string& file, const DialogSettings& settings);
