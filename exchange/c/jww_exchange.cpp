// The C interface: a thin layer over TJGdata. Each entry point checks its
// arguments, runs the C++ operation inside one guard that turns every
// exception into a status and the thread's last error, and copies records
// and texts across the boundary, so that no C++ type or exception leaves.
#include "jww_exchange.h"

#include "exchange/jww_gaibu.h"
#include "exchange/tool.h"
#include "exchange/visit.h"
#include "platform/utf8.h"
#include "util/services.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

// Holds one exchange file's data for a C caller, together with the UTF-8 copies of the texts it
// hands out. An entry point takes the handle, enters Guarded directly or through OnStore or
// Appended, checks its arguments by throwing a Refusal, and then works on jg. Records leave
// through GetRecord and the Put overloads and come back through jww_set_record and the Take
// overloads, with the kind code choosing the union member. A call normally reads a file, walks or
// changes records, and then writes the answer. Only the last error and the program's paths live
// outside the store.
struct jww_store {
    TJGdata jg;
    // The texts of the record handed out last, and the answer's line.
    std::string texts[2];
    // Kept apart from texts, so that fetching an answer line does not overwrite the strings that
    // the last record points to.
    std::string line;
};

namespace {

// Failures and the last error

thread_local std::string lastError;

// A call refused for a reason that the caller can mend.
struct Refusal {
    jww_status status;
    std::string why;
};

// Throws, so it may be called only below Guarded, which turns the Refusal into its status.
// Anywhere else the exception would leave through a C function. The default status suits bad
// arguments; file failures pass their own.
[[noreturn]] void Refuse(std::string why, jww_status status = JWW_INVALID_ARGUMENT)
{
    throw Refusal{status, std::move(why)};
}

// Guarded calls this from its handlers, and jww_WriteAnswer calls it directly for outcomes that
// are not exceptions. It returns the status it was given, so a caller can record and return in one
// statement.
jww_status Fail(jww_status status, std::string_view why) noexcept
{
    // Copying the message may allocate and throw, which would end the process in a noexcept
    // function. The message is then dropped and left empty, but the status still reaches the
    // caller.
    try {
        lastError = why;
    } catch (...) {
        lastError.clear();
    }
    return status;
}

// Runs `call`, which returns nothing or throws; every way out is a status.
template <class Call>
jww_status Guarded(Call&& call) noexcept
{
    try {
        call();
        // Success leaves lastError alone, so an old message can still be there after a call that
        // worked. The status, not the message, tells whether a call failed.
        return JWW_OK;
    } catch (const Refusal& refusal) {
        return Fail(refusal.status, refusal.why);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler has to stand before the
        // general one, or running out of memory would be reported as an internal error.
        return Fail(JWW_OUT_OF_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return Fail(JWW_INTERNAL_ERROR, e.what());
    } catch (...) {
        return Fail(JWW_INTERNAL_ERROR, "an unknown failure inside the library");
    }
}

// Argument checks

template <class T>
T& Required(T* pointer, const char* name)
{
    // Gives back a reference, so one expression can check a pointer and then read or assign
    // through it. The name goes into the message, as in "count is NULL".
    if (pointer == nullptr) Refuse(std::string(name) + " is NULL");
    return *pointer;
}

TJGdata& StoreOf(jww_store* store)
{
    // The store is checked before its member is reached. The const overload below keeps read-only
    // entry points from changing the data.
    return Required(store, "store").jg;
}

const TJGdata& StoreOf(const jww_store* store)
{
    return Required(store, "store").jg;
}

std::string_view BytesOf(const char* text, const char* name)
{
    // Taking the address of the checked reference gives the original pointer back, so the view
    // runs from there up to the terminating NUL, which it leaves out.
    return std::string_view(&Required(text, name));
}

// A text from the caller, which must be UTF-8: a text that is not would
// reach the answer as other characters than the caller meant.
std::u16string TextFrom(const char* utf8, const char* name)
{
    const std::string_view bytes = BytesOf(utf8, name);
    std::u16string text = platform::Utf8ToUtf16(bytes);
    // Converting there and back must give the same bytes. A lone byte 0xFF, for instance, cannot
    // occur in UTF-8 output, so the comparison fails and the text is refused instead of being
    // stored altered.
    if (platform::Utf16ToUtf8(text) != bytes) Refuse(std::string(name) + " is not UTF-8");
    return text;
}

// A path from the caller: UTF-8, or on Linux any bytes that the system gave.
std::u16string PathFrom(const char* path)
{
    // Skips the round-trip check of TextFrom, because a path may hold bytes that are not UTF-8.
    // NULL is still refused by BytesOf.
    return platform::PathFromBytes(BytesOf(path, "path"));
}

const char* Handed(std::string& storage, std::u16string_view text)
{
    // Overwrites the storage, so a pointer handed out earlier from the same string must not be
    // used afterwards. The storage has to outlive the call, which is why callers pass members of
    // the store.
    storage = platform::Utf16ToUtf8(text);
    return storage.c_str();
}

int32_t CheckedPosition(const TJGdata& jg, int32_t position)
{
    // With EntN at 3, positions 0 to 2 pass and -1 and 3 are refused. The array's own size is
    // compared too, since EntN is a separate number and indexing relies on the array. The sign is
    // tested first, before the cast to an unsigned type.
    if (position < 0 || position >= jg.EntN ||
        static_cast<std::size_t>(position) >= jg.EntNo.size())
        Refuse("position " + std::to_string(position) + " is outside the order list of " +
               std::to_string(jg.EntN) + " entries");
    return position;
}

// The C header spells the kind codes and sizes its tables by them: a kind
// added to the library without them would be read or written past the end.
static_assert(static_cast<int32_t>(JWW_KIND_SOLIDG) == jww::kKindLast,
              "the C header's last kind is the library's");
// ReportToC copies the library's counts by kind into this fixed array, so its 16 elements must
// match the number of kind codes, the removed code 0 included.
static_assert(sizeof(jww_answer_report::unwritten) / sizeof(int32_t) == jww::kKindCodes,
              "a count of unwritten entities for every kind code");

bool IsKind(int32_t kind)
{
    // The code for a removed entry is no kind of record, so callers that may meet one, such as
    // jww_get_entity, handle it before they come here.
    return kind >= jww::kKindLine && kind <= jww::kKindLast;
}

void CheckKind(int32_t kind)
{
    if (!IsKind(kind))
        Refuse("kind " + std::to_string(kind) + " is no kind of record (" +
               std::to_string(jww::kKindLine) + " to " + std::to_string(jww::kKindLast) + ")");
}

// Calls visit(record) with record `index` of `kind`, after checking both.
template <class Store, class Visit>
void WithRecord(Store& jg, int32_t kind, int32_t index, Visit&& visit)
{
    // The kind is refused here, before VisitKind has to choose an array by it.
    CheckKind(kind);
    // VisitKind supplies the count and the array that belong to the kind, and the lambda is
    // generic because each array has its own record type. The visitor must therefore accept every
    // record type, so a new one needs its own Put and Take overloads.
    jww::VisitKind(jg, kind, [&](const int32_t& count, auto& array, auto) {
        if (index < 0 || index >= count || static_cast<std::size_t>(index) >= array.size())
            Refuse("index " + std::to_string(index) + " is outside the " + std::to_string(count) +
                   " records of kind " + std::to_string(kind));
        // The reference points into the store's own array, so a visitor given a non-const store
        // can change the record in place, as jww_set_record does.
        visit(array[static_cast<std::size_t>(index)]);
    });
}

// Records across the boundary

jww_ent_attr ToC(const TJwwEntAttr& a)
{
    // The fields are matched by position, not by name. Both structs must keep the same order: two
    // swapped int32_t fields would still compile and would silently exchange, say, layer and layer
    // group.
    return {a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr};
}

TJwwEntAttr FromC(const jww_ent_attr& a)
{
    return {a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr};
}

jww_ent_line ToC(const TJwwEntLine& r)
{
    return {ToC(r.att), r.CrvNo, r.x1, r.y1, r.x2, r.y2};
}

TJwwEntLine FromC(const jww_ent_line& r)
{
    return {FromC(r.att), r.CrvNo, r.x1, r.y1, r.x2, r.y2};
}

jww_ent_text ToC(const TJwwEntText& r, std::string (&texts)[2])
{
    // The font goes into texts[0] and the text into texts[1], two buffers because both pointers
    // must be valid at the same time in one record.
    return {ToC(r.att),
            r.no,
            r.cc,
            r.cn,
            r.mw,
            r.mh,
            r.md,
            r.x1,
            r.y1,
            r.x2,
            r.y2,
            Handed(texts[0], r.fo),
            Handed(texts[1], r.st)};
}

TJwwEntText FromC(const jww_ent_text& r)
{
    // Either string may be refused as NULL or as not UTF-8. The exception leaves before a record
    // is returned, so the caller's target is not touched by a half-converted text.
    return {FromC(r.att),
            r.no,
            r.cc,
            r.cn,
            r.mw,
            r.mh,
            r.md,
            r.x1,
            r.y1,
            r.x2,
            r.y2,
            TextFrom(r.fo, "the font name fo"),
            TextFrom(r.st, "the text st")};
}

// Put(record, entity, texts) fills the entity's member of the record's kind;
// Take(entity, record) replaces the record with that member.

void Put(const TJwwEntLine& r, jww_entity& e, std::string (&)[2])
{
    // The unnamed texts parameter is unused for a record without strings. It is there so that
    // GetRecord can call every Put in the same way.
    e.line = ToC(r);
}

void Take(const jww_entity& e, TJwwEntLine& r)
{
    r = FromC(e.line);
}

void Put(const TJwwEntCircle& r, jww_entity& e, std::string (&)[2])
{
    e.circle = {ToC(r.att), r.cx, r.cy, r.cr};
}

void Take(const jww_entity& e, TJwwEntCircle& r)
{
    const jww_ent_circle& c = e.circle;
    // The whole record is assigned, not merged, so a field that the caller left at zero becomes
    // zero in the record too.
    r = {FromC(c.att), c.cx, c.cy, c.cr};
}

void Put(const TJwwEntArc& r, jww_entity& e, std::string (&)[2])
{
    e.arc = {ToC(r.att), r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka};
}

void Take(const jww_entity& e, TJwwEntArc& r)
{
    const jww_ent_arc& c = e.arc;
    r = {FromC(c.att), c.cx, c.cy, c.cr, c.sa, c.ea, c.he, c.ka};
}

void Put(const TJwwEntText& r, jww_entity& e, std::string (&texts)[2])
{
    e.text = ToC(r, texts);
}

void Take(const jww_entity& e, TJwwEntText& r)
{
    r = FromC(e.text);
}

void Put(const TJwwEntPnt& r, jww_entity& e, std::string (&)[2])
{
    e.pnt = {ToC(r.att), r.px, r.py};
}

void Take(const jww_entity& e, TJwwEntPnt& r)
{
    r = {FromC(e.pnt.att), e.pnt.px, e.pnt.py};
}

void Put(const TJwwEntMark& r, jww_entity& e, std::string (&)[2])
{
    e.mark = {ToC(r.att), r.px, r.py, r.bai, r.ang, r.cod};
}

void Take(const jww_entity& e, TJwwEntMark& r)
{
    const jww_ent_mark& c = e.mark;
    r = {FromC(c.att), c.px, c.py, c.bai, c.ang, c.cod};
}

void Put(const TJwwEntDim& r, jww_entity& e, std::string (&texts)[2])
{
    // A dimension carries three sets of attributes: its own, its line's and its text's. All are
    // copied separately. Both string buffers go to the text part.
    e.dim = {ToC(r.att), ToC(r.lin), ToC(r.txt, texts)};
}

void Take(const jww_entity& e, TJwwEntDim& r)
{
    r = {FromC(e.dim.att), FromC(e.dim.lin), FromC(e.dim.txt)};
}

void Put(const TJwwEntBlk& r, jww_entity& e, std::string (&texts)[2])
{
    // Uses only texts[0]. texts[1] may still hold the text of an earlier record, which nothing in
    // this entity points to.
    e.blk = {ToC(r.att), r.px, r.py, Handed(texts[0], r.nam)};
}

void Take(const jww_entity& e, TJwwEntBlk& r)
{
    const jww_ent_blk& c = e.blk;
    r = {FromC(c.att), c.px, c.py, TextFrom(c.nam, "the block name nam")};
}

void Put(const TJwwEntSld2& r, jww_entity& e, std::string (&)[2])
{
    e.sld2 = {ToC(r.att), r.Color, r.x1, r.y1, r.x2, r.y2};
}

void Take(const jww_entity& e, TJwwEntSld2& r)
{
    const jww_ent_sld2& c = e.sld2;
    r = {FromC(c.att), c.Color, c.x1, c.y1, c.x2, c.y2};
}

void Put(const TJwwEntSld3& r, jww_entity& e, std::string (&)[2])
{
    e.sld3 = {ToC(r.att), r.Color, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3};
}

void Take(const jww_entity& e, TJwwEntSld3& r)
{
    const jww_ent_sld3& c = e.sld3;
    r = {FromC(c.att), c.Color, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3};
}

void Put(const TJwwEntSld4& r, jww_entity& e, std::string (&)[2])
{
    e.sld4 = {ToC(r.att), r.Color, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4};
}

void Take(const jww_entity& e, TJwwEntSld4& r)
{
    const jww_ent_sld4& c = e.sld4;
    r = {FromC(c.att), c.Color, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4};
}

void Put(const TJwwEntSldC& r, jww_entity& e, std::string (&)[2])
{
    // Kinds 12 and 13 both arrive here, since they share one record layout; entity.kind, set by
    // GetRecord, is what tells them apart.
    e.sldc = {ToC(r.att), r.Color, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl};
}

void Take(const jww_entity& e, TJwwEntSldC& r)
{
    const jww_ent_sldc& c = e.sldc;
    r = {FromC(c.att), c.Color, c.cx, c.cy, c.cr, c.he, c.ka, c.sa, c.da, c.fl};
}

void Put(const TJwwEntSldD& r, jww_entity& e, std::string (&)[2])
{
    // Serves kinds 14 and 15 in the same way. The last field is the double ri here, where the sldc
    // layout has the integer fl.
    e.sldd = {ToC(r.att), r.Color, r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri};
}

void Take(const jww_entity& e, TJwwEntSldD& r)
{
    const jww_ent_sldd& c = e.sldd;
    r = {FromC(c.att), c.Color, c.cx, c.cy, c.cr, c.he, c.ka, c.sa, c.da, c.ri};
}

void GetRecord(jww_store& store, int32_t kind, int32_t index, jww_entity& out)
{
    WithRecord(store.jg, kind, index, [&](const auto& record) {
        // The entity is built in a zeroed local and copied out at the end, so a refused kind or
        // index, or a failed text conversion, leaves the caller's record as it was. The text
        // pointers in the copy still point into store.texts.
        jww_entity entity{};
        entity.kind = kind;
        Put(record, entity, store.texts);
        out = entity;
    });
}

// Appends through `append`, called with the store and, when `at` is given,
// the explicit attributes before the other arguments.
template <class Append>
jww_status Appended(jww_store* store, const jww_ent_attr* at, Append&& append) noexcept
{
    return Guarded([&] {
        TJGdata& jg = StoreOf(store);
        // The callers' lambdas take a parameter pack, which is empty in the first branch and holds
        // one TJwwEntAttr in the second. The same lambda body thus reaches both C++ overloads, for
        // example A_Line(x1, y1, x2, y2) and A_Line(attributes, x1, y1, x2, y2).
        if (at == nullptr)
            append(jg);
        else
            append(jg, FromC(*at));
    });
}

// Runs `call` on the store, for the operations that need nothing checked
// but the store.
template <class Call>
jww_status OnStore(jww_store* store, Call&& call) noexcept
{
    // The store is checked before the call runs, but arguments converted inside the lambda, such
    // as texts, are still covered by the same guard.
    return Guarded([&] { call(StoreOf(store)); });
}

// The program's file does not move while it runs.
struct ProgramFiles {
    std::string folder;
    std::string exchangeFile;
};

const ProgramFiles& ProgramFilesOf()
{
    // Built once, on the first call, and kept for the rest of the process, so the pointers that
    // jww_program_folder and jww_exchange_file hand out do not depend on a store and are not
    // overwritten by later calls.
    static const ProgramFiles files{platform::PathBytes(jww::ProgramFolder()),
                                    platform::PathBytes(jww::ExchangeFile())};
    if (files.folder.empty()) Refuse("the program's file is not known", JWW_IO_ERROR);
    return files;
}

jww_answer_report ReportToC(const jww::AnswerReport& report)
{
    // Starts zeroed; the counts by kind are then copied in order, so that unwritten[k] is the
    // count for kind code k.
    jww_answer_report out{};
    std::copy(report.unwritten.byKind.begin(), report.unwritten.byKind.end(), out.unwritten);
    out.unwritten_total = report.unwritten.Total();
    out.undecoded_bytes = report.undecoded.count;
    out.first_undecoded_line = report.undecoded.firstLine;
    out.unencoded_characters = report.unencodedCharacters;
    out.whole = report.Whole() ? 1 : 0;
    return out;
}

}  // namespace

extern "C" {

const char* jww_last_error(void)
{
    // Points into this thread's own string, so a later failure on the same thread may change or
    // move it. It is an empty string, not NULL, before the first failure.
    return lastError.c_str();
}

// The store

jww_status jww_store_new(jww_store** store)
{
    return Guarded([&] {
        jww_store*& out = Required(store, "store");
        // Cleared before the allocation, so that a failed call leaves NULL in the handle, which
        // jww_store_free accepts.
        out = nullptr;
        out = new jww_store;
    });
}

void jww_store_free(jww_store* store)
{
    delete store;
}

// Reading

jww_status jww_OpenTempFile(jww_store* store, const char* path)
{
    return Guarded([&] {
        TJGdata& jg = StoreOf(store);
        const std::u16string fn = PathFrom(path);
        if (jg.OpenTempFile(fn)) return;
        // The cause is looked for only after the read has failed: a missing file gives
        // JWW_NOT_FOUND, anything else JWW_IO_ERROR. Appending path to the message is sound
        // because PathFrom has already refused NULL.
        if (!HasFile(fn)) Refuse(std::string("no file ") + path, JWW_NOT_FOUND);
        Refuse(std::string("cannot read ") + path, JWW_IO_ERROR);
    });
}

jww_status jww_OpenTempText(jww_store* store, const void* bytes, size_t size)
{
    return Guarded([&] {
        TJGdata& jg = StoreOf(store);
        // NULL is accepted together with size 0, which reads as an empty text.
        if (bytes == nullptr && size > 0) Refuse("bytes is NULL");
        jg.OpenTempText(size == 0 ? std::string_view()
                                  : std::string_view(static_cast<const char*>(bytes), size));
    });
}

jww_status jww_MojiCode(const jww_store* store, int32_t* utf8)
{
    return Guarded([&] { Required(utf8, "utf8") = StoreOf(store).MojiCode ? 1 : 0; });
}

jww_status jww_Undecoded(const jww_store* store, size_t* count, size_t* first_line)
{
    return Guarded([&] {
        const jww::UndecodedBytes& undecoded = StoreOf(store).Undecoded;
        size_t& bytes = Required(count, "count");
        // Both output pointers are checked before either is written, so a NULL first_line leaves
        // count unchanged as well.
        Required(first_line, "first_line") = undecoded.firstLine;
        bytes = undecoded.count;
    });
}

// Walking the order list and the records

jww_status jww_EntN(const jww_store* store, int32_t* count)
{
    // Since C++17 the right side of an assignment is evaluated first, so when both pointers are
    // NULL it is the store that the message names.
    return Guarded([&] { Required(count, "count") = StoreOf(store).EntN; });
}

jww_status jww_EntNo(const jww_store* store, int32_t position, jww_ent_no* entry)
{
    return Guarded([&] {
        const TJGdata& jg = StoreOf(store);
        jww_ent_no& out = Required(entry, "entry");
        const TJwwEntNo& in = jg.EntNo[static_cast<std::size_t>(CheckedPosition(jg, position))];
        out = {in.yn, in.no};
    });
}

jww_status jww_kind_count(const jww_store* store, int32_t kind, int32_t* count)
{
    return Guarded([&] {
        const TJGdata& jg = StoreOf(store);
        int32_t& out = Required(count, "count");
        CheckKind(kind);
        // This is the count of the kind's array. Entities taken out with jww_remove_entity are
        // still in it, because only their order-list entry changes.
        jww::VisitKind(jg, kind, [&](const int32_t& n, const auto&, auto) { out = n; });
    });
}

jww_status jww_get_record(jww_store* store, int32_t kind, int32_t index, jww_entity* record)
{
    return Guarded([&] {
        // Called only for its check: the next line dereferences store, which must not happen while
        // it may be NULL.
        StoreOf(store);
        GetRecord(*store, kind, index, Required(record, "record"));
    });
}

jww_status jww_get_entity(jww_store* store, int32_t position, jww_entity* record)
{
    return Guarded([&] {
        const TJGdata& jg = StoreOf(store);
        jww_entity& out = Required(record, "record");
        const TJwwEntNo& entry = jg.EntNo[static_cast<std::size_t>(CheckedPosition(jg, position))];
        if (entry.yn == jww::kKindRemoved) {
            // A zeroed entity has kind 0, which is JWW_KIND_REMOVED. A removed entry is thus a
            // normal result, and a loop over all positions can go on past it.
            out = jww_entity{};
            return;
        }
        // The kind and index come from the order list, yet they are checked again in WithRecord,
        // so an entry that does not match its array gives an error status.
        GetRecord(*store, entry.yn, entry.no, out);
    });
}

jww_status jww_set_record(jww_store* store, int32_t index, const jww_entity* record)
{
    return Guarded([&] {
        TJGdata& jg = StoreOf(store);
        const jww_entity& in = Required(record, "record");
        // Converted whole before the store changes, so that a refused text
        // leaves the record as it was.
        WithRecord(jg, in.kind, index, [&](auto& stored) {
            // The index here is the position in the kind's array, the no of an order-list entry,
            // not the place in the order list. Since store.texts is not written in this call, a
            // record from jww_get_record can be edited and passed straight back with its own text
            // pointers. A line read with x1 = 5 and moved by 10 is stored with x1 = 15.
            auto replacement = stored;
            Take(in, replacement);
            stored = std::move(replacement);
        });
    });
}

jww_status jww_remove_entity(jww_store* store, int32_t position)
{
    return Guarded([&] {
        TJGdata& jg = StoreOf(store);
        // Only the kind code is overwritten. The list keeps its length and later positions do not
        // shift, so entries can be removed while walking forward, and removing one twice changes
        // nothing more. The record stays in its array.
        jg.EntNo[static_cast<std::size_t>(CheckedPosition(jg, position))].yn = jww::kKindRemoved;
    });
}

// Appending: the working attributes

jww_status jww_A_LGrp(jww_store* store, int32_t lgrp)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_LGrp(lgrp); });
}

