// The exchange library: one exchange file held in memory as typed entity
// arrays in arrival order, its reader, the writers of command lines and the
// append interface for tools built on it.
//
// The names are this library's public vocabulary and keep the host's
// romanised Japanese (Mojisyu, Jikukaku, Zusun, ...). Every array's size is
// its "length"; its count field alone says how many elements are valid.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Attributes shared by every entity record.
struct TJwwEntAttr {
    int32_t IPNo = 0;  // indexed point tied to the entity, 0 = none
    int32_t LGrp = 0;  // layer group 0..15
    int32_t Lay = 0;   // layer 0..15 within the group
    int32_t Col = 0;   // pen, point or text colour code
    int32_t Ltp = 0;   // line type code
    int32_t Wid = 0;   // line width
    int32_t Attr = 0;  // bits 1, 2, 4, 8, 16 from "z1".."z5"
    friend bool operator==(const TJwwEntAttr&, const TJwwEntAttr&) = default;
};

struct TJwwEntLine {
    TJwwEntAttr att;
    int32_t CrvNo = 0;  // polyline number, 0 = not part of a polyline
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwEntCircle {
    TJwwEntAttr att;
    double cx = 0, cy = 0, cr = 0;
};

struct TJwwEntArc {
    TJwwEntAttr att;
    double cx = 0, cy = 0, cr = 0;
    double sa = 0, ea = 0, he = 0, ka = 0;
};

struct TJwwEntText {
    TJwwEntAttr att;
    int32_t no = 0;  // text command code 0..9 ("ch", "cv", ...)
    int32_t cc = 0;  // value of the last "cc" line
    int32_t cn = 0;  // text size kind, 0 = free size
    double mw = 0, mh = 0, md = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::u16string fo;  // font name
    std::u16string st;  // the text
};

struct TJwwEntPnt {
    TJwwEntAttr att;
    double px = 0, py = 0;
};

struct TJwwEntMark {
    TJwwEntAttr att;
    double px = 0, py = 0;
    double bai = 0;  // scale
    double ang = 0;
    int32_t cod = 0;  // marker code
};

struct TJwwEntDim {
    TJwwEntAttr att;
    TJwwEntLine lin;
    TJwwEntText txt;
};

struct TJwwEntBlk {
    TJwwEntAttr att;
    double px = 0, py = 0;
    std::u16string nam;
};

struct TJwwEntSld2 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwEntSld3 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

struct TJwwEntSld4 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

struct TJwwEntSldC {
    TJwwEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
    int32_t fl = 0;
};

struct TJwwEntSldD {
    TJwwEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
    double ri = 0;  // second radius
};

// One entry of the entity order list.
struct TJwwEntNo {
    int32_t yn = 0;  // kind code, see TJwwKind
    int32_t no = 0;  // index into that kind's array
};

struct TJwwIndPoint {
    bool flg = false;
    double x = 0, y = 0;
    int32_t sta = 0;  // 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

// One segment of the polyline buffer.
struct TJwwPLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One text size kind of the "hcw", "hch", "hcd", "hcc" header lines.
struct TJwwMojisyu {
    double w = 3.0, h = 3.0, d = 0.0;
    int32_t col = 2;
};

// The font that the working attributes start from and fall back to.
inline constexpr std::u16string_view kStandardFont = u"<ＭＳ ゴシック>";

// Kind codes of TJwwEntNo::yn.
enum TJwwKind : int32_t {
    kKindRemoved = 0,
    kKindLine = 1,
    kKindCircle = 2,
    kKindArc = 3,
    kKindText = 4,
    kKindPoint = 5,
    kKindMark = 6,
    kKindDim = 7,
    kKindBlock = 8,
    kKindSolid2 = 9,
    kKindSolid3 = 10,
    kKindSolid4 = 11,
    kKindSolidC = 12,
    kKindSolidE = 13,
    kKindSolidO = 14,
    kKindSolidG = 15,
};

class TJGdata {
    // Lets the unit tests look at the reader's and writers' private state.
    friend class TJGdataTestAccess;

public:
    TJGdata();           // Create
    virtual ~TJGdata();  // Destroy
    TJGdata(const TJGdata&) = delete;
    TJGdata& operator=(const TJGdata&) = delete;

private:
    // Change flags: true until the first value of the attribute is seen
    // (reader) or written (writers).
    bool w_FlgLGrp = true, w_FlgLay = true, w_FlgCol = true, w_FlgLtp = true, w_FlgWid = true,
         w_FlgMjs = true, w_FlgMbs = true, w_FlgFont = true, w_FlgPCol = true, w_FlgSCol = true;

