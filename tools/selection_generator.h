// Realistic exchange files of any size, made from a seed: the same options
// give the same bytes on every system, so benchmarks, fuzzing seeds and large
// test files can be made when they are needed instead of kept in the tree.
#pragma once

#include <cstdint>
#include <string>

namespace generator {

struct SelectionOptions {
    // Entity records that loading the file creates, exactly: a polyline
    // segment counts as one, a dimension (three lines) as one.
    std::int64_t entities = 10000;
    std::uint64_t seed = 1;
    // Polylines among the entities; negative means one per 100 entities.
    // A quarter of the entities are polyline segments, shared evenly.
    std::int64_t curves = -1;
    // Characters beyond the Basic Multilingual Plane in some texts; the
    // ANSI code page cannot hold them.
    bool supplementary = true;
};

// The selection as a host writes it: header lines, then attribute and entity
// lines. UTF-8 without the byte-order mark, every line ended by CR LF.
std::string GenerateSelection(const SelectionOptions& options);

// A generated selection as the host's file: UTF-8 with the byte-order mark,
// or in the ANSI code page in force.
std::string EncodeSelection(const std::string& selection, bool utf8);

}  // namespace generator