jww_status jww_A_Lay(jww_store* store, int32_t lay)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_Lay(lay); });
}

jww_status jww_A_Col(jww_store* store, int32_t col, int32_t mode)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_Col(col, mode); });
}

jww_status jww_A_Ltp(jww_store* store, int32_t ltp, int32_t mode)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_Ltp(ltp, mode); });
}

jww_status jww_A_Wid(jww_store* store, int32_t wid)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_Wid(wid); });
}

jww_status jww_A_Mjs(jww_store* store, int32_t mjs, double mw, double mh, double md, int32_t col,
                     int32_t mode)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_Mjs(mjs, mw, mh, md, col, mode); });
}

jww_status jww_A_Mbs(jww_store* store, int32_t mbs)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_Mbs(mbs); });
}

jww_status jww_A_Font(jww_store* store, const char* fnt)
{
    // A bad name is refused during conversion, before A_Font runs, so the working font stays as it
    // was.
    return OnStore(store, [&](TJGdata& jg) { jg.A_Font(TextFrom(fnt, "fnt")); });
}

jww_status jww_A_PCol(jww_store* store, int32_t col, int32_t mode)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_PCol(col, mode); });
}

jww_status jww_A_SCol(jww_store* store, int32_t col)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_SCol(col); });
}

jww_status jww_A_SColRGB(jww_store* store, int32_t r, int32_t g, int32_t b)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_SColRGB(r, g, b); });
}