    // Working attributes: the state for the next entity while reading and
    // appending, the last-written values while writing.
    int32_t w_IPNo = 0, w_LGrp = 0, w_Lay = 0, w_Col = 1, w_Ltp = 1, w_Wid = 0, w_Mjs = 1;
    double w_MjsW = 2.0, w_MjsH = 2.0, w_MjsD = 0.0;
    int32_t w_MjsC = 1, w_Mbs = 0;
    std::u16string w_Font;
    int32_t w_Attr = 0, w_CrvNo = 0;
    bool w_CrvFl = false, w_DimFl = false;
    int32_t w_PtCol = 1, w_SlCol = 0;

public:
    // Drawing settings from the header lines.
    bool MojiCode = false;  // the file was read as UTF-8
    double Jikukaku = 0;
    std::u16string ZumenFile;
    std::array<double, 16> LGrpScale{};
    double ZumenXsize = 1189.0, ZumenYsize = 841.0;
    std::array<TJwwMojisyu, 10> Mojisyu{};  // entry k - 1 holds size kind k
    std::array<int32_t, 356> RGB{};         // first "hrgb" value in element 0
    bool Zusun = false;
    double AreaX1 = 0, AreaY1 = 0, AreaX2 = 0, AreaY2 = 0;

    // Current attributes: the first value of each attribute in the file.
    int32_t CurLGrp = 0, CurLay = 0, CurCol = 1, CurLtp = 1, CurWid = 0, CurMjs = 1;
    double CurMjsW = 2.0, CurMjsH = 2.0, CurMjsD = 0.0;
    int32_t CurMjsC = 1;
    std::u16string CurFont;

    // Tables.
    std::array<TJwwIndPoint, 100> IPoints{};  // entries 1..99 are used
    int32_t IPointN = 0;
    bool WidF = false;  // a width line was read
    std::array<int32_t, 16> LGrpStat{};
    std::array<std::u16string, 16> LGrpName{};
    std::array<int32_t, 256> LayStat{};  // index group * 16 + layer
    std::array<std::u16string, 256> LayName{};

    // Entity store.
    int32_t EntN = 0;
    std::vector<TJwwEntNo> EntNo;
    int32_t EntLineN = 0;
    std::vector<TJwwEntLine> EntLine;
    TJwwEntLine EntSunLine;  // dimension line waiting for its text
    int32_t EntCircN = 0;
    std::vector<TJwwEntCircle> EntCirc;
    int32_t EntArcN = 0;
    std::vector<TJwwEntArc> EntArc;
    int32_t EntTextN = 0;
    std::vector<TJwwEntText> EntText;
    int32_t EntPntN = 0;
    std::vector<TJwwEntPnt> EntPnt;
    int32_t EntMarkN = 0;
    std::vector<TJwwEntMark> EntMark;
    int32_t EntDimN = 0;
    std::vector<TJwwEntDim> EntDim;
    int32_t EntBlkN = 0;
    std::vector<TJwwEntBlk> EntBlk;
    int32_t EntSld2N = 0;
    std::vector<TJwwEntSld2> EntSld2;
    int32_t EntSld3N = 0;
    std::vector<TJwwEntSld3> EntSld3;
    int32_t EntSld4N = 0;
    std::vector<TJwwEntSld4> EntSld4;
    int32_t EntSldCN = 0;
    std::vector<TJwwEntSldC> EntSldC;
    int32_t EntSldEN = 0;
    std::vector<TJwwEntSldC> EntSldE;
    int32_t EntSldON = 0;
    std::vector<TJwwEntSldD> EntSldO;
    int32_t EntSldGN = 0;
    std::vector<TJwwEntSldD> EntSldG;

