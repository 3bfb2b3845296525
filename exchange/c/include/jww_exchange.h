/* The exchange library from C and from any language that can call C: one
 * exchange file held in memory behind an opaque handle.
 *
 * - Every function returns a jww_status; JWW_OK is 0. After any other
 *   status, jww_last_error() tells why, in words.
 * - Text goes in and out as NUL-terminated UTF-8. Paths too; on Linux a path
 *   may also be bytes that are not UTF-8, as the system gave them.
 * - A text that a function hands out (a record's font, text or block name,
 *   a line of the answer, the last error) stays valid until the next call
 *   with the same store on the same thread; copy it to keep it.
 * - A store is used by one thread at a time.
 * - Nothing here throws, aborts or writes outside what the caller passed:
 *   every pointer, position and kind is checked first.
 *
 * The names after jww_ that keep the library's own vocabulary (OpenTempFile,
 * A_Line, S_EntAll, ...) do what the C++ operations of the same name do;
 * exchange/API.md describes them. */
#ifndef JWW_EXCHANGE_H
#define JWW_EXCHANGE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(JWW_EXCHANGE_BUILDING)
#define JWW_API __declspec(dllexport)
#else
#define JWW_API __declspec(dllimport)
#endif
#else
#define JWW_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum jww_status {
    JWW_OK = 0,
    JWW_INVALID_ARGUMENT = 1, /* a null pointer, a position, index or kind outside, bad UTF-8 */
    JWW_NOT_FOUND = 2,        /* the file to read does not exist */
    JWW_IO_ERROR = 3,         /* a file could not be read or saved */
    JWW_OUT_OF_MEMORY = 4,
    JWW_INTERNAL_ERROR = 5, /* a fault of the library; jww_last_error() names it */
    JWW_ABORTED = 6         /* Esc cut the answer short; the file is as it was */
} jww_status;

/* Kind codes of the order list (jww_ent_no.yn, jww_entity.kind). */
enum {
    JWW_KIND_REMOVED = 0,
    JWW_KIND_LINE = 1,
    JWW_KIND_CIRCLE = 2,
    JWW_KIND_ARC = 3,
    JWW_KIND_TEXT = 4,
    JWW_KIND_POINT = 5,
    JWW_KIND_MARK = 6,
    JWW_KIND_DIM = 7,
    JWW_KIND_BLOCK = 8,
    JWW_KIND_SOLID2 = 9,
    JWW_KIND_SOLID3 = 10,
    JWW_KIND_SOLID4 = 11,
    JWW_KIND_SOLIDC = 12, /* "sc" */
    JWW_KIND_SOLIDE = 13, /* "se" */
    JWW_KIND_SOLIDO = 14, /* "so" */
    JWW_KIND_SOLIDG = 15  /* "sg" */
};

/* ---- Records: the C++ records field for field; texts are UTF-8. */

typedef struct jww_ent_attr {
    int32_t IPNo; /* indexed point tied to the entity, 0 = none */
    int32_t LGrp; /* layer group 0..15 */
    int32_t Lay;  /* layer 0..15 */
    int32_t Col;  /* pen, point or text colour code */
    int32_t Ltp;  /* line type code */
    int32_t Wid;  /* line width */
    int32_t Attr; /* bits 1, 2, 4, 8, 16 */
} jww_ent_attr;

typedef struct jww_ent_line {
    jww_ent_attr att;
    int32_t CrvNo; /* polyline number, 0 = none */
    double x1, y1, x2, y2;
} jww_ent_line;

typedef struct jww_ent_circle {
    jww_ent_attr att;
    double cx, cy, cr;
} jww_ent_circle;

typedef struct jww_ent_arc {
    jww_ent_attr att;
    double cx, cy, cr, sa, ea, he, ka;
} jww_ent_arc;

typedef struct jww_ent_text {
    jww_ent_attr att;
    int32_t no; /* text command code 0..9 */
    int32_t cc;
    int32_t cn; /* text size kind, 0 = free size */
    double mw, mh, md;
    double x1, y1, x2, y2;
    const char* fo; /* font name */
    const char* st; /* the text */
} jww_ent_text;