jww_status jww_A_Attr(jww_store* store, int32_t att)
{
    return OnStore(store, [&](TJGdata& jg) { jg.A_Attr(att); });
}

jww_status jww_aCol(const jww_store* store, int32_t* col, int32_t* solid_col)
{
    return Guarded([&] {
        const TJGdata& jg = StoreOf(store);
        int32_t& colour = Required(col, "col");
        // The second pointer is checked before the first value is written, so a refusal changes
        // neither output.
        Required(solid_col, "solid_col") = jg.aSCol;
        colour = jg.aCol;
    });
}

// Appending: entities

jww_status jww_A_Line(jww_store* store, const jww_ent_attr* at, double x1, double y1, double x2,
                      double y2)
{
    return Appended(store, at,
                    [&](TJGdata& jg, const auto&... a) { jg.A_Line(a..., x1, y1, x2, y2); });
}

jww_status jww_A_Ten(jww_store* store, const jww_ent_attr* at, double x, double y)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) { jg.A_Ten(a..., x, y); });
}

jww_status jww_A_Mark(jww_store* store, const jww_ent_attr* at, double x, double y, double bai,
                      double ang, int32_t cod)
{
    return Appended(store, at,
                    [&](TJGdata& jg, const auto&... a) { jg.A_Mark(a..., x, y, bai, ang, cod); });
}

