#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include "mlv_qjs.h"

// One mlv_qjs engine driven through its C interface. Every host call is
// recorded; calls of the operation "out" keep their data as the script's
// report, every other call is answered by `answer` (no answer: undefined).
class Engine {
public:
    struct Call {
        QByteArray op;
        QByteArray data;
    };
    using Answer = std::function<void(qjs_handle*, const Call&)>;

    explicit Engine(size_t memoryLimit = 0, size_t maxStackSize = 0)
        : handle(qjs_new(reinterpret_cast<intptr_t>(this), memoryLimit, maxStackSize, &Engine::onHost))
    {}
    ~Engine() { qjs_free(handle); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // 0 when done, 1 when the script threw (see error()).
    int eval(const QByteArray& source, const char* fileName = "test.js")
    {
        // QByteArray keeps a NUL after its last byte.
        return qjs_eval(handle, source.constData(), size_t(source.size()), fileName);
    }
    int pump() { return qjs_pump(handle); }
    QString error() const { return QString::fromUtf8(qjs_error(handle)); }

    // String(expression) as the script sees it, or "threw <name>: <message>".
    QString value(const QByteArray& expression)
    {
        out.clear();
        const int status = eval("try { __host('out', String(" + expression +
                                ")) } catch (e) { __host('out', 'threw ' + e.name + ': ' + e.message) }");
        return status == 0 ? QString::fromUtf8(out) : QStringLiteral("eval failed: ") + error();
    }

    // Host calls other than "out", in order.
    QList<Call> calls;
    QByteArray out;
    Answer answer;
    qjs_handle* handle;

private:
    static void onHost(int64_t userData, const char* op, const uint8_t* data, size_t length)
    {
        auto* self = reinterpret_cast<Engine*>(static_cast<intptr_t>(userData));
        Call call{QByteArray(op), QByteArray(reinterpret_cast<const char*>(data), qsizetype(length))};
        if (call.op == "out") {
            self->out = call.data;
            return;
        }
        self->calls.append(call);
        if (self->answer) self->answer(self->handle, call);
    }
};

// Answers with a text reply (or, with isError, an error reply).
inline Engine::Answer replyWith(const QByteArray& text, bool isError = false)
{
    return [text, isError](qjs_handle* handle, const Engine::Call&) {
        qjs_reply(handle, reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()), isError ? 1 : 0);
    };
}
