/* Engine life cycle, evaluation, jobs, the time budget and error capture. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "handle.h"

static int64_t monotonic_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static int deadline_passed(const qjs_handle* handle)
{
    return handle->deadline > 0 && monotonic_ms() > handle->deadline;
}

/* Polled by the engine while scripts run; nonzero makes it throw its
 * uncatchable "interrupted" error. */
static int qjs_interrupt(JSRuntime* rt, void* opaque) { return deadline_passed(opaque); }

static char* copy_text(const char* text, size_t length)
{
    char* copy = malloc(length + 1);
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

/* Drops an exception raised while an exception was being described. */
static void discard_pending_exception(JSContext* ctx) { JS_FreeValue(ctx, JS_GetException(ctx)); }

static void qjs_capture_error(qjs_handle* handle)
{
    static const char out_of_memory[] = "InternalError: out of memory";
    JSContext* ctx = handle->context;
    JSValue exception = JS_GetException(ctx);
    char* text = NULL;

    size_t message_length = 0;
    const char* message = NULL;
    /* Out of memory, the engine may have thrown null in place of its error. */
    if (!(handle->memory_refused && JS_IsNull(exception))) message = JS_ToCStringLen(ctx, &message_length, exception);
    if (!message) {
        discard_pending_exception(ctx);
        text = handle->memory_refused ? copy_text(out_of_memory, strlen(out_of_memory))
                                      : copy_text("unknown error", strlen("unknown error"));
    } else {
        const char* stack = NULL;
        size_t stack_length = 0;
        JSValue stack_value = JS_UNDEFINED;
        if (JS_IsError(ctx, exception)) {
            stack_value = JS_GetPropertyStr(ctx, exception, "stack");
            if (JS_IsException(stack_value))
                discard_pending_exception(ctx);
            else if (JS_IsString(stack_value) && !(stack = JS_ToCStringLen(ctx, &stack_length, stack_value)))
                discard_pending_exception(ctx);
        }
        if (stack) {
            text = malloc(message_length + 1 + stack_length + 1);
            if (text) {
                memcpy(text, message, message_length);
                text[message_length] = '\n';
                memcpy(text + message_length + 1, stack, stack_length);
                text[message_length + 1 + stack_length] = '\0';
            }
            JS_FreeCString(ctx, stack);
        } else {
            text = copy_text(message, message_length);
        }
        JS_FreeValue(ctx, stack_value);
        JS_FreeCString(ctx, message);
    }

    free(handle->last_error);
    handle->last_error = text;
    JS_FreeValue(ctx, exception);
}

qjs_handle* qjs_new(int64_t user_data, size_t memory_limit, size_t max_stack_size, qjs_host_callback callback)
{
    qjs_handle* handle = calloc(1, sizeof(qjs_handle));
    if (!handle) return NULL;
    handle->user_data = user_data;
    handle->callback = callback;

    handle->runtime = JS_NewRuntime2(&qjs_memory_functions, handle);
    if (!handle->runtime) {
        free(handle);
        return NULL;
    }
    if (max_stack_size != 0) JS_SetMaxStackSize(handle->runtime, max_stack_size);
    JS_SetInterruptHandler(handle->runtime, qjs_interrupt, handle);
    /* A NULL normaliser selects the engine's own rule: names beginning with
     * "." resolve against the importing module's folder. */
    JS_SetModuleLoaderFunc(handle->runtime, NULL, qjs_module_loader, handle);

    handle->context = JS_NewContext(handle->runtime);
    if (!handle->context) {
        JS_FreeRuntime(handle->runtime);
        free(handle);
        return NULL;
    }
    JS_SetContextOpaque(handle->context, handle);

    JSValue global = JS_GetGlobalObject(handle->context);
    int defined = JS_SetPropertyStr(handle->context, global, "__host",
                                    JS_NewCFunction(handle->context, qjs_host_fn, "__host", 2));
    JS_FreeValue(handle->context, global);
    if (defined < 0 || qjs_define_base64(handle->context) < 0) {
        discard_pending_exception(handle->context);
        qjs_free(handle);
        return NULL;
    }

    /* The limit applies once the engine is complete: the engine does not
     * survive running out of memory while it builds its context. A limit
     * that the bare engine already exceeds leaves no room for any script. */
    if (memory_limit != 0) {
        if (qjs_memory(handle) >= (int64_t)memory_limit) {
            qjs_free(handle);
            return NULL;
        }
        JS_SetMemoryLimit(handle->runtime, memory_limit);
    }
    return handle;
}

static void begin_entry(qjs_handle* handle)
{
    /* Every entry may come from another thread or stack depth. */
    JS_UpdateStackTop(handle->runtime);
    handle->memory_refused = 0;
}

static int end_entry(qjs_handle* handle, int status)
{
    /* Garbage that only cycles keep alive is collected once the engine's
     * collection threshold is passed, which may lie beyond the limit. After
     * an entry that ran out of memory, collect it now, or every later entry
     * would run out as well. */
    if (handle->memory_refused) JS_RunGC(handle->runtime);
    return status;
}

int qjs_eval(qjs_handle* handle, const char* source, size_t length, const char* filename)
{
    begin_entry(handle);
    JSValue result = JS_Eval(handle->context, source, length, filename, JS_EVAL_TYPE_GLOBAL);
    if (JS_IsException(result)) {
        qjs_capture_error(handle);
        return end_entry(handle, 1);
    }
    JS_FreeValue(handle->context, result);
    return end_entry(handle, 0);
}

int qjs_pump(qjs_handle* handle)
{
    begin_entry(handle);
    for (;;) {
        JSContext* job_context = NULL;
        int ran = JS_ExecutePendingJob(handle->runtime, &job_context);
        if (ran == 0) return end_entry(handle, 0);
        if (ran < 0) {
            qjs_capture_error(handle);
            return end_entry(handle, 1);
        }
        /* A job turns even an interruption into a rejection, whose handlers
         * run as further jobs; without this check a script could keep the
         * queue busy forever, one interrupted job after the other. */
        if (deadline_passed(handle) && JS_IsJobPending(handle->runtime)) {
            JS_ThrowInternalError(handle->context, "interrupted");
            qjs_capture_error(handle);
            return end_entry(handle, 1);
        }
    }
}

const char* qjs_error(qjs_handle* handle) { return handle->last_error ? handle->last_error : ""; }

void qjs_set_budget(qjs_handle* handle, int64_t milliseconds)
{
    handle->deadline = milliseconds <= 0 ? 0 : monotonic_ms() + milliseconds;
}

int64_t qjs_memory(qjs_handle* handle)
{
    JSMemoryUsage usage;
    JS_ComputeMemoryUsage(handle->runtime, &usage);
    return usage.malloc_size;
}

void qjs_free(qjs_handle* handle)
{
    if (!handle) return;
    JS_FreeContext(handle->context);
    JS_FreeRuntime(handle->runtime);
    qjs_clear_reply(handle);
    free(handle->last_error);
    free(handle);
}

void mlv_mpv_detach_all(void) {}