jww_status jww_A_Circle(jww_store* store, const jww_ent_attr* at, double x, double y, double r)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) { jg.A_Circle(a..., x, y, r); });
}

jww_status jww_A_Arc(jww_store* store, const jww_ent_attr* at, double x, double y, double r,
                     double sa, double ea, double he, double ka)
{
    return Appended(
        store, at, [&](TJGdata& jg, const auto&... a) { jg.A_Arc(a..., x, y, r, sa, ea, he, ka); });
}

jww_status jww_A_Text(jww_store* store, const jww_ent_attr* at, int32_t no, double x1, double y1,
                      double x2, double y2, const char* text)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        // The text is converted while the arguments are evaluated, before A_Text starts, so a text
        // that is NULL or not UTF-8 appends nothing.
        jg.A_Text(a..., no, x1, y1, x2, y2, TextFrom(text, "text"));
    });
}

jww_status jww_A_Dim(jww_store* store, const jww_ent_attr* at, double lx1, double ly1, double lx2,
                     double ly2, double tx1, double ty1, double tx2, double ty2, const char* text)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        jg.A_Dim(a..., lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, TextFrom(text, "text"));
    });
}

jww_status jww_A_Solid2(jww_store* store, const jww_ent_attr* at, double x1, double y1, double x2,
                        double y2)
{
    return Appended(store, at,
                    [&](TJGdata& jg, const auto&... a) { jg.A_Solid2(a..., x1, y1, x2, y2); });
}