    // Buffers.
    int32_t t_MemN = 0;
    std::vector<std::u16string> t_Mem;  // output buffer, one command line each
    int32_t t_PLineN = 0;
    std::vector<TJwwPLine> t_PLine;  // polyline buffer

    // Packed RGB of the colour and solid colour last set by A_ setters.
    int32_t aCol = 0, aSCol = 0;

    // Store (store.cpp).
    void DataInit();
    void DataFree();
    void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);

    // Output buffer and file (output.cpp).
    void StopJwwGaibu();
    bool OpenTempFile(const std::u16string& fn);  // reader.cpp
    // OpenTempFile on the bytes of an exchange file that the caller has read,
    // such as a selection piped to a program.
    void OpenTempText(std::string_view bytes);  // reader.cpp
    bool SaveTempFile(const std::u16string& fn);
    void S_Init();
    void SendMem(const std::u16string& s);
    void SendMem(std::u16string&& s);  // takes the line over without a copy
    void S_Comment(const std::u16string& s);
    void S_Area();

    // Attribute commands (attribute_commands.cpp).
    void S_LGrp(int32_t lgrp);
    void S_Lay(int32_t lay);
    void S_Col(int32_t col, int32_t mode);
    void S_Ltp(int32_t ltp, int32_t mode);
    void S_Wid(int32_t wid);
    void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void S_Mbs(int32_t mbs);
    void S_Font(const std::u16string& fnt);
    void S_PCol(int32_t col, int32_t mode);
    void S_SCol(int32_t col);
    void S_SColRGB(int32_t r, int32_t g, int32_t b);
    void S_Attr(int32_t att);
    void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
    void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

    // Entity commands (entity_commands.cpp).
    void S_Line(double x1, double y1, double x2, double y2);
    void S_PLineStart();
    void S_PLineEnd();
    void S_PLineSet(double px1, double py1, double px2, double py2);
    void S_PLine();
    void S_PLineReset();
    void S_Ten(double x, double y);
    void S_Mark(double x, double y, double bai, double ang, int32_t cod);
    void S_Circle(double x, double y, double r);
    void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
    void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
    void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, const std::u16string& m);
    void S_Solid2(double x1, double y1, double x2, double y2);
    void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
    void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4);
    void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);
    void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);

    // Whole-store output (store_output.cpp).
    void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                  int32_t a7, int32_t a8);
    void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                   int32_t a7, int32_t a8);

    // Append interface (append.cpp).
    void A_LGrp(int32_t lgrp);
    void A_Lay(int32_t lay);
    void A_Col(int32_t col, int32_t mode);
    void A_Ltp(int32_t ltp, int32_t mode);
    void A_Wid(int32_t wid);
    void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void A_Mbs(int32_t mbs);
    void A_Font(const std::u16string& fnt);
    void A_PCol(int32_t col, int32_t mode);
    void A_SCol(int32_t col);
    void A_SColRGB(int32_t r, int32_t g, int32_t b);
    void A_Attr(int32_t att);

    void A_Line(double ax1, double ay1, double ax2, double ay2);
    void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Ten(double ax, double ay);
    void A_Ten(const TJwwEntAttr& at, double ax, double ay);
    void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
    void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                int32_t acod);
    void A_Circle(double ax, double ay, double ar);
    void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
    void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
    void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
               double ah, double aka);
    // The text is taken by value: it may be a text of the store itself, which
    // the append reallocates.
    void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, std::u16string am);
    void A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                std::u16string am);
    void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, std::u16string m);
    void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
               double ty1, double tx2, double ty2, std::u16string m);
    void A_Solid2(double ax1, double ay1, double ax2, double ay2);
    void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
    void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3);
    void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                  double ax4, double ay4);
    void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3, double ax4, double ay4);
    void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, int32_t acod);
    void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, int32_t acod);
    void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, double ari);
    void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, double ari);

