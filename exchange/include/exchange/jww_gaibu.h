// The exchange library: one exchange file held in memory as typed entity
// arrays in arrival order, its reader, the writers of command lines and the
// append interface for tools built on it.
//
// The names are this library's public vocabulary and keep the host's
// romanised Japanese (Mojisyu, Jikukaku, Zusun, ...). Every array's size is
// its "length"; its count field alone says how many elements are valid.
#pragma once

#include "exchange/text_lines.h"

#include <array>
#include <cstddef>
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
    int32_t yn = 0;  // kind code, see jww::Kind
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

// The names that this library adds to the store's own live in namespace
// jww, so that they cannot meet a tool's own names.
namespace jww {

// Kind codes of TJwwEntNo::yn.
enum Kind : int32_t {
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

// Bytes of a selection that did not decode in the ANSI code page: each was
// read as U+FFFD, so the text that held it cannot go back as it came.
struct UndecodedBytes {
    std::size_t count = 0;
    std::size_t firstLine = 0;  // counted from 1; 0 when none
    friend bool operator==(const UndecodedBytes&, const UndecodedBytes&) = default;
};

}  // namespace jww

// One exchange file in memory. No operation reports failure to its caller:
// values that do not read as numbers are 0, lines of no known form are
// ignored, out-of-range attributes are corrected and degenerate geometry is
// left out.
class TJGdata {
public:
    TJGdata();           // Create: an empty store with the default settings (DataInit)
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
    // ---- Drawing settings, from the header lines
    bool MojiCode = false;          // the file was read as UTF-8, and is written so
    jww::UndecodedBytes Undecoded;  // what the last read could not decode
    double Jikukaku = 0;
    std::u16string ZumenFile;
    std::array<double, 16> LGrpScale{};
    double ZumenXsize = 1189.0, ZumenYsize = 841.0;
    std::array<TJwwMojisyu, 10> Mojisyu{};  // entry k - 1 holds size kind k
    std::array<int32_t, 356> RGB{};         // first "hrgb" value in element 0
    bool Zusun = false;                     // the answer begins with "bz"
    double AreaX1 = 0, AreaY1 = 0, AreaX2 = 0, AreaY2 = 0;

    // ---- Current attributes: the first value of each attribute in the file
    int32_t CurLGrp = 0, CurLay = 0, CurCol = 1, CurLtp = 1, CurWid = 0, CurMjs = 1;
    double CurMjsW = 2.0, CurMjsH = 2.0, CurMjsD = 0.0;
    int32_t CurMjsC = 1;
    std::u16string CurFont;

    // ---- Tables
    std::array<TJwwIndPoint, 100> IPoints{};  // entries 1..99 are used
    int32_t IPointN = 0;
    bool WidF = false;  // a width line was read; only then are widths written
    std::array<int32_t, 16> LGrpStat{};
    std::array<std::u16string, 16> LGrpName{};
    std::array<int32_t, 256> LayStat{};  // index group * 16 + layer
    std::array<std::u16string, 256> LayName{};

    // ---- Entity store: the order list, then a count and an array per kind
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

    // ---- Buffers
    int32_t t_MemN = 0;
    jww::TextLines t_Mem;  // output buffer: line i is t_Mem[i]
    int32_t t_PLineN = 0;
    std::vector<TJwwPLine> t_PLine;  // polyline buffer

    // Packed RGB of the colour and solid colour last set by A_ setters.
    int32_t aCol = 0, aSCol = 0;

    // ---- The store
    // Sets every field to its initial value and empties every array.
    void DataInit();
    // Releases every array; only DataInit or destruction may follow.
    void DataFree();
    // Copies all seven attribute fields of a2, IPNo included, into a1.
    void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);

    // ---- Reading and saving the exchange file
    // Reads the exchange file fn into the store; false, with nothing read,
    // when it is missing or unreadable.
    bool OpenTempFile(const std::u16string& fn);
    // As OpenTempFile, on the bytes of an exchange file that the caller has
    // read, such as a selection piped to a program.
    void OpenTempText(std::string_view bytes);
    // Replaces fn with the output buffer ("hq" when it is empty) in the
    // encoding the file came in, in one step; false when that failed, and fn
    // is left exactly as it was.
    bool SaveTempFile(const std::u16string& fn);

    // ---- The output buffer
    // Resets the working attributes and change flags before writing; append
    // first, then S_Init.
    void S_Init();
    // Adds one line of the caller's own to the output buffer.
    void SendMem(std::u16string_view s);
    // Adds the comment line "h#" + s.
    void S_Comment(const std::u16string& s);
    // Adds the "hn" line of AreaX1, AreaY1, AreaX2, AreaY2.
    void S_Area();
    // Empties the output buffer.
    void StopJwwGaibu();

