#include "plugin/call_frame.h"

#include "core/json.h"

namespace plugin {

namespace {

constexpr QByteArrayView head = "[\"call\",";
constexpr QByteArrayView noParams = "null";
// More digits could pass the range of an id.
constexpr qsizetype maxIdDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text is one JSON value that the full parser would accept, nested
// no deeper than it allows.
bool isJson(QByteArrayView text)
{
    if (!json::nestingWithin(QByteArray::fromRawData(text.data(), text.size()), json::kMaxDepth)) return false;
    return Json::accept(text.begin(), text.end());
}

}  // namespace

std::optional<CallFrame> readCallFrame(QByteArrayView frame)
{
    if (!frame.startsWith(head) || !frame.endsWith(']')) return std::nullopt;
    qsizetype at = head.size();

    // The id: a whole number as JSON writes it (no sign, no leading zero).
    const qsizetype idFrom = at;
    while (at < frame.size() && isDigit(frame[at]) && at - idFrom < maxIdDigits) ++at;
    if (at == idFrom || at >= frame.size() || frame[at] != ',') return std::nullopt;
    if (frame[idFrom] == '0' && at - idFrom > 1) return std::nullopt;
    CallFrame call;
    call.id = frame.sliced(idFrom, at - idFrom).toLongLong();
    ++at;

    // The operation: printable ASCII without escapes, as every operation
    // name is; anything else goes through the full parser.
    if (at >= frame.size() || frame[at] != '"') return std::nullopt;
    const qsizetype opFrom = at++;
    while (at < frame.size() && frame[at] != '"') {
        const char c = frame[at];
        if (c < 0x20 || c > 0x7e || c == '\\') return std::nullopt;
        ++at;
    }
    if (at + 1 >= frame.size() || frame[at + 1] != ',') return std::nullopt;
    call.opText = frame.sliced(opFrom, at + 1 - opFrom);
    call.op = QString::fromLatin1(call.opText.sliced(1, call.opText.size() - 2));
    at += 2;

    // The parameters: the rest up to the closing bracket.
    call.paramsText = frame.sliced(at, frame.size() - 1 - at);
    if (call.paramsText == noParams) return call;
    if (!call.paramsText.startsWith('{') || !isJson(call.paramsText)) return std::nullopt;
    return call;
}

}  // namespace plugin
