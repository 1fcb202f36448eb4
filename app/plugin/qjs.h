#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// The engine handle of the mlv_qjs library; opaque on this side.
struct Qjs;

// One embedded JavaScript engine, reached through the mlv_qjs library that is
// bound at run time from the program's folder.
//
// A JsRuntime belongs to the thread that uses it (a plug-in worker). Each
// eval and pump is one entry into the engine with its own time budget;
// scripts call the host synchronously with __host(op, json), which lands in
// the host function during the entry. The engine cannot be entered again from
// inside the host function.
class JsRuntime {
public:
    // A host function's answer: a text, which the script gets as a string
    // (JSON that the prelude parses, or a body's text), or bytes, which it
    // gets as an ArrayBuffer without any decoding.
    struct Reply {
        Reply(const QString& text) : data(text.toUtf8()) {}
        // Text already in UTF-8 (a large one need not pass through QString).
        static Reply ofUtf8(QByteArray utf8)
        {
            Reply reply{QString()};
            reply.data = std::move(utf8);
            return reply;
        }
        static Reply ofBytes(QByteArray bytes)
        {
            Reply reply = ofUtf8(std::move(bytes));
            reply.isBytes = true;
            return reply;
        }
        QByteArray data;  // UTF-8 text, or the bytes
        bool isBytes = false;
    };
    // (operation name, data text) -> reply, or none (the script gets
    // undefined). Both come in UTF-8 as the engine hands them over, valid
    // for the call. A thrown HostError reaches the script as an Error with
    // its message; any other exception as an Error with its text form.
    using HostFunction = std::function<std::optional<Reply>(QByteArrayView operation, QByteArrayView data)>;

    static constexpr std::chrono::milliseconds entryBudget{5000};
    static constexpr std::size_t memoryLimit = 128 * 1024 * 1024;
    static constexpr std::size_t maxStackSize = 512 * 1024;

    // Loads the library on first use. Throws StateError when the library or
    // one of its functions cannot be found, or the engine cannot be created.
    // Tests may give a shorter budget per entry.
    explicit JsRuntime(HostFunction host, std::chrono::milliseconds budget = entryBudget);
    ~JsRuntime();
    JsRuntime(const JsRuntime&) = delete;
    JsRuntime& operator=(const JsRuntime&) = delete;

    // Runs source as a global script; name shows in stack traces. Throws
    // JsError with the engine's text when the script throws, and an
    // out-of-memory JsError when the memory limit refused an allocation
    // during the entry, also when the script caught that.
    void eval(const QString& source, const QString& name = QStringLiteral("<eval>"));
    // The same with the source already in UTF-8 (the worker's short entry
    // texts, written out in bytes).
    void evalUtf8(const QByteArray& source, const char* name = "<eval>");
    // Runs pending jobs (promise reactions, imports) until none is left.
    // Throws JsError when one throws; the rest stay queued.
    void pump();
    // Releases the engine; later calls do nothing. Called from inside the
    // host function, the engine is released when the running entry ends.
    void dispose();
    bool disposed() const { return _q == nullptr; }

private:
    template <typename Entry>
    void _enter(Entry&& entry);
    static void _onHost(std::int64_t userData, const char* operation, const std::uint8_t* data,
                        std::size_t length) noexcept;
    QString _error() const;

    HostFunction _host;
    std::chrono::milliseconds _budget;
    Qjs* _q = nullptr;
    bool _inCall = false;
    bool _disposeAfterEntry = false;
    bool _memoryRefused = false;
};
