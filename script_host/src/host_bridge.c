/* The one synchronous way from scripts to the host: __host(op, json), the
 * reply slot the host answers through, and module requests. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "handle.h"

/* The engine formats error messages into a buffer of this size, so texts
 * thrown from here keep at most its size minus one bytes like its own; they
 * are cut at a character boundary, which its formatter does not respect. */
enum { ERROR_MESSAGE_CAPACITY = 256 };

void qjs_clear_reply(qjs_handle* handle)
{
    free(handle->reply);
    handle->reply = NULL;
    handle->reply_length = 0;
    handle->reply_is_error = 0;
    if (handle->reply_has_value) JS_FreeValue(handle->context, handle->reply_value);
    handle->reply_has_value = 0;
}

void qjs_reply(qjs_handle* handle, const uint8_t* data, size_t length, int is_error)
{
    qjs_clear_reply(handle);
    const int is_bytes = is_error == MLV_QJS_REPLY_BYTES;
    handle->reply_is_error = is_bytes ? 0 : is_error;
    if (!data) return;
    if (handle->reply_wants_value && !handle->reply_is_error) {
        /* A large body is copied once, into the engine's memory and under
         * its limit; a refusal is the script's exception (JS_EXCEPTION). */
        handle->reply_value = is_bytes ? JS_NewArrayBufferCopy(handle->context, data, length)
                                       : JS_NewStringLen(handle->context, (const char*)data, length);
        handle->reply_has_value = 1;
        return;
    }
    uint8_t* copy = malloc(length + 1);
    if (!copy) return;
    memcpy(copy, data, length);
    copy[length] = '\0';
    handle->reply = copy;
    handle->reply_length = length;
}

static const char* reply_text(const qjs_handle* handle) { return handle->reply ? (const char*)handle->reply : ""; }

/* Runs the host callback for one request; the host answers through
 * qjs_reply while it runs. Returns the error flag. */
static int qjs_host_call(qjs_handle* handle, const char* op, const uint8_t* data, size_t length)
{
    qjs_clear_reply(handle);
    handle->callback(handle->user_data, op, data, length);
    return handle->reply_is_error;
}

static size_t message_length(const char* text)
{
    return qjs_utf8_prefix(text, strlen(text), ERROR_MESSAGE_CAPACITY - 1);
}

static JSValue throw_plain_error(JSContext* ctx, const char* message)
{
    JSValue error = JS_NewError(ctx);
    if (JS_IsException(error)) return error;
    /* The stack is added once the error passes the calling script frame. */
    JS_DefinePropertyValueStr(ctx, error, "message", JS_NewStringLen(ctx, message, message_length(message)),
                              JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    return JS_Throw(ctx, error);
}

JSValue qjs_host_fn(JSContext* ctx, JSValueConst this_val, int argc, JSValueConst* argv)
{
    qjs_handle* handle = JS_GetContextOpaque(ctx);
    if (argc < 2) return JS_ThrowTypeError(ctx, "__host(op, json)");

    size_t op_length = 0;
    const char* op = JS_ToCStringLen(ctx, &op_length, argv[0]);
    if (!op) return JS_EXCEPTION;
    /* The host reads the name up to its first NUL: a name with a NUL would
     * reach it as another, shorter one. */
    if (strlen(op) != op_length) {
        JS_FreeCString(ctx, op);
        return JS_ThrowTypeError(ctx, "__host: the operation name contains a NUL character");
    }
    size_t length = 0;
    const char* data = JS_ToCStringLen(ctx, &length, argv[1]);
    if (!data) {
        JS_FreeCString(ctx, op);
        return JS_EXCEPTION;
    }

    handle->reply_wants_value = 1;
    int is_error = qjs_host_call(handle, op, (const uint8_t*)data, length);
    handle->reply_wants_value = 0;
    JS_FreeCString(ctx, data);
    JS_FreeCString(ctx, op);
    /* The stack top stays where the entry put it: taking it from this depth
     * would let a recursion that calls the host at every level run past the
     * limit and off the thread's real stack. */

    JSValue result = JS_UNDEFINED;
    if (is_error) {
        result = throw_plain_error(ctx, reply_text(handle));
    } else if (handle->reply_has_value) {
        result = handle->reply_value;
        handle->reply_has_value = 0;
    }
    qjs_clear_reply(handle);
    return result;
}

JSModuleDef* qjs_module_loader(JSContext* ctx, const char* module_name, void* opaque)
{
    qjs_handle* handle = opaque;
    int is_error = qjs_host_call(handle, "module", (const uint8_t*)module_name, strlen(module_name));

    if (is_error || !handle->reply) {
        /* one byte more than is kept, to see whether the cut splits a character */
        char text[ERROR_MESSAGE_CAPACITY + 1];
        snprintf(text, sizeof text, "could not load module '%s': %s", module_name, reply_text(handle));
        text[message_length(text)] = '\0';
        JS_ThrowReferenceError(ctx, "%s", text);
        qjs_clear_reply(handle);
        return NULL;
    }

    JSValue compiled = JS_Eval(ctx, (const char*)handle->reply, handle->reply_length, module_name,
                               JS_EVAL_TYPE_MODULE | JS_EVAL_FLAG_COMPILE_ONLY);
    qjs_clear_reply(handle);
    if (JS_IsException(compiled)) return NULL;
    /* The engine keeps the module alive in its module list; it links and
     * evaluates it as part of the import. */
    JSModuleDef* module = JS_VALUE_GET_PTR(compiled);
    JS_FreeValue(ctx, compiled);
    return module;
}
