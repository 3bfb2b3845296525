/* A tool in C: moves every line of the selection by (10, 0) and doubles
 * every circle's radius. The host puts the selection beside the program as
 * JWC_TEMP.TXT, runs it and reads the answer from the same file. */
#include <jww_exchange.h>

#include <stdio.h>
#include <string.h>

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

/* Reads the selection at `path`, changes it and saves the answer over it. */
static int run(jww_store* store, const char* path)
{
    int32_t count;
    if (jww_OpenTempFile(store, path) != JWW_OK || jww_EntN(store, &count) != JWW_OK)
        return failed("read");
    for (int32_t i = 0; i < count; ++i)
        if (change(store, i) != JWW_OK) return failed("change");
    if (jww_S_Init(store) != JWW_OK || jww_SendMem(store, "hd") != JWW_OK ||
        jww_S_EntAllp(store, -1, -1, -1, -1, -1, -1, -1, 0) != JWW_OK ||
        jww_SaveTempFile(store, path) != JWW_OK)
        return failed("answer");
    return 0;
}

int main(void)
{
    const char* folder;
    char path[4096];
    if (jww_program_folder(&folder) != JWW_OK) return failed("program folder");
    if (strlen(folder) + sizeof "JWC_TEMP.TXT" > sizeof path) return failed("program folder");
    strcpy(path, folder);
    strcat(path, "JWC_TEMP.TXT");

    jww_store* store;
    if (jww_store_new(&store) != JWW_OK) return failed("store");
    const int status = run(store, path);
    jww_store_free(store);
    return status;
}
