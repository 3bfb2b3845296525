// Views of a store for the tests, through its public face.
#pragma once

#include "exchange/jww_gaibu.h"

#include <string>
#include <string_view>
#include <vector>

// The lines of the output buffer, 0 to t_MemN - 1, as UTF-8.
std::vector<std::string> BufferLines(const TJGdata& jg);

// Writes each attribute command but the solid colour's, with the values that
// S_Init starts from (widths only after a file with widths).
void WriteStartingAttributes(TJGdata& jg);

// The attributes of the entity behind an order-list entry; a failure, and
// the waiting dimension line's, when there is none.
const TJwwEntAttr& AttOf(const TJGdata& jg, const TJwwEntNo& entry);

// Hands `lines` to the reader as one exchange file in UTF-8. The reader adds
// to what the store holds, and the store keeps the encoding it had.
void ReadLines(TJGdata& jg, const std::vector<std::string_view>& lines);

// The working attributes as the appends hand them on: each appends one
// entity with them and returns a copy of it, so they change the store.
TJwwEntLine AppendedLine(TJGdata& jg);
TJwwEntPnt AppendedPoint(TJGdata& jg);   // the point colour
TJwwEntSld2 AppendedSolid(TJGdata& jg);  // the solid colour
TJwwEntText AppendedText(TJGdata& jg);   // size kind, "cc" value, font

// The free size in force (width, height, d value, and colour in att.Col):
// a "cn0" line without values keeps it, and the text after it shows it.
TJwwEntText FreeSizeInForce(TJGdata& jg);
