/* btoa and atob as the web defines them: binary strings (one byte per
 * character, U+0000..U+00FF) to Base64 and back. The engine has neither. */
#include <stdlib.h>
#include <string.h>

#include "handle.h"

/* The position of a character is its six-bit value; alphabet_index() is the inverse and has to
   change with it. */
static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* Throws a plain Error renamed to InvalidCharacterError and returns the exception marker, so
   callers can return the result directly. The define calls and JS_Throw take over the values
   passed to them, which is why nothing is freed here. */
static JSValue throw_invalid_character(JSContext* ctx, const char* message)
{
    JSValue error = JS_NewError(ctx);
    if (JS_IsException(error)) return error;
    JS_DefinePropertyValueStr(ctx, error, "name", JS_NewString(ctx, "InvalidCharacterError"),
                              JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    JS_DefinePropertyValueStr(ctx, error, "message", JS_NewString(ctx, message),
                              JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE);
    return JS_Throw(ctx, error);
}

/* Decodes the engine's UTF-8 form of a string into one byte per character.
 * Returns the byte count, or -1 when a character is above U+00FF. */
static long binary_string_bytes(const char* utf8, size_t length, uint8_t* out)
{
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t lead = (uint8_t)utf8[i];
        if (lead < 0x80) {
            out[count++] = lead;
        } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < length) {
            /* Leads 0xC2 and 0xC3 cover exactly U+0080 to U+00FF. For U+00E9 the bytes C3 A9 give
               (3 << 6) | 0x29 = 0xE9. */
            out[count++] = (uint8_t)(((lead & 0x1F) << 6) | ((uint8_t)utf8[++i] & 0x3F));
        } else {
            return -1;
        }
    }
    return (long)count;
}

static JSValue js_btoa(JSContext* ctx, JSValueConst this_val, int argc, JSValueConst* argv)
{
    if (argc < 1) return JS_ThrowTypeError(ctx, "btoa: 1 argument required");
    size_t length = 0;
    const char* text = JS_ToCStringLen(ctx, &length, argv[0]);
    if (!text) return JS_EXCEPTION;

    /* Decoding never yields more bytes than the UTF-8 text has; the extra one keeps an empty
       string from asking for zero bytes, where malloc may return NULL without a failure. */
    uint8_t* bytes = malloc(length + 1);
    if (!bytes) {
        JS_FreeCString(ctx, text);
        return JS_ThrowOutOfMemory(ctx);
    }
    long count = binary_string_bytes(text, length, bytes);
    JS_FreeCString(ctx, text);
    if (count < 0) {
        free(bytes);
        return throw_invalid_character(ctx, "btoa: the string has characters outside of Latin1");
    }

    /* Every started group of three takes four characters: 1 byte gives 4, 4 bytes give 8, and none
       gives 0. */
    size_t encoded_length = ((size_t)count + 2) / 3 * 4;
    char* encoded = malloc(encoded_length + 1);
    if (!encoded) {
        free(bytes);
        return JS_ThrowOutOfMemory(ctx);
    }
    size_t o = 0;
    for (long i = 0; i < count; i += 3) {
        /* Missing bytes of a short last group count as zero bits, and '=' replaces the characters
           they would fill: the single byte 0x61 gives indices 24 and 16, so "YQ==". */
        uint32_t group = (uint32_t)bytes[i] << 16;
        if (i + 1 < count) group |= (uint32_t)bytes[i + 1] << 8;
        if (i + 2 < count) group |= bytes[i + 2];
        encoded[o++] = ALPHABET[(group >> 18) & 63];
        encoded[o++] = ALPHABET[(group >> 12) & 63];
        encoded[o++] = i + 1 < count ? ALPHABET[(group >> 6) & 63] : '=';
        encoded[o++] = i + 2 < count ? ALPHABET[group & 63] : '=';
    }
    free(bytes);
    JSValue result = JS_NewStringLen(ctx, encoded, o);
    free(encoded);
    return result;
}

static int alphabet_index(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

static int is_ascii_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

static JSValue js_atob(JSContext* ctx, JSValueConst this_val, int argc, JSValueConst* argv)
{
    if (argc < 1) return JS_ThrowTypeError(ctx, "atob: 1 argument required");
    size_t length = 0;
    const char* text = JS_ToCStringLen(ctx, &length, argv[0]);
    if (!text) return JS_EXCEPTION;

    /* Forgiving Base64: drop ASCII whitespace, then at most two '=' that
     * complete the last group. Non-ASCII input fails on the alphabet test. */
    char* digits = malloc(length + 1);
    if (!digits) {
        JS_FreeCString(ctx, text);
        return JS_ThrowOutOfMemory(ctx);
    }
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!is_ascii_whitespace(text[i])) digits[n++] = text[i];
    }
    JS_FreeCString(ctx, text);
    /* Padding is dropped only when it completes a group of four. "YQ==" becomes "YQ", but "YQ="
       keeps its '=' and fails the alphabet test, as does "====", which still has two left. */
    if (n % 4 == 0 && n > 0 && digits[n - 1] == '=') {
        --n;
        if (digits[n - 1] == '=') --n;
    }
    /* One digit left over carries six bits, too few for a byte; two or three left over are
       accepted even without padding. */
    int valid = n % 4 != 1;
    for (size_t i = 0; valid && i < n; ++i) valid = alphabet_index(digits[i]) >= 0;
    if (!valid) {
        free(digits);
        return throw_invalid_character(ctx, "atob: the string is not correctly encoded");
    }

    /* Each byte becomes one character, written as UTF-8 for the engine. */
    char* decoded = malloc(n / 4 * 3 * 2 + 4);
    if (!decoded) {
        free(digits);
        return JS_ThrowOutOfMemory(ctx);
    }
    /* The buffer holds two UTF-8 bytes for each decoded byte: three per whole group, plus at most
       two from a short last group, which the extra four cover. */
    size_t o = 0;
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < n; ++i) {
        /* Digits enter six bits at a time and a byte leaves once eight are there. For "YQ", 24 and
           16 make 1552 with 12 bits; shifted right by 4 that is 97, 'a'. The bits left at the end
           are dropped unchecked, so "YR" gives 'a' too. */
        buffer = (buffer << 6) | (uint32_t)alphabet_index(digits[i]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            uint8_t byte = (uint8_t)(buffer >> bits);
            buffer &= (1u << bits) - 1;
            if (byte < 0x80) {
                decoded[o++] = (char)byte;
            } else {
                /* The reverse of binary_string_bytes(): 0xE9 is written as C3 A9. */
                decoded[o++] = (char)(0xC0 | (byte >> 6));
                decoded[o++] = (char)(0x80 | (byte & 0x3F));
            }
        }
    }
    free(digits);
    JSValue result = JS_NewStringLen(ctx, decoded, o);
    free(decoded);
    return result;
}

int qjs_define_base64(JSContext* ctx)
{
    JSValue global = JS_GetGlobalObject(ctx);
    /* Each define call takes over its new function, so only the global object is released. If btoa
       cannot be defined, atob is not tried and the result is -1. Scripts may replace or delete
       both, and neither shows up when the global's properties are enumerated. */
    int ok = JS_DefinePropertyValueStr(ctx, global, "btoa", JS_NewCFunction(ctx, js_btoa, "btoa", 1),
                                       JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE) >= 0 &&
             JS_DefinePropertyValueStr(ctx, global, "atob", JS_NewCFunction(ctx, js_atob, "atob", 1),
                                       JS_PROP_WRITABLE | JS_PROP_CONFIGURABLE) >= 0;
    JS_FreeValue(ctx, global);
    return ok ? 0 : -1;
}