jww_status jww_A_Solid3(jww_store* store, const jww_ent_attr* at, double x1, double y1, double x2,
                        double y2, double x3, double y3)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        jg.A_Solid3(a..., x1, y1, x2, y2, x3, y3);
    });
}

jww_status jww_A_Solid4(jww_store* store, const jww_ent_attr* at, double x1, double y1, double x2,
                        double y2, double x3, double y3, double x4, double y4)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        jg.A_Solid4(a..., x1, y1, x2, y2, x3, y3, x4, y4);
    });
}

jww_status jww_A_SolidC(jww_store* store, const jww_ent_attr* at, double x, double y, double r,
                        double he, double ka, double sa, double da, int32_t cod)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        jg.A_SolidC(a..., x, y, r, he, ka, sa, da, cod);
    });
}

jww_status jww_A_SolidD(jww_store* store, const jww_ent_attr* at, double x, double y, double r,
                        double he, double ka, double sa, double da, int32_t cod)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        jg.A_SolidD(a..., x, y, r, he, ka, sa, da, cod);
    });
}

jww_status jww_A_SolidO(jww_store* store, const jww_ent_attr* at, double x, double y, double r,
                        double he, double ka, double sa, double da, double ri)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        jg.A_SolidO(a..., x, y, r, he, ka, sa, da, ri);
    });
}

