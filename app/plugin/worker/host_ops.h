#pragma once

#include <QString>

#include "core/json.h"

// Small pieces of the host operations that need no runtime state.
namespace plugin {

// A member that must be a JSON string; anything else fails the operation.
QString stringMember(const Json& args, const char* key);
// The text of a member: a string as it is, other values in their JSON text,
// "null" when absent.
QString textMember(const Json& args, const char* key);

// 32 lower-case hexadecimal digits of the MD5 of the text's UTF-8 bytes.
QString md5Hex(const QString& text);
// AES-128/192/256 in ECB mode with PKCS#7 padding, as lower-case hexadecimal;
// the key's UTF-8 must be 16, 24 or 32 bytes (else a HostError).
QString aesEcbHex(const QString& key, const QString& text);

}  // namespace plugin
