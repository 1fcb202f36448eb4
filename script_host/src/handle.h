/* The engine handle and the routines the library's parts share. */
#ifndef MLV_QJS_HANDLE_H
#define MLV_QJS_HANDLE_H

#include "mlv_qjs.h"
#include "quickjs.h"

struct qjs_handle {
    JSRuntime* runtime;
    JSContext* context;
    qjs_host_callback callback;
    int64_t user_data;
    /* Monotonic milliseconds after which a running script is interrupted;
     * 0 means no deadline. */
    int64_t deadline;
    /* The answer of the host call in progress, NUL-terminated, or NULL. */
    uint8_t* reply;
    size_t reply_length;
    int reply_is_error;
    /* Set while __host waits for its answer: a string or bytes answer then
     * goes straight into a script value, its only copy (see qjs_reply). */
    int reply_wants_value;
    int reply_has_value;
    JSValue reply_value;
    /* The last captured exception text, or NULL. */
    char* last_error;
    /* Set when the memory limit refused an allocation during this entry. */
    int memory_refused;
    /* Set from a refusal until usage leaves room for the emergency reserve
     * under the limit again (see memory.c). */
    int reserve_open;
    /* Set when the interrupt handler stopped the script during this entry. */
    int interrupted;
    /* The compiled form of the last short source evaluated, with its text
     * and file name (see qjs_eval); has_compiled is 0 while there is none. */
    int has_compiled;
    JSValue compiled;
    char* compiled_source;
    size_t compiled_length;
    char* compiled_filename;
};

/* The engine's allocator: the C library's, under the runtime's limit. */
extern const JSMallocFunctions qjs_memory_functions;

/* The length of the longest prefix of text (length bytes of UTF-8) that
 * has at most limit bytes and ends at a character boundary. */
size_t qjs_utf8_prefix(const char* text, size_t length, size_t limit);

/* Frees the reply and clears the reply fields, the error flag included. */
void qjs_clear_reply(qjs_handle* handle);

/* The function behind the script global __host(op, json). */
JSValue qjs_host_fn(JSContext* ctx, JSValueConst this_val, int argc, JSValueConst* argv);

/* Asks the host for a module's source (operation "module") and compiles it. */
JSModuleDef* qjs_module_loader(JSContext* ctx, const char* module_name, void* opaque);

/* Defines the globals btoa and atob; -1 when that fails. */
int qjs_define_base64(JSContext* ctx);

#endif