typedef struct jww_ent_pnt {
    jww_ent_attr att;
    double px, py;
} jww_ent_pnt;

typedef struct jww_ent_mark {
    jww_ent_attr att;
    double px, py, bai, ang;
    int32_t cod;
} jww_ent_mark;

typedef struct jww_ent_dim {
    jww_ent_attr att;
    jww_ent_line lin;
    jww_ent_text txt;
} jww_ent_dim;

typedef struct jww_ent_blk {
    jww_ent_attr att;
    double px, py;
    const char* nam;
} jww_ent_blk;

typedef struct jww_ent_sld2 {
    jww_ent_attr att;
    int32_t Color;
    double x1, y1, x2, y2;
} jww_ent_sld2;

typedef struct jww_ent_sld3 {
    jww_ent_attr att;
    int32_t Color;
    double x1, y1, x2, y2, x3, y3;
} jww_ent_sld3;

typedef struct jww_ent_sld4 {
    jww_ent_attr att;
    int32_t Color;
    double x1, y1, x2, y2, x3, y3, x4, y4;
} jww_ent_sld4;

/* "sc" and "se" */
typedef struct jww_ent_sldc {
    jww_ent_attr att;
    int32_t Color;
    double cx, cy, cr, he, ka, sa, da;
    int32_t fl;
} jww_ent_sldc;

/* "so" and "sg" */
typedef struct jww_ent_sldd {
    jww_ent_attr att;
    int32_t Color;
    double cx, cy, cr, he, ka, sa, da, ri;
} jww_ent_sldd;

/* One entry of the order list: the kind and the index in its kind's array. */
typedef struct jww_ent_no {
    int32_t yn;
    int32_t no;
} jww_ent_no;

/* A record of any kind; `kind` says which member holds it. */
typedef struct jww_entity {
    int32_t kind;
    union {
        jww_ent_line line;
        jww_ent_circle circle;
        jww_ent_arc arc;
        jww_ent_text text;
        jww_ent_pnt pnt;
        jww_ent_mark mark;
        jww_ent_dim dim;
        jww_ent_blk blk;
        jww_ent_sld2 sld2;
        jww_ent_sld3 sld3;
        jww_ent_sld4 sld4;
        jww_ent_sldc sldc; /* kinds 12 and 13 */
        jww_ent_sldd sldd; /* kinds 14 and 15 */
    };
} jww_entity;

typedef struct jww_store jww_store;

/* ---- Errors */

/* Why the last call on this thread that did not return JWW_OK failed; ""
 * before any such call. */
JWW_API const char* jww_last_error(void);

/* ---- The store */

/* An empty store with the default settings. */
JWW_API jww_status jww_store_new(jww_store** store);
/* Releases the store and every text it handed out; NULL is ignored. */
JWW_API void jww_store_free(jww_store* store);

/* ---- Reading */

/* Reads the exchange file at `path` into the store. JWW_NOT_FOUND when it
 * does not exist, JWW_IO_ERROR when it cannot be read; the store then keeps
 * its records, but jww_MojiCode and jww_Undecoded start again from 0, as
 * before any read. */
JWW_API jww_status jww_OpenTempFile(jww_store* store, const char* path);
/* The same on the bytes of an exchange file that the caller has read. */
JWW_API jww_status jww_OpenTempText(jww_store* store, const void* bytes, size_t size);
/* Whether the file was read as UTF-8 (and the answer is saved so): 1 or 0. */
JWW_API jww_status jww_MojiCode(const jww_store* store, int32_t* utf8);
/* The bytes of the last read that did not decode in the ANSI code page, each
 * read as U+FFFD, and the line of the first (from 1; 0 when none): a tool
 * may decline before the texts that held them go back changed. */
JWW_API jww_status jww_Undecoded(const jww_store* store, size_t* count, size_t* first_line);

/* ---- Walking the order list and the records */

