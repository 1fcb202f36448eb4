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
 * uncatchable "interrupted" error. Once the deadline has passed, every poll
 * interrupts. */
static int qjs_interrupt(JSRuntime* rt, void* opaque)
{
    qjs_handle* handle = opaque;
    if (!deadline_passed(handle)) return 0;
    handle->interrupted = 1;
    return 1;
}

/* The longest text kept as the last error: the library copies it outside
 * the engine's memory limit, and a script may throw a string of any size. */
enum { ERROR_TEXT_CAPACITY = 16 * 1024 };

static const char interrupted_text[] = "InternalError: interrupted";
static const char out_of_memory_text[] = "InternalError: out of memory";

/* Drops an exception raised while an exception was being described. */
static void discard_pending_exception(JSContext* ctx) { JS_FreeValue(ctx, JS_GetException(ctx)); }

/* Replaces the last error with prefix, head, and a line feed and tail when
 * tail is not NULL, cut to the capacity at a character boundary. */
static void set_last_error(qjs_handle* handle, const char* prefix, const char* head, size_t head_length,
                           const char* tail, size_t tail_length)
{
    size_t prefix_length = strlen(prefix);
    head_length = qjs_utf8_prefix(head, head_length, ERROR_TEXT_CAPACITY - prefix_length);
    size_t room = ERROR_TEXT_CAPACITY - prefix_length - head_length;
    if (!tail || room < 2) {
        tail = NULL;
        tail_length = 0;
    } else {
        tail_length = qjs_utf8_prefix(tail, tail_length, room - 1);
    }
    size_t length = prefix_length + head_length + (tail ? 1 + tail_length : 0);
    char* text = malloc(length + 1);
    if (text) {
        char* end = text;
        memcpy(end, prefix, prefix_length);
        end += prefix_length;
        memcpy(end, head, head_length);
        end += head_length;
        if (tail) {
            *end++ = '\n';
            memcpy(end, tail, tail_length);
            end += tail_length;
        }
        *end = '\0';
    }
    free(handle->last_error);
    handle->last_error = text;
}

static void set_fixed_error(qjs_handle* handle, const char* text)
{
    set_last_error(handle, "", text, strlen(text), NULL, 0);
}

/* The value of an own data property holding a string, without running
 * script code; NULL when there is none. Free with JS_FreeCString. */
static const char* own_string(JSContext* ctx, JSValueConst object, const char* name, size_t* length)
{
    JSPropertyDescriptor descriptor;
    JSAtom atom = JS_NewAtom(ctx, name);
    if (atom == JS_ATOM_NULL) {
        discard_pending_exception(ctx);
        return NULL;
    }
    int found = JS_GetOwnProperty(ctx, &descriptor, object, atom);
    JS_FreeAtom(ctx, atom);
    if (found < 0) discard_pending_exception(ctx);
    if (found <= 0) return NULL;
    const char* text = NULL;
    if (!(descriptor.flags & JS_PROP_GETSET) && JS_IsString(descriptor.value)) {
        text = JS_ToCStringLen(ctx, length, descriptor.value);
        if (!text) discard_pending_exception(ctx);
    }
    JS_FreeValue(ctx, descriptor.value);
    JS_FreeValue(ctx, descriptor.getter);
    JS_FreeValue(ctx, descriptor.setter);
    return text;
}

/* An error of the engine's own: its fixed text and, when the error object
 * holds one, its stack. Only own data properties are read, so no script
 * code can change or hide what is reported. */
static void capture_engine_error(qjs_handle* handle, JSValueConst exception, const char* text)
{
    size_t stack_length = 0;
    const char* stack = NULL;
    if (JS_IsError(handle->context, exception)) stack = own_string(handle->context, exception, "stack", &stack_length);
    set_last_error(handle, "", text, strlen(text), stack, stack_length);
    JS_FreeCString(handle->context, stack);
}

/* Whether the exception is the engine's out-of-memory error: null (when not
 * even that error could be built) or the error itself, after the limit
 * refused an allocation during this entry. */
static int is_out_of_memory(qjs_handle* handle, JSValueConst exception)
{
    if (!handle->memory_refused) return 0;
    if (JS_IsNull(exception)) return 1;
    if (!JS_IsError(handle->context, exception)) return 0;
    size_t length = 0;
    const char* message = own_string(handle->context, exception, "message", &length);
    int matches = message && length == strlen("out of memory") && memcmp(message, "out of memory", length) == 0;
    JS_FreeCString(handle->context, message);
    return matches;
}

/* Any other exception is described by the script's own conversion to a
 * string and its stack. That code runs under the budget; when the deadline
 * passes in it, the entry is reported as interrupted. */
