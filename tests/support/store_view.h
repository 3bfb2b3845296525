// Read-only views of a store for the tests, through its public face.
#pragma once

#include "exchange/format.h"
#include "exchange/growth.h"
#include "exchange/jww_gaibu.h"
#include "exchange/tokenizer.h"

#include <string>
#include <vector>

// Reaches the private state of a store that the reader and the writers keep.
class TJGdataTestAccess {
public:
    explicit TJGdataTestAccess(TJGdata& jg) : jg_(jg) {}
    TJGdata& jg() { return jg_; }

    // clang-format off
    // The store's private fields, by the store's own names.
#define K318_TEST_FIELD(name) \
    auto& name() { return jg_.name; }
    K318_TEST_FIELD(w_FlgLGrp) K318_TEST_FIELD(w_FlgLay) K318_TEST_FIELD(w_FlgCol)
    K318_TEST_FIELD(w_FlgLtp) K318_TEST_FIELD(w_FlgWid) K318_TEST_FIELD(w_FlgMjs)
    K318_TEST_FIELD(w_FlgMbs) K318_TEST_FIELD(w_FlgFont) K318_TEST_FIELD(w_FlgPCol)
    K318_TEST_FIELD(w_FlgSCol)
    K318_TEST_FIELD(w_IPNo) K318_TEST_FIELD(w_LGrp) K318_TEST_FIELD(w_Lay)
    K318_TEST_FIELD(w_Col) K318_TEST_FIELD(w_Ltp) K318_TEST_FIELD(w_Wid)
    K318_TEST_FIELD(w_Mjs) K318_TEST_FIELD(w_MjsW) K318_TEST_FIELD(w_MjsH)
    K318_TEST_FIELD(w_MjsD) K318_TEST_FIELD(w_MjsC) K318_TEST_FIELD(w_Mbs)
    K318_TEST_FIELD(w_Font) K318_TEST_FIELD(w_Attr) K318_TEST_FIELD(w_CrvNo)
    K318_TEST_FIELD(w_CrvFl) K318_TEST_FIELD(w_DimFl) K318_TEST_FIELD(w_PtCol)
    K318_TEST_FIELD(w_SlCol)
#undef K318_TEST_FIELD
        // clang-format on

        int32_t ConvCol(int32_t col)
    {
        return jg_.ConvCol(col);
    }
    int32_t ConvLtp(int32_t ltp)
    {
        return jg_.ConvLtp(ltp);
    }
    int32_t ColToRGB(int32_t col)
    {
        return jg_.ColToRGB(col);
    }
    void AddEntNo(int32_t yn, int32_t no)
    {
        jg_.AddEntNo(yn, no);
    }
    void GetWorkAttr(TJwwEntAttr& att)
    {
        jg_.GetWorkAttr(att);
    }
    void ParseLine(std::u16string_view line)
    {
        TokenList tokens;
        jg_.ParseLine(line, tokens);
    }

private:
    TJGdata& jg_;
};

// The lines of the output buffer, 0 to t_MemN - 1, as UTF-8.
std::vector<std::string> BufferLines(const TJGdata& jg);
