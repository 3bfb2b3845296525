/* The C interface from a C11 program, as a tool author's program calls it.
 * Argument: a folder that the test may write in. */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L
#endif

#include <jww_exchange.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

/* Failed checks are counted and the run goes on; main turns the count into the exit status. */
static int failures = 0;

/* The condition is evaluated once, so a call with effects may stand in it, and jww_last_error is
   read only afterwards, while it still tells of that call. The do-while makes the macro a single
   statement. */
#define CHECK(condition)                                                                     \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            ++failures;                                                                      \
            fprintf(stderr, "%s:%d: CHECK(%s) failed; last error: %s\n", __FILE__, __LINE__, \
                    #condition, jww_last_error());                                           \
        }                                                                                    \
    } while (0)

#define CHECK_OK(call) CHECK((call) == JWW_OK)

/* The leading UTF-8 mark decides how the text is decoded. The group, layer and pen lines apply to
   the entities after them, of which there are five: line, circle, text, point and block insertion.
   The tests count on this order and on one record of each kind. */
static const char kSelection[] =
    "\xEF\xBB\xBF"
    "hk0\r\n"
    "lg2\r\n"
    "ly3\r\n"
    "lc5\r\n"
    "0 0 100 0\r\n"
    "ci 50 25 10\r\n"
    "ch 10 40 20 0 \"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 1\r\n"
    "pt 20 20\r\n"
    "BL 5 6 frame\r\n";

/* The length is taken with strlen, so the text must hold no NUL. The caller frees the store. */
static jww_store* StoreOf(const char* bytes)
{
    jww_store* store = NULL;
    CHECK_OK(jww_store_new(&store));
    CHECK_OK(jww_OpenTempText(store, bytes, strlen(bytes)));
    return store;
}

/* The answer's lines joined by "|", for comparing in one string. */
static const char* Answer(jww_store* store)
{
    /* Static, so the next call overwrites the result and nobody frees it. */
    static char joined[4096];
    int32_t count = 0;
    joined[0] = '\0';
    CHECK_OK(jww_t_MemN(store, &count));
    for (int32_t i = 0; i < count; ++i) {
        const char* line = NULL;
        CHECK_OK(jww_t_Mem(store, i, &line));
        /* The 2 covers the separator and the final NUL. An answer too long for the buffer is cut
           here and then fails the comparison in the caller. */
        if (line == NULL || strlen(joined) + strlen(line) + 2 > sizeof joined) break;
        if (i > 0) strcat(joined, "|");
        strcat(joined, line);
    }
    return joined;
}

static void WritesTheWholeAnswer(jww_store* store)
{
    /* The reset comes first so that the attributes are written anew, and "hd" goes in before the
       entities because lines are kept in the order in which they are sent. */
    CHECK_OK(jww_S_Init(store));
    CHECK_OK(jww_SendMem(store, "hd"));
    CHECK_OK(jww_S_EntAll(store, -1, -1, -1, -1, -1, -1, -1, 0));
}