    // ---- The whole store
    // Writes every entity of the order list but block insertions, each after
    // the attribute commands it needs, then the file's current layer. a1..a8
    // override layer group, layer, colour, line type, width, text colour,
    // "cc" and the RGB of colour 10 for every entity; -1 (for layers anything
    // outside 0..15) keeps each entity's own. Holding Esc empties the buffer.
    void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                  int32_t a7, int32_t a8);
    // As S_EntAll, but the lines of each curve go last, one polyline block
    // per curve number.
    void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                   int32_t a7, int32_t a8);

    // ---- Attribute commands: each adds its line only when the value differs
    // from the one last written (or nothing was written yet since S_Init).
    // Mode 1 maps the caller's colour and line type numbers to file codes
    // (see API.md); other modes take them as file codes.
    void S_LGrp(int32_t lgrp);              // "lg" + hexadecimal digit; restates the layer
    void S_Lay(int32_t lay);                // "ly" + hexadecimal digit
    void S_Col(int32_t col, int32_t mode);  // "lc" + code
    void S_Ltp(int32_t ltp, int32_t mode);  // "lt" + code
    void S_Wid(int32_t wid);                // "lw"; only after a file with widths; -1 = file's
    // "cn" + kind, or "cn0 w h d col" for the free size, kind 0.
    void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void S_Mbs(int32_t mbs);                          // "cc" + 0..8
    void S_Font(const std::u16string& fnt);           // the font line; empty or "<>" = file's font
    void S_PCol(int32_t col, int32_t mode);           // "pn" + code
    void S_SCol(int32_t col);                         // "lc10 " + packed RGB (outside 0..FFFFFF: 0)
    void S_SColRGB(int32_t r, int32_t g, int32_t b);  // S_SCol of r, g, b (each 0..255)
    // "z1".."z5" for the bits 1, 2, 4, 8, 16 of the next entity.
    void S_Attr(int32_t att);
    void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
    void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

    // ---- Entity commands: degenerate geometry adds nothing (points closer
    // than 1e-10, radii and vectors of at most 1e-10).
    void S_Line(double x1, double y1, double x2, double y2);
    void S_PLineStart();  // "pl": the lines that follow form one polyline
    void S_PLineEnd();    // "#"
    // Adds one segment to the polyline buffer.
    void S_PLineSet(double px1, double py1, double px2, double py2);
    // Writes the polyline buffer: one line, or a "pl" ... "#" block.
    void S_PLine();
    // Empties the polyline buffer.
    void S_PLineReset();
    void S_Ten(double x, double y);
    // A code outside -7..11 is written as -3, a zero scale as 1.
    void S_Mark(double x, double y, double bai, double ang, int32_t cod);
    void S_Circle(double x, double y, double r);
    void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
    // Text code no 0..9 ("ch", "cv", ...; others "ch"); a blank text adds nothing.
    void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
    // "msg", the line, then the "cs" text; a blank text becomes the length.
    void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, const std::u16string& m);
    void S_Solid2(double x1, double y1, double x2, double y2);
    void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
    // Merges coincident corners into a 3-point solid, or adds nothing.
    void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4);
    // "sc"; cod must be -1, 0, 5 or 100.
    void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    // "se"; cod must be 0 or 100.
    void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    // "so"; ri must lie clearly inside r.
    void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);
    // "sg"; as S_SolidO.
    void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);

    // ---- Append setters: the working attributes of the entities appended
    // after them; mode 1 maps colours and line types as the writers do.
    void A_LGrp(int32_t lgrp);
    void A_Lay(int32_t lay);
    void A_Col(int32_t col, int32_t mode);  // also sets aCol
    void A_Ltp(int32_t ltp, int32_t mode);
    void A_Wid(int32_t wid);  // -1 = the file's width; outside 0..30000: 0
    // Kind 0 is free size with mw, mh, md and col; outside 0..10 the file's kind.
    void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void A_Mbs(int32_t mbs);                 // outside 0..8: 0
    void A_Font(const std::u16string& fnt);  // empty or "<>" = the file's font
    void A_PCol(int32_t col, int32_t mode);  // point colour; also sets aCol
    void A_SCol(int32_t col);                // solid colour; also sets aSCol
    void A_SColRGB(int32_t r, int32_t g, int32_t b);
    void A_Attr(int32_t att);  // bits 1, 2, 4, 8, 16; 8 only without 16

    // ---- Appends: each adds one record and its order-list entry, or nothing
    // for degenerate geometry (as the entity commands). The first form takes
    // the working attributes, the second the record `at`.
    void A_Line(double ax1, double ay1, double ax2, double ay2);
    void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Ten(double ax, double ay);
    void A_Ten(const TJwwEntAttr& at, double ax, double ay);
    // A code outside -7..11 is stored as -3, a zero scale as 1.
    void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
    void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                int32_t acod);
    void A_Circle(double ax, double ay, double ar);
    void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
    // A zero ratio ah is stored as 1.
    void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
    void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
               double ah, double aka);
    // The text runs from (ax1, ay1) along (ax2, ay2); it is taken by value,
    // since it may be a text of the store itself, which the append moves.
    void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, std::u16string am);
    void A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                std::u16string am);
    // A blank text becomes the line's length.
    void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, std::u16string m);
    void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
               double ty1, double tx2, double ty2, std::u16string m);
    void A_Solid2(double ax1, double ay1, double ax2, double ay2);
    void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
    void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3);
    // May add a 3-point solid instead, as S_Solid4 writes one.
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
    void AddEntNo(int32_t yn, int32_t no);
    void GetWorkAttr(TJwwEntAttr& att);
    int32_t ConvCol(int32_t col);
    int32_t ConvLtp(int32_t ltp);
    int32_t ColToRGB(int32_t col);

    // Applies the lines of the file to the working attributes and the store
    // (reader.cpp).
    template <class Char>
    class LineReader;
    class SplitReader;  // reader.cpp: a large file read by two threads
    class ListOutput;   // store_output.cpp: the order list written by one thread or two
    // Every field but the entity store and the buffers: what the store of a
    // second thread starts from, to read or write as this one would.
    void CopyStateFrom(const TJGdata& other);
    // Registers kind `yn` in the order list and returns the new record of
    // `array`, its attributes filled from the working attributes (growth.h).
    template <class Record>
    Record& AppendEntity(int32_t yn, int32_t& count, std::vector<Record>& array);
    // Fills a text record's code, size, font, place and text from the working
    // attributes, as the reader and the append interface both do.
    void FillText(TJwwEntText& text, int32_t no, double x1, double y1, double x2, double y2,
                  std::u16string st);
};