/* The number of order-list entries, removed ones included (EntN). */
JWW_API jww_status jww_EntN(const jww_store* store, int32_t* count);
/* Order-list entry `position`, 0 to EntN - 1. */
JWW_API jww_status jww_EntNo(const jww_store* store, int32_t position, jww_ent_no* entry);
/* The number of records of kind `kind` (EntLineN, EntCircN, ...). */
JWW_API jww_status jww_kind_count(const jww_store* store, int32_t kind, int32_t* count);
/* Record `index` of kind `kind`. */
JWW_API jww_status jww_get_record(jww_store* store, int32_t kind, int32_t index,
                                  jww_entity* record);
/* The record behind order-list entry `position`; kind JWW_KIND_REMOVED,
 * with nothing else filled, for a removed entry. */
JWW_API jww_status jww_get_entity(jww_store* store, int32_t position, jww_entity* record);
/* Replaces record `index` of kind record->kind with *record, texts copied.
 * The order list is unchanged: the record is written where it stood. */
JWW_API jww_status jww_set_record(jww_store* store, int32_t index, const jww_entity* record);
/* Removes the entity of order-list entry `position` from the answer: its
 * entry becomes JWW_KIND_REMOVED. */
JWW_API jww_status jww_remove_entity(jww_store* store, int32_t position);

/* ---- Appending: the working attributes */

JWW_API jww_status jww_A_LGrp(jww_store* store, int32_t lgrp);
JWW_API jww_status jww_A_Lay(jww_store* store, int32_t lay);
JWW_API jww_status jww_A_Col(jww_store* store, int32_t col, int32_t mode);
JWW_API jww_status jww_A_Ltp(jww_store* store, int32_t ltp, int32_t mode);
JWW_API jww_status jww_A_Wid(jww_store* store, int32_t wid);
JWW_API jww_status jww_A_Mjs(jww_store* store, int32_t mjs, double mw, double mh, double md,
                             int32_t col, int32_t mode);
JWW_API jww_status jww_A_Mbs(jww_store* store, int32_t mbs);
JWW_API jww_status jww_A_Font(jww_store* store, const char* fnt);
JWW_API jww_status jww_A_PCol(jww_store* store, int32_t col, int32_t mode);
JWW_API jww_status jww_A_SCol(jww_store* store, int32_t col);
JWW_API jww_status jww_A_SColRGB(jww_store* store, int32_t r, int32_t g, int32_t b);
JWW_API jww_status jww_A_Attr(jww_store* store, int32_t att);
/* The packed RGB values of the colour and solid colour last set (aCol, aSCol). */
JWW_API jww_status jww_aCol(const jww_store* store, int32_t* col, int32_t* solid_col);

/* ---- Appending: entities. `at` NULL takes the working attributes, else
 * all seven fields of *at. Degenerate geometry adds nothing and is no
 * error; compare jww_kind_count before and after to know. */

JWW_API jww_status jww_A_Line(jww_store* store, const jww_ent_attr* at, double x1, double y1,
                              double x2, double y2);
JWW_API jww_status jww_A_Ten(jww_store* store, const jww_ent_attr* at, double x, double y);
JWW_API jww_status jww_A_Mark(jww_store* store, const jww_ent_attr* at, double x, double y,
                              double bai, double ang, int32_t cod);
JWW_API jww_status jww_A_Circle(jww_store* store, const jww_ent_attr* at, double x, double y,
                                double r);
JWW_API jww_status jww_A_Arc(jww_store* store, const jww_ent_attr* at, double x, double y, double r,
                             double sa, double ea, double he, double ka);
JWW_API jww_status jww_A_Text(jww_store* store, const jww_ent_attr* at, int32_t no, double x1,
                              double y1, double x2, double y2, const char* text);
JWW_API jww_status jww_A_Dim(jww_store* store, const jww_ent_attr* at, double lx1, double ly1,
                             double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
                             const char* text);
JWW_API jww_status jww_A_Solid2(jww_store* store, const jww_ent_attr* at, double x1, double y1,
                                double x2, double y2);
JWW_API jww_status jww_A_Solid3(jww_store* store, const jww_ent_attr* at, double x1, double y1,
                                double x2, double y2, double x3, double y3);
JWW_API jww_status jww_A_Solid4(jww_store* store, const jww_ent_attr* at, double x1, double y1,
                                double x2, double y2, double x3, double y3, double x4, double y4);