jww_status jww_A_SolidG(jww_store* store, const jww_ent_attr* at, double x, double y, double r,
                        double he, double ka, double sa, double da, double ri)
{
    return Appended(store, at, [&](TJGdata& jg, const auto&... a) {
        jg.A_SolidG(a..., x, y, r, he, ka, sa, da, ri);
    });
}

// Writing the answer

jww_status jww_WriteAnswer(jww_store* store, const char* path, jww_answer_report* report)
{
    jww::AnswerOutcome outcome = jww::AnswerOutcome::Saved;
    const jww_status status = Guarded([&] {
        TJGdata& jg = StoreOf(store);
        // NULL is a valid path here, unlike in jww_OpenTempFile and jww_SaveTempFile, which refuse
        // it.
        const std::u16string fn = path == nullptr ? jww::ExchangeFile() : PathFrom(path);
        const jww::AnswerReport written = jww::WriteAnswer(jg, fn);
        // Filled before the outcome is looked at, so that an aborted or unsaved answer still
        // reports its losses. A call that ends in an exception before this point leaves *report
        // untouched.
        if (report != nullptr) *report = ReportToC(written);
        outcome = written.outcome;
    });
    // After an exception, outcome still has its initial value Saved, so the status must be tested
    // first or the failure would be returned as JWW_OK.
    if (status != JWW_OK) return status;
    switch (outcome) {
        case jww::AnswerOutcome::Saved:
            return JWW_OK;
        case jww::AnswerOutcome::Aborted:
            return Fail(JWW_ABORTED, "Esc was held: no answer was written, the file is as it was");
        case jww::AnswerOutcome::SaveFailed:
            // Leaves the switch for the failure return below, which also takes any value without a
            // case of its own, so an unexpected outcome is not reported as saved.
            break;
    }
    return Fail(JWW_IO_ERROR, "the answer could not be saved; the file is as it was");
}

