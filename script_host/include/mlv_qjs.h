/* The C interface of mlv_qjs, the embedded JavaScript engine host.
 *
 * One handle is one engine (runtime and context). A handle belongs to one
 * thread at a time; the host callback runs synchronously on the thread that
 * is inside qjs_eval or qjs_pump, and answers through qjs_reply before it
 * returns. The callback must not enter the same handle again. */
#ifndef MLV_QJS_H
#define MLV_QJS_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define MLV_QJS_EXPORT __declspec(dllexport)
#else
#define MLV_QJS_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qjs_handle qjs_handle;

/* The operation name of the memory notice; scripts cannot send it (their
 * calls reach the host through the prelude, which never uses it). */
#define MLV_QJS_MEMORY_NOTICE "!memory"

/* The is_error value of qjs_reply that hands the script bytes: __host then
 * returns an ArrayBuffer holding them instead of a string. */
#define MLV_QJS_REPLY_BYTES 2

/* Called for __host(op, json), for every module the engine imports
 * (operation "module", the normalised module name as data), and at the end of
 * an entry during which the memory limit refused an allocation (operation
 * MLV_QJS_MEMORY_NOTICE, no data, no answer expected), whether or not the
 * script caught the out-of-memory error. */
typedef void (*qjs_host_callback)(int64_t user_data, const char* op, const uint8_t* data, size_t length);

/* A memory limit or stack size of 0 keeps the engine's default. NULL when
 * the engine cannot be created. */
MLV_QJS_EXPORT qjs_handle* qjs_new(int64_t user_data, size_t memory_limit, size_t max_stack_size,
                                   qjs_host_callback callback);

/* Runs source as a global script; source[length] must be a NUL byte.
 * 0 when done, 1 when an exception was captured (see qjs_error). */
MLV_QJS_EXPORT int qjs_eval(qjs_handle* handle, const char* source, size_t length, const char* filename);

/* Runs pending jobs until none is left (0) or one throws (1, captured; the
 * remaining jobs stay queued). */
MLV_QJS_EXPORT int qjs_pump(qjs_handle* handle);

/* The last captured exception text (with its stack when it has one), "" when
 * nothing was captured yet. Valid until the next capture or qjs_free. */
MLV_QJS_EXPORT const char* qjs_error(qjs_handle* handle);

/* The answer of the running host call; a later call replaces an earlier one.
 * is_error: 0 a string, 1 an Error with the text as its message,
 * MLV_QJS_REPLY_BYTES an ArrayBuffer. data NULL means no answer (undefined,
 * or an empty Error with is_error 1). */
MLV_QJS_EXPORT void qjs_reply(qjs_handle* handle, const uint8_t* data, size_t length, int is_error);

/* Wall-clock budget from now on; 0 or less removes it. */
MLV_QJS_EXPORT void qjs_set_budget(qjs_handle* handle, int64_t milliseconds);

/* Bytes currently allocated by the engine. */
MLV_QJS_EXPORT int64_t qjs_memory(qjs_handle* handle);

/* Releases the engine; NULL is ignored. */
MLV_QJS_EXPORT void qjs_free(qjs_handle* handle);

/* Part of the exported set for hosts that expect it; it has nothing to do. */
MLV_QJS_EXPORT void mlv_mpv_detach_all(void);

#ifdef __cplusplus
}
#endif

#endif
