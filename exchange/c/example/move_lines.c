/* A tool in C: moves every line of the selection by (10, 0) and doubles
 * every circle's radius. The host puts the selection beside the program as
 * JWC_TEMP.TXT, runs it and reads the answer from the same file. */
#include <jww_exchange.h>

#include <stdio.h>

static int failed(const char* what)
{
    fprintf(stderr, "move_lines: %s: %s\n", what, jww_last_error());
    return 1;
}

/* Moves the line or doubles the circle of order-list entry `position`. */
static jww_status change(jww_store* store, int32_t position)
{
    jww_ent_no entry;
    jww_entity e;
    jww_status status = jww_EntNo(store, position, &entry);
    if (status != JWW_OK || (entry.yn != JWW_KIND_LINE && entry.yn != JWW_KIND_CIRCLE))
        return status;
    if ((status = jww_get_record(store, entry.yn, entry.no, &e)) != JWW_OK) return status;
    if (e.kind == JWW_KIND_LINE) {
        e.line.x1 += 10;
        e.line.x2 += 10;
    } else {
        e.circle.cr *= 2;
    }
    return jww_set_record(store, entry.no, &e);
}

/* Reads the selection, changes it and writes the answer over it, saying
 * what the answer could not carry back. */
static int run(jww_store* store)
{
    const char* path;
    int32_t count;
    if (jww_exchange_file(&path) != JWW_OK || jww_OpenTempFile(store, path) != JWW_OK ||
        jww_EntN(store, &count) != JWW_OK)
        return failed("read");
    for (int32_t i = 0; i < count; ++i)
        if (change(store, i) != JWW_OK) return failed("change");
    jww_answer_report report;
    if (jww_WriteAnswer(store, path, &report) != JWW_OK) return failed("answer");
    if (!report.whole)
        fprintf(stderr,
                "move_lines: the answer lost %d entities; %zu bytes did not decode, %zu "
                "characters became \"?\"\n",
                (int)report.unwritten_total, report.undecoded_bytes, report.unencoded_characters);
    return 0;
}

int main(void)
{
    jww_store* store;
    if (jww_store_new(&store) != JWW_OK) return failed("store");
    const int status = run(store);
    jww_store_free(store);
    return status;
}