jww_status jww_S_Init(jww_store* store)
{
    return OnStore(store, [](TJGdata& jg) { jg.S_Init(); });
}

jww_status jww_SendMem(jww_store* store, const char* line)
{
    return OnStore(store, [&](TJGdata& jg) { jg.SendMem(TextFrom(line, "line")); });
}

jww_status jww_S_EntAll(jww_store* store, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                        int32_t a5, int32_t a6, int32_t a7, int32_t a8)
{
    return OnStore(store, [&](TJGdata& jg) { jg.S_EntAll(a1, a2, a3, a4, a5, a6, a7, a8); });
}

jww_status jww_S_EntAllp(jww_store* store, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                         int32_t a5, int32_t a6, int32_t a7, int32_t a8)
{
    return OnStore(store, [&](TJGdata& jg) { jg.S_EntAllp(a1, a2, a3, a4, a5, a6, a7, a8); });
}

jww_status jww_StopJwwGaibu(jww_store* store)
{
    return OnStore(store, [](TJGdata& jg) { jg.StopJwwGaibu(); });
}

jww_status jww_t_MemN(const jww_store* store, int32_t* count)
{
    return Guarded([&] { Required(count, "count") = StoreOf(store).t_MemN; });
}

jww_status jww_t_Mem(jww_store* store, int32_t i, const char** line)
{
    return Guarded([&] {
        const TJGdata& jg = StoreOf(store);
        const char*& out = Required(line, "line");
        if (i < 0 || i >= jg.t_MemN || static_cast<std::size_t>(i) >= jg.t_Mem.size())
            Refuse("line " + std::to_string(i) + " is outside the " + std::to_string(jg.t_MemN) +
                   " lines of the answer");
        out = Handed(store->line, jg.t_Mem[static_cast<std::size_t>(i)]);
    });
}

