// The tool's one piece of work: every point of a selection becomes a point
// marker of the chosen kind and scale, and the answer for the host is
// written over the exchange file. The dialog and the command-line converter
// both run it, so that they give byte-identical answers.
#pragma once

#include "exchange/jww_gaibu.h"
#include "platform/save_file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Receives each phase's status text; the caller repaints before returning,
// because the work that follows does not give the message loop a turn.
using StatusSink = std::function<void(std::u16string_view)>;

struct MarkerChoice {
    int32_t code = 0;      // marker code, -1 to -7, or 0 when no kind is chosen
    double scale = 1.0;    // above the tolerance
    bool restyle = false;  // also restyle the markers of the selection
};

// Marker code of radio item `kindIndex` (0 to 6): its bitwise complement, so
// that no selection (-1) gives code 0.
int32_t MarkerCode(int32_t kindIndex);

// The scale text as it is read: without the blanks around it (blanks, tabs,
// ideographic spaces), with full-width digits, "．", "－", "＋", "ｅ" and "Ｅ"
// as their ASCII forms.
std::u16string ScaleTextAsAscii(std::u16string_view text);

// The scale text as OK accepts it: the normalised text, or nothing when the
// value of ScaleTextAsAscii(text) is not above the tolerance or does not read. Throws
// RealOverflow when the value, or the normalised text read again, lies beyond
// the double range.
std::optional<std::u16string> NormalizeScale(std::u16string_view text);

struct ConversionReport {
    int32_t markersRestyled = 0;
    int32_t pointsConverted = 0;
    int32_t linesWritten = 0;  // lines of the saved answer, 0 when the save failed
    // When the answer could not be saved: why, in the system's words; the
    // exchange file is then as it was.
    std::string saveError;
};

// Edits the store: restyles its markers when asked, appends one marker per
// point after the last entity and withdraws the points from the order list.
ConversionReport ReplacePointsWithMarkers(TJGdata& jg, const MarkerChoice& choice,
                                          const StatusSink& status);

// The composed answer saved over `file` in the encoding in which the
// selection arrived, in one step: `file` holds the whole answer afterwards,
// or exactly what it held before.
platform::SaveResult SaveAnswer(const TJGdata& jg, const std::u16string& file);

// jww::ComposeAnswer, then the answer saved over `exchangeFile`; after an
// abort with Esc the buffer is saved as it is, which gives the single line
// "hq". Sets the report's lines written, or its save error.
void WriteAnswer(TJGdata& jg, const std::u16string& exchangeFile, const StatusSink& status,
                 ConversionReport& report);

// Both of the above, on a store that holds the whole exchange file.
ConversionReport ConvertPointsToMarkers(TJGdata& jg, const MarkerChoice& choice,
                                        const std::u16string& exchangeFile,
                                        const StatusSink& status);