static void TestReadingAndWalking(void)
{
    jww_store* store = StoreOf(kSelection);
    /* Starting at -1 makes a call that returns JWW_OK without storing a result fail the checks
       below. */
    int32_t count = -1, utf8 = -1;
    CHECK_OK(jww_EntN(store, &count));
    CHECK(count == 5);
    CHECK_OK(jww_MojiCode(store, &utf8));
    CHECK(utf8 == 1);

    static const int32_t kinds[] = {JWW_KIND_LINE, JWW_KIND_CIRCLE, JWW_KIND_TEXT, JWW_KIND_POINT,
                                    JWW_KIND_BLOCK};
    for (int32_t i = 0; i < count; ++i) {
        jww_ent_no entry;
        CHECK_OK(jww_EntNo(store, i, &entry));
        /* Each kind occurs once in the selection, so each record number within its kind is 0. */
        CHECK(entry.yn == kinds[i] && entry.no == 0);
    }

    jww_entity e;
    CHECK_OK(jww_get_entity(store, 0, &e));
    CHECK(e.kind == JWW_KIND_LINE && e.line.x2 == 100 && e.line.att.LGrp == 2 &&
          e.line.att.Lay == 3 && e.line.att.Col == 5);
    /* Addressed by kind and number within the kind, whereas jww_get_entity takes the position in
       the selection; the circle is entry 1 there. */
    CHECK_OK(jww_get_record(store, JWW_KIND_CIRCLE, 0, &e));
    CHECK(e.kind == JWW_KIND_CIRCLE && e.circle.cx == 50 && e.circle.cr == 10);
    CHECK_OK(jww_get_entity(store, 2, &e));
    CHECK(e.kind == JWW_KIND_TEXT &&
          strcmp(e.text.st, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 1") == 0);
    /* The selection has no font line, so the text carries the standard font, whose name includes
       the angle brackets. */
    CHECK(strcmp(e.text.fo,
                 "<\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>") ==
          0);
    CHECK_OK(jww_get_entity(store, 4, &e));
    CHECK(e.kind == JWW_KIND_BLOCK && strcmp(e.blk.nam, "frame") == 0 && e.blk.px == 5);

    int32_t circles = -1;
    CHECK_OK(jww_kind_count(store, JWW_KIND_CIRCLE, &circles));
    CHECK(circles == 1);
    jww_store_free(store);
}

static void TestChangingAndRemoving(void)
{
    jww_store* store = StoreOf(kSelection);
    jww_entity e;
    /* The entity is a copy: editing it changes nothing in the store until jww_set_record hands it
       back. */
    CHECK_OK(jww_get_record(store, JWW_KIND_LINE, 0, &e));
    e.line.x1 += 10;
    e.line.x2 += 10;
    e.line.att.Col = 6;
    CHECK_OK(jww_set_record(store, 0, &e));

    CHECK_OK(jww_get_record(store, JWW_KIND_TEXT, 0, &e));
    e.text.st = "new text";
    CHECK_OK(jww_set_record(store, 0, &e));

    CHECK_OK(jww_remove_entity(store, 1));
    /* Removing entry 1 does not move the later entries, so 3 still means the point. If they moved
       up, this would hit the block and leave "pt 20 20" in the answer. */
    CHECK_OK(jww_remove_entity(store, 3));
    CHECK_OK(jww_get_entity(store, 1, &e));
    CHECK(e.kind == JWW_KIND_REMOVED);

    /* The circle and the point are gone, and the block insertion is not written either, so only
       the moved line and the new text remain, with the attributes each needs. */
    WritesTheWholeAnswer(store);
    CHECK(strcmp(Answer(store),
                 "hd|lg2|ly3|lc6|lt1|10 0 110 0|cn1|cc0|cn\"$<\xEF\xBC\xAD\xEF\xBC\xB3 "
                 "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>|ch 10 40 20 0 \"new text") ==
          0);
    jww_store_free(store);
}

static void TestRefusedChangesKeepTheRecord(void)
{
    jww_store* store = StoreOf(kSelection);
    jww_entity e;
    CHECK_OK(jww_get_record(store, JWW_KIND_TEXT, 0, &e));
    /* A valid change next to an invalid one: reading x1 back as 10 proves that a refused call
       stores no part of the entity. */
    e.text.x1 = 99;
    /* The bytes FF and FE occur nowhere in valid UTF-8. */
    e.text.st = "\xFF\xFE not UTF-8";
    CHECK(jww_set_record(store, 0, &e) == JWW_INVALID_ARGUMENT);
    CHECK(strstr(jww_last_error(), "UTF-8") != NULL);
    e.text.st = NULL;
    CHECK(jww_set_record(store, 0, &e) == JWW_INVALID_ARGUMENT);
    CHECK_OK(jww_get_record(store, JWW_KIND_TEXT, 0, &e));
    CHECK(e.text.x1 == 10);

    e.kind = JWW_KIND_LINE;
    CHECK(jww_set_record(store, 1, &e) == JWW_INVALID_ARGUMENT); /* one line only */
    e.kind = 16;
    CHECK(jww_set_record(store, 0, &e) == JWW_INVALID_ARGUMENT);
    /* JWW_KIND_REMOVED is a kind that jww_get_entity may report, but no record can be set under
       it. */
    e.kind = JWW_KIND_REMOVED;
    CHECK(jww_set_record(store, 0, &e) == JWW_INVALID_ARGUMENT);
    jww_store_free(store);
}

static void TestArgumentsAreChecked(void)
{
    jww_store* store = StoreOf(kSelection);
    jww_entity e;
    jww_ent_no entry;
    /* Left without a value on purpose of the order below: it is read only after the successful
       jww_EntN near the end. */
    int32_t count;
    size_t count_bytes;
    const char* text;
    CHECK(jww_store_new(NULL) == JWW_INVALID_ARGUMENT);
    CHECK(jww_EntN(NULL, &count) == JWW_INVALID_ARGUMENT);
    CHECK(strstr(jww_last_error(), "store") != NULL);
    CHECK(jww_EntN(store, NULL) == JWW_INVALID_ARGUMENT);
    /* Five entries are numbered 0 to 4, so 5 is the first number past the end. */
    CHECK(jww_EntNo(store, 5, &entry) == JWW_INVALID_ARGUMENT);
    CHECK(jww_EntNo(store, -1, &entry) == JWW_INVALID_ARGUMENT);
    CHECK(jww_get_entity(store, 5, &e) == JWW_INVALID_ARGUMENT);
    /* The selection holds no arc, so even record 0 is out of range. */
    CHECK(jww_get_record(store, JWW_KIND_ARC, 0, &e) == JWW_INVALID_ARGUMENT);
    CHECK(jww_get_record(store, JWW_KIND_REMOVED, 0, &e) == JWW_INVALID_ARGUMENT);
    CHECK(jww_get_record(store, JWW_KIND_LINE, 0, NULL) == JWW_INVALID_ARGUMENT);
    CHECK(jww_kind_count(store, 99, &count) == JWW_INVALID_ARGUMENT);
    CHECK(jww_remove_entity(store, 5) == JWW_INVALID_ARGUMENT);
    CHECK(jww_t_Mem(store, 0, &text) == JWW_INVALID_ARGUMENT);
    CHECK(jww_OpenTempText(store, NULL, 3) == JWW_INVALID_ARGUMENT);
    /* A null text is accepted when its length is 0. The count of 5 checked below also shows that
       reading an empty text leaves the entities already in the store. */
    CHECK_OK(jww_OpenTempText(store, NULL, 0));
    CHECK(jww_SendMem(store, NULL) == JWW_INVALID_ARGUMENT);
    /* C0 80 is an overlong form of NUL, which UTF-8 forbids. */
    CHECK(jww_A_Text(store, NULL, 0, 0, 0, 1, 0, "\xC0\x80") == JWW_INVALID_ARGUMENT);
    CHECK(jww_OpenTempFile(store, NULL) == JWW_INVALID_ARGUMENT);
    CHECK(jww_program_folder(NULL) == JWW_INVALID_ARGUMENT);
    CHECK(jww_Undecoded(store, &count_bytes, NULL) == JWW_INVALID_ARGUMENT);
    CHECK_OK(jww_EntN(store, &count));
    CHECK(count == 5);
    jww_store_free(store);
    jww_store_free(NULL);
}

static void TestAppending(void)
{
    jww_store* store = StoreOf("");
    /* Positional values: the second is the group 4 and the fourth the colour 7, both checked
       below. They differ from the current group 1 and colour 2 set next, so the test sees that
       given attributes win over current ones. */
    const jww_ent_attr at = {0, 4, 5, 7, 2, 0, 0};
    int32_t lines = -1, col = -1, solid = -1;
    CHECK_OK(jww_A_LGrp(store, 1));
    CHECK_OK(jww_A_Col(store, 2, 0));
    CHECK_OK(jww_A_Line(store, NULL, 0, 0, 10, 0));
    CHECK_OK(jww_A_Line(store, &at, 0, 0, 0, 5));
    CHECK_OK(jww_A_Line(store, NULL, 1, 1, 1, 1)); /* degenerate: nothing */
    CHECK_OK(jww_kind_count(store, JWW_KIND_LINE, &lines));
    CHECK(lines == 2);
    CHECK_OK(jww_A_Text(store, NULL, 0, 5, 5, 1, 0, "\xE5\x87\xA1\xE4\xBE\x8B"));
    /* Red is the lowest byte of the packed value, so pure red is 255. */
    CHECK_OK(jww_A_SColRGB(store, 255, 0, 0));
    CHECK_OK(jww_A_Solid4(store, NULL, 0, 0, 0, 0, 1, 0, 0, 1)); /* p1 = p2: a 3-point solid */
    CHECK_OK(jww_aCol(store, &col, &solid));
    CHECK(solid == 255);

    jww_entity e;
    /* Entries are 0 and 1 for the lines, 2 for the text and 3 for the solid. The degenerate line
       took no number, or all the later ones would be off by one. */
    CHECK_OK(jww_get_entity(store, 1, &e));
    CHECK(e.kind == JWW_KIND_LINE && e.line.att.LGrp == 4 && e.line.att.Col == 7);
    CHECK_OK(jww_get_entity(store, 2, &e));
    CHECK(e.kind == JWW_KIND_TEXT && strcmp(e.text.st, "\xE5\x87\xA1\xE4\xBE\x8B") == 0);
    CHECK_OK(jww_get_entity(store, 3, &e));
    CHECK(e.kind == JWW_KIND_SOLID3 && e.sld3.Color == 255);
    jww_store_free(store);
}

static void JoinPath(char* path, size_t size, const char* folder, const char* name)
{
    snprintf(path, size, "%s/%s", folder, name);
}

/* The whole of a file, NUL-terminated, in a buffer that the caller frees. */
static char* FileText(const char* path, size_t* size)
{
    FILE* file = fopen(path, "rb");
    /* Cleared memory and a read of at most 8191 bytes keep a NUL at the end. A longer file is cut,
       and a missing one gives an empty text of size 0, not NULL. */
    char* bytes = calloc(1, 8192);
    *size = file != NULL && bytes != NULL ? fread(bytes, 1, 8191, file) : 0;
    if (file != NULL) fclose(file);
    return bytes;
}

/* The selection written into `path` (the exchange file in `folder`), and a
 * store that has read it; NULL when the file could not be written. */
static jww_store* StoreOfFile(const char* folder, char (*path)[1024])
{
    /* The path is passed as a pointer to the whole array, so sizeof yields 1024 and not the size
       of a pointer. */
    JoinPath(*path, sizeof *path, folder, "JWC_TEMP.TXT");
    /* Binary mode, so that Windows does not turn the "\r\n" of the selection into "\r\r\n". */
    FILE* file = fopen(*path, "wb");
    CHECK(file != NULL);
    if (file == NULL) return NULL;
    fputs(kSelection, file);
    /* Closed before the store opens the file, since until then the text may still sit in the
       stream's buffer. */
    fclose(file);
    jww_store* store = NULL;
    CHECK_OK(jww_store_new(&store));
    CHECK_OK(jww_OpenTempFile(store, *path));
    return store;
}

static void TestFiles(const char* folder)
{
    char path[1024];
    jww_store* store = StoreOfFile(folder, &path);
    if (store == NULL) return;
    int32_t count = 0;
    CHECK_OK(jww_EntN(store, &count));
    CHECK(count == 5);
    WritesTheWholeAnswer(store);
    CHECK_OK(jww_SaveTempFile(store, path));
    size_t size = 0;
    char* saved = FileText(path, &size);
    /* The ten bytes are the 3 of the mark, the 4 of "hd\r\n" and "lg2". The mark shows that the
       answer keeps the encoding of the selection. */
    CHECK(saved != NULL && size > 3 && memcmp(saved, "\xEF\xBB\xBFhd\r\nlg2\r\n", 10) == 0);
    free(saved);

    char missing[1024];
    JoinPath(missing, sizeof missing, folder, "no such folder/JWC_TEMP.TXT");
    CHECK(jww_SaveTempFile(store, missing) == JWW_IO_ERROR);
    CHECK(strstr(jww_last_error(), "no such folder") != NULL);
    jww_store_free(store);

    CHECK_OK(jww_store_new(&store));
    /* The same path gives JWW_IO_ERROR when saving but JWW_NOT_FOUND when reading, and the store
       stays usable and empty. */
    CHECK(jww_OpenTempFile(store, missing) == JWW_NOT_FOUND);
    CHECK_OK(jww_EntN(store, &count));
    CHECK(count == 0);
    jww_store_free(store);
}

static void TestWritingTheAnswer(const char* folder)
{
    char path[1024], missing[1024];
    JoinPath(path, sizeof path, folder, "JWC_TEMP.TXT");
    JoinPath(missing, sizeof missing, folder, "no such folder/JWC_TEMP.TXT");
    jww_store* store = StoreOf(kSelection);
    jww_answer_report report;
    /* Filled with ones, so that a field which the call leaves untouched cannot pass for a 0. */
    memset(&report, 0xFF, sizeof report);
    /* No reset and no "hd" are sent here: jww_WriteAnswer puts the answer together itself, as the
       first bytes of the file show. */
    CHECK_OK(jww_WriteAnswer(store, path, &report));
    /* The block insertion cannot go back, and the host deletes it on "hd". */
    CHECK(report.unwritten[JWW_KIND_BLOCK] == 1 && report.unwritten_total == 1);
    CHECK(report.unwritten[JWW_KIND_LINE] == 0 && report.undecoded_bytes == 0 &&
          report.unencoded_characters == 0 && report.whole == 0);
    size_t size = 0;
    char* saved = FileText(path, &size);
    CHECK(saved != NULL && memcmp(saved, "\xEF\xBB\xBFhd\r\nlg2\r\n", 10) == 0);
    free(saved);

    /* Zeroed this time, so the 1 expected below must come from the failing call: the report is
       filled in even when the save fails. */
    memset(&report, 0, sizeof report);
    CHECK(jww_WriteAnswer(store, missing, &report) == JWW_IO_ERROR);
    CHECK(report.unwritten_total == 1 && report.whole == 0);
    CHECK(strstr(jww_last_error(), "could not be saved") != NULL);
    CHECK(jww_WriteAnswer(NULL, path, &report) == JWW_INVALID_ARGUMENT);
    jww_store_free(store);

    /* A whole answer in the code page, and one whose text held a byte that
     * did not decode. */
    int32_t saved_code_page = 0;
    /* The code page is set without naming a store, so it outlasts this one and has to be put back
       at the end of the test. */
    CHECK_OK(jww_ansi_code_page(&saved_code_page));
    CHECK_OK(jww_set_ansi_code_page(932));
    store = StoreOf("lg0\r\n0 0 10 0\r\n");
    CHECK_OK(jww_WriteAnswer(store, path, NULL));
    jww_store_free(store);
    store = StoreOf("lg0\r\n0 0 10 0\r\nch 0 0 5 0 \"\x93\x5F\x82\r\n");
    size_t undecoded = 0, first_line = 0;
    CHECK_OK(jww_Undecoded(store, &undecoded, &first_line));
    CHECK(undecoded == 1 && first_line == 3);
    CHECK_OK(jww_WriteAnswer(store, path, &report));
    /* Nothing is left unwritten, yet the answer is not whole: one undecoded byte is enough for
       that. */
    CHECK(report.undecoded_bytes == 1 && report.first_undecoded_line == 3 &&
          report.unwritten_total == 0 && report.whole == 0);
    jww_store_free(store);
    CHECK_OK(jww_set_ansi_code_page(saved_code_page));
}

#if !defined(_WIN32)
/* A disk that fills up while the answer is written: no write may take the
 * file past a few bytes. Both saves fail and leave the selection whole, and
 * their errors say so. */
static void TestAFailedSaveLeavesTheFileAsItWas(const char* folder)
{
    char path[1024];
    jww_store* store = StoreOfFile(folder, &path);
    if (store == NULL) return;
    WritesTheWholeAnswer(store);

    struct rlimit limit;
    CHECK(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    /* Only the soft limit drops to 8 bytes. Keeping the hard limit lets the process raise the soft
       one again below without privileges. */
    const struct rlimit full = {8, limit.rlim_max};
    /* Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
       ignored, the write fails with an error instead, and that is the case to test. */
    void (*const handler)(int) = signal(SIGXFSZ, SIG_IGN);
    CHECK(setrlimit(RLIMIT_FSIZE, &full) == 0);
    const jww_status saved = jww_SaveTempFile(store, path);
    char save_error[256];
    /* Copied, because the next call may replace the message before it is checked. */
    snprintf(save_error, sizeof save_error, "%s", jww_last_error());
    jww_answer_report report;
    const jww_status written = jww_WriteAnswer(store, path, &report);
    /* The limit and the handler go back before the results are examined, so that neither messages
       nor later tests run under the 8-byte limit. */
    CHECK(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    signal(SIGXFSZ, handler);

    CHECK(saved == JWW_IO_ERROR && strstr(save_error, "as it was") != NULL);
    CHECK(written == JWW_IO_ERROR && strstr(jww_last_error(), "as it was") != NULL);
    size_t size = 0;
    char* kept = FileText(path, &size);
    /* The whole selection is compared, so a file that was shortened or partly overwritten fails
       here. */
    CHECK(kept != NULL && size == strlen(kSelection) && memcmp(kept, kSelection, size) == 0);
    free(kept);
    jww_store_free(store);
}
#endif

static void TestProgramFolder(const char* program)
{
    const char* folder = NULL;
    CHECK_OK(jww_program_folder(&folder));
    CHECK(folder != NULL && strlen(folder) > 0);
    if (folder == NULL) return;
    const char last = folder[strlen(folder) - 1];
    /* The folder ends with a separator, so a file name can be joined to it directly, as is done
       below. */
    CHECK(last == '/' || last == '\\');
    /* The program's own file lies in it. */
    const char* name = program + strlen(program);
    while (name > program && name[-1] != '/' && name[-1] != '\\') --name;
    char path[1024];
    /* Only the last part of argv[0] is used, since it may hold a relative path or none at all; the
       folder has to come from the library. */
    snprintf(path, sizeof path, "%s%s", folder, name);
    FILE* self = fopen(path, "rb");
    if (self == NULL) { /* Windows runs it by a name without ".exe" */
        snprintf(path, sizeof path, "%s%s.exe", folder, name);
        self = fopen(path, "rb");
    }
    CHECK(self != NULL);
    if (self != NULL) fclose(self);

    const char* exchange_file = NULL;
    CHECK_OK(jww_exchange_file(&exchange_file));
    snprintf(path, sizeof path, "%sJWC_TEMP.TXT", folder);
    CHECK(exchange_file != NULL && strcmp(exchange_file, path) == 0);
}

static void TestCodePage(void)
{
    int32_t saved = 0, now = 0;
    CHECK_OK(jww_ansi_code_page(&saved));
    CHECK_OK(jww_set_ansi_code_page(932));
    CHECK_OK(jww_ansi_code_page(&now));
    CHECK(now == 932);
    /* A selection without a mark is read in the code page: "テスト" in 932. */
    jww_store* store = StoreOf("ch 0 0 1 0 \"\x83\x65\x83\x58\x83\x67\r\n");
    jww_entity e;
    int32_t utf8 = -1;
    CHECK_OK(jww_get_entity(store, 0, &e));
    CHECK(e.kind == JWW_KIND_TEXT &&
          strcmp(e.text.st, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88") == 0);
    /* No mark in the text, so it counts as code page text and not as UTF-8. */
    CHECK_OK(jww_MojiCode(store, &utf8));
    CHECK(utf8 == 0);
    jww_store_free(store);

    CHECK(jww_set_ansi_code_page(-5) == JWW_INVALID_ARGUMENT);
    CHECK(strstr(jww_last_error(), "-5") != NULL);
    /* A refused number leaves the code page set before in force. */
    CHECK_OK(jww_ansi_code_page(&now));
    CHECK(now == 932);
    CHECK_OK(jww_set_ansi_code_page(saved));
}

int main(int argc, char** argv)
{
    /* Status 2 tells a wrong call apart from failed checks, which give 1. */
    if (argc != 2) {
        fprintf(stderr, "usage: %s WRITABLE_FOLDER\n", argv[0]);
        return 2;
    }
    TestReadingAndWalking();
    TestChangingAndRemoving();
    TestRefusedChangesKeepTheRecord();
    TestArgumentsAreChecked();
    TestAppending();
    /* The tests that take the folder all use the same JWC_TEMP.TXT in it, so they have to run one
       after another. */
    TestFiles(argv[1]);
    TestWritingTheAnswer(argv[1]);
#if !defined(_WIN32)
    TestAFailedSaveLeavesTheFileAsItWas(argv[1]);
#endif
    TestProgramFolder(argv[0]);
    TestCodePage();
    if (failures > 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