jww_status jww_SaveTempFile(jww_store* store, const char* path)
{
    return Guarded([&] {
        TJGdata& jg = StoreOf(store);
        // SaveTempFile reports failure by returning false, which becomes JWW_IO_ERROR here. A NULL
        // path is refused earlier, in PathFrom, with JWW_INVALID_ARGUMENT.
        if (!jg.SaveTempFile(PathFrom(path)))
            Refuse(std::string("cannot save ") + path + "; the file is as it was", JWW_IO_ERROR);
    });
}

// The program and the system

jww_status jww_program_folder(const char** folder)
{
    return Guarded([&] { Required(folder, "folder") = ProgramFilesOf().folder.c_str(); });
}

jww_status jww_exchange_file(const char** path)
{
    return Guarded([&] { Required(path, "path") = ProgramFilesOf().exchangeFile.c_str(); });
}

jww_status jww_ansi_code_page(int32_t* code_page)
{
    return Guarded([&] { Required(code_page, "code_page") = jww::AnsiCodePage(); });
}

jww_status jww_set_ansi_code_page(int32_t code_page)
{
    return Guarded([&] {
        // Takes no store: the setting belongs to the whole process, so it affects the stores of
        // other callers too.
        if (!jww::SetAnsiCodePage(code_page))
            Refuse("code page " + std::to_string(code_page) + " cannot be converted here");
    });
}

jww_status jww_set_esc_abort(int32_t enabled)
{
    // Any value other than 0 switches the check on, not only 1.
    return Guarded([&] { jww::SetEscAbort(enabled != 0); });
}

}  // extern "C"