private:
    // Append helpers (append.cpp).
    void FillText(TJwwEntText& text, int32_t no, double x1, double y1, double x2, double y2,
                  std::u16string st);

    void AddEntNo(int32_t yn, int32_t no);
    void GetWorkAttr(TJwwEntAttr& att);
    void ParseLine(std::u16string_view line);
    int32_t ConvCol(int32_t col);
    int32_t ConvLtp(int32_t ltp);
    int32_t ColToRGB(int32_t col);

    // Reader (reader.cpp): the tokens of the line being read. Their storage
    // is kept from line to line, so that a large file is read without an
    // allocation per line.
    class TokenList {
    public:
        static constexpr int32_t kMaxTokens = 400;
        // Splits `line`; tokens after the last possible one are dropped.
        void Split(std::u16string_view line);
        // The token count; 0 for a line without any character to read.
        int32_t size() const { return n_; }
        // Token k; empty beyond the last token.
        std::u16string_view operator[](int32_t k) const;

    private:
        std::u16string chars_;  // the tokens' characters one after another, then spare room
        std::array<std::size_t, kMaxTokens> ends_{};
        int32_t n_ = 0;
    };
    class LineReader;  // applies one split line to the store
    TokenList t_Tokens;

    // The append procedure shared by the reader and the append interface:
    // registers kind `yn` in the order list and returns the new record of
    // `array`, its attributes filled from the working attributes.
    template <class Record>
    Record& AppendEntity(int32_t yn, int32_t& count, std::vector<Record>& array);

    // Emitters of the whole-store output, one per kind (store_output.cpp).
    struct Overrides;
    void SendEntLine(int32_t i, const Overrides& o);
    void SendEntLineP(int32_t i, int32_t p, int32_t& openCurve, const Overrides& o);
    void SendEntCirc(int32_t i, const Overrides& o);
    void SendEntArc(int32_t i, const Overrides& o);
    void SendEntText(int32_t i, const Overrides& o);
    void SendEntPnt(int32_t i, const Overrides& o);
    void SendEntMark(int32_t i, const Overrides& o);
    void SendEntDim(int32_t i, const Overrides& o);
    void SendEntSld2(int32_t i, const Overrides& o);
    void SendEntSld3(int32_t i, const Overrides& o);
    void SendEntSld4(int32_t i, const Overrides& o);
    void SendEntSldC(int32_t i, const Overrides& o);
    void SendEntSldE(int32_t i, const Overrides& o);
    void SendEntSldO(int32_t i, const Overrides& o);
    void SendEntSldG(int32_t i, const Overrides& o);
    void SendEntry(const TJwwEntNo& entry, const Overrides& o);
    void SendLayers(const TJwwEntAttr& att, const Overrides& o);
    void SendPen(const TJwwEntAttr& att, const Overrides& o);
    void SendLineAttributes(const TJwwEntAttr& att, const Overrides& o);
    void SendPointAttributes(const TJwwEntAttr& att, const Overrides& o);
    void SendTextStyle(const TJwwEntText& text, const Overrides& o);
    void SendSolidColour(const TJwwEntAttr& att, int32_t color, const Overrides& o);
    // Only solids of two points and "se" solids carry a width.
    enum class SolidWidth { kNone, kWritten };
    void SendSolidAttributes(const TJwwEntAttr& att, int32_t color, SolidWidth width,
                             const Overrides& o);
    void RestoreCurrentLayer();
    struct CurveMember;
    bool SendCurves(std::vector<CurveMember>& members, const Overrides& o);
};

// Growth rule of every array that grows by appends: raise `count` by one and
// return the new element, zero or empty. Room is reserved a block of 1000
// elements at a time, so that thousands of appends cost one reallocation per
// thousand, and fourfold underneath so that a million appends stay linear:
// every copy on the way touches memory afresh, which on large files costs
// more than the appends themselves. Only the elements up to the count are
// made: the counts alone say which elements are valid, and a small store
// would otherwise clear and fault in a block of every kind that it holds.
template <class T>
T& GrowByOne(int32_t& count, std::vector<T>& array)
{
    const auto index = static_cast<std::size_t>(count++);
    if (index < array.size()) return array[index];
    if (index >= array.capacity()) {
        const std::size_t block = (index + 1000) / 1000 * 1000;
        array.reserve(std::max(block, array.capacity() * 4));
    }
    array.resize(index + 1);
    return array[index];
}

template <class Record>
Record& TJGdata::AppendEntity(int32_t yn, int32_t& count, std::vector<Record>& array)
{
    AddEntNo(yn, count);
    Record& record = GrowByOne(count, array);
    GetWorkAttr(record.att);
    return record;
}