static void capture_script_error(qjs_handle* handle, JSValueConst exception)
{
    JSContext* ctx = handle->context;
    size_t message_length = 0;
    const char* message = JS_ToCStringLen(ctx, &message_length, exception);
    const char* stack = NULL;
    size_t stack_length = 0;
    if (!message) {
        discard_pending_exception(ctx);
    } else if (JS_IsError(ctx, exception)) {
        JSValue stack_value = JS_GetPropertyStr(ctx, exception, "stack");
        if (JS_IsException(stack_value))
            discard_pending_exception(ctx);
        else if (JS_IsString(stack_value) && !(stack = JS_ToCStringLen(ctx, &stack_length, stack_value)))
            discard_pending_exception(ctx);
        JS_FreeValue(ctx, stack_value);
    }

    if (handle->interrupted) {
        set_fixed_error(handle, interrupted_text);
    } else if (!message) {
        set_fixed_error(handle, handle->memory_refused ? out_of_memory_text : "unknown error");
    } else {
        /* A script's own text never passes for the engine's interruption. */
        int poses = strncmp(message, interrupted_text, strlen(interrupted_text)) == 0;
        set_last_error(handle, poses ? "Uncaught " : "", message, message_length, stack, stack_length);
    }
    JS_FreeCString(ctx, stack);
    JS_FreeCString(ctx, message);
}

static void qjs_capture_error(qjs_handle* handle)
{
    JSValue exception = JS_GetException(handle->context);
    if (handle->interrupted)
        capture_engine_error(handle, exception, interrupted_text);
    else if (is_out_of_memory(handle, exception))
        capture_engine_error(handle, exception, out_of_memory_text);
    else
        capture_script_error(handle, exception);
    JS_FreeValue(handle->context, exception);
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
    handle->interrupted = 0;
}

static int end_entry(qjs_handle* handle, int status)
{
    /* Garbage that only cycles keep alive is collected once the engine's
     * collection threshold is passed, which may lie beyond the limit. After
     * an entry that ran out of memory, collect it now, or every later entry
     * would run out as well. */
    if (handle->memory_refused) {
        JS_RunGC(handle->runtime);
        /* The script may have caught the exhaustion and gone on: the host
         * learns of it all the same. */
        if (handle->callback) handle->callback(handle->user_data, MLV_QJS_MEMORY_NOTICE, NULL, 0);
    }
    return status;
}

/* An interruption that some engine path turned into a value the script
 * could handle still ends the entry as interrupted. */
static int report_interruption(qjs_handle* handle)
{
    set_fixed_error(handle, interrupted_text);
    return end_entry(handle, 1);
}

/* A host enters the engine again and again with the same short text (its
 * dispatcher's call, which takes its arguments from the host): parsing that
 * text costs more than running it, so the last short one is kept compiled. */
enum { COMPILED_SOURCE_LIMIT = 256 };

static void drop_compiled(qjs_handle* handle)
{
    if (handle->has_compiled) JS_FreeValue(handle->context, handle->compiled);
    handle->has_compiled = 0;
    free(handle->compiled_source);
    free(handle->compiled_filename);
    handle->compiled_source = NULL;
    handle->compiled_filename = NULL;
    handle->compiled_length = 0;
}

static int is_compiled(const qjs_handle* handle, const char* source, size_t length, const char* filename)
{
    return handle->has_compiled && handle->compiled_length == length &&
           memcmp(handle->compiled_source, source, length) == 0 && strcmp(handle->compiled_filename, filename) == 0;
}

/* The source compiled as a global script, from the kept form when it is the
 * same text under the same name; JS_EXCEPTION when it does not compile. */
static JSValue compile(qjs_handle* handle, const char* source, size_t length, const char* filename)
{
    JSContext* ctx = handle->context;
    if (is_compiled(handle, source, length, filename)) return JS_DupValue(ctx, handle->compiled);
    JSValue function = JS_Eval(ctx, source, length, filename, JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
    if (JS_IsException(function) || length > COMPILED_SOURCE_LIMIT) return function;
    drop_compiled(handle);
    char* kept_source = malloc(length + 1);
    char* kept_filename = strdup(filename);
    if (!kept_source || !kept_filename) {
        free(kept_source);
        free(kept_filename);
        return function;
    }
    memcpy(kept_source, source, length);
    kept_source[length] = '\0';
    handle->compiled = JS_DupValue(ctx, function);
    handle->has_compiled = 1;
    handle->compiled_source = kept_source;
    handle->compiled_length = length;
    handle->compiled_filename = kept_filename;
    return function;
}

int qjs_eval(qjs_handle* handle, const char* source, size_t length, const char* filename)
{
    begin_entry(handle);
    JSValue function = compile(handle, source, length, filename);
    /* Running a compiled script releases it; the kept form holds its own
     * reference, and the code itself never changes when it runs. */
    JSValue result = JS_IsException(function) ? function : JS_EvalFunction(handle->context, function);
    if (JS_IsException(result)) {
        qjs_capture_error(handle);
        return end_entry(handle, 1);
    }
    JS_FreeValue(handle->context, result);
    if (handle->interrupted) return report_interruption(handle);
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
        /* A job that ran past the deadline ends the pump as interrupted,
         * also when the script got hold of the interruption (or none was
         * polled on the way): the jobs left stay queued. */
        if (handle->interrupted || deadline_passed(handle)) return report_interruption(handle);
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
    qjs_clear_reply(handle);
    drop_compiled(handle);
    JS_FreeContext(handle->context);
    JS_FreeRuntime(handle->runtime);
    free(handle->last_error);
    free(handle);
}

void mlv_mpv_detach_all(void) {}
