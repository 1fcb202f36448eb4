/*
 * Parses JSON with a bound on its nesting and writes it in a stable form. parse and nestingWithin
 * share nestingDepth, a flat scan over the raw bytes that needs no valid JSON, so parse can refuse
 * deep text before the parser sees it.
 */
#include "core/json.h"

#include <QStringList>
#include <algorithm>

#include <string>

namespace json {

namespace {

// The deepest nesting of arrays and objects within text, counted without
// recursion; stops counting once the limit is passed.
int nestingDepth(const QByteArray& text, int limit, qsizetype* where)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets inside strings do not count: `["[["]` has depth 1. After a backslash one
        // character is skipped, so `\"` does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                // With a limit of 2, `[[[` stops at index 2 and returns 3.
                if (deepest > limit) {
                    *where = i;
                    return deepest;
                }
                break;
            case ']':
            case '}':
                // Surplus closing brackets are left for the parser to reject.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

}  // namespace

bool nestingWithin(const QByteArray& text, int bound)
{
    qsizetype where = 0;
    return nestingDepth(text, bound, &where) <= bound;
}

// Writes one line; invalid UTF-8 becomes U+FFFD, where the default handler would throw.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json parse(const QByteArray& text)
{
    // Deeply nested values would exhaust the stack in the parser and in the
    // code that walks the result.
    qsizetype where = 0;
    if (nestingDepth(text, kMaxDepth, &where) > kMaxDepth) {
        // The parser's own exception type, so one catch covers both refusals; the position counts
        // from 1.
        throw Json::parse_error::create(101, std::size_t(where) + 1,
                                        "arrays and objects nested deeper than " + std::to_string(kMaxDepth),
                                        static_cast<const Json*>(nullptr));
    }
    return Json::parse(text.constBegin(), text.constEnd());
}

Json sortedList(const QSet<QString>& texts)
{
    // A QSet has no fixed order; sorting gives equal sets equal output.
    QStringList sorted(texts.cbegin(), texts.cend());
    std::sort(sorted.begin(), sorted.end());
    Json list = Json::array();
    for (const QString& text : sorted) list.push_back(toStd(text));
    return list;
}

}  // namespace json