JWW_API jww_status jww_A_SolidC(jww_store* store, const jww_ent_attr* at, double x, double y,
                                double r, double he, double ka, double sa, double da, int32_t cod);
JWW_API jww_status jww_A_SolidD(jww_store* store, const jww_ent_attr* at, double x, double y,
                                double r, double he, double ka, double sa, double da, int32_t cod);
JWW_API jww_status jww_A_SolidO(jww_store* store, const jww_ent_attr* at, double x, double y,
                                double r, double he, double ka, double sa, double da, double ri);
JWW_API jww_status jww_A_SolidG(jww_store* store, const jww_ent_attr* at, double x, double y,
                                double r, double he, double ka, double sa, double da, double ri);

/* ---- Writing the answer */

/* What an answer could not carry back. The host deletes the whole selection
 * on "hd", so every count is something the user loses from the drawing or a
 * text that comes back changed. */
typedef struct jww_answer_report {
    /* Entities of the store that no command writes (block insertions,
     * shapes the writers refuse as degenerate), by kind code, and in all. */
    int32_t unwritten[16];
    int32_t unwritten_total;
    /* Bytes of the selection that did not decode (see jww_Undecoded). */
    size_t undecoded_bytes;
    size_t first_undecoded_line;
    /* Characters that the ANSI code page cannot hold, saved as "?". */
    size_t unencoded_characters;
    /* 1 when the answer was saved and nothing was lost or changed. */
    int32_t whole;
} jww_answer_report;

/* The whole answer in one call, after the tool's own work: "hd", every
 * entity with its own attributes, polylines as the blocks they came in,
 * saved over `path` (NULL: the exchange file beside the program) in the
 * encoding the selection came in. JWW_ABORTED when Esc cut it short, and
 * JWW_IO_ERROR when it could not be saved; in both the file is as it was.
 * *report (may be NULL) is filled in all three cases. */
JWW_API jww_status jww_WriteAnswer(jww_store* store, const char* path, jww_answer_report* report);

/* The output buffer, command by command. */
JWW_API jww_status jww_S_Init(jww_store* store);
JWW_API jww_status jww_SendMem(jww_store* store, const char* line);
JWW_API jww_status jww_S_EntAll(jww_store* store, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                int32_t a5, int32_t a6, int32_t a7, int32_t a8);
JWW_API jww_status jww_S_EntAllp(jww_store* store, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                                 int32_t a5, int32_t a6, int32_t a7, int32_t a8);
JWW_API jww_status jww_StopJwwGaibu(jww_store* store);
/* The lines of the output buffer (t_MemN, t_Mem[i]). */
JWW_API jww_status jww_t_MemN(const jww_store* store, int32_t* count);
JWW_API jww_status jww_t_Mem(jww_store* store, int32_t i, const char** line);
/* Replaces the file at `path` with the output buffer in the encoding the
 * selection came in, in one step. JWW_IO_ERROR when that failed; the file
 * is then exactly as it was, which the host reads as no change. */
JWW_API jww_status jww_SaveTempFile(jww_store* store, const char* path);

/* ---- The program and the system: settings of the whole process */

/* The folder of the running program's file, with its final separator, and
 * the exchange file that the host puts in it (folder + "JWC_TEMP.TXT"). */
JWW_API jww_status jww_program_folder(const char** folder);
JWW_API jww_status jww_exchange_file(const char** path);
/* The ANSI code page of selections without a byte-order mark: the system's
 * on Windows, the locale's language's on Linux, until set. */
JWW_API jww_status jww_ansi_code_page(int32_t* code_page);
/* JWW_INVALID_ARGUMENT for a code page that this system cannot convert. */
JWW_API jww_status jww_set_ansi_code_page(int32_t code_page);
/* Whether holding Esc while the whole store is written aborts the answer:
 * 1 (the default) or 0. On Windows the key state is the whole system's, so
 * a tool without a window of its own switches it off; on Linux no key is
 * read either way. */
JWW_API jww_status jww_set_esc_abort(int32_t enabled);

#ifdef __cplusplus
}
#endif

#endif
