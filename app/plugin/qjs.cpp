#include "plugin/qjs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "plugin/js_error.h"

namespace {

// The library's exports as this side calls them.
using HostCallback = void (*)(std::int64_t, const char*, const std::uint8_t*, std::size_t);
using QjsNewFn = Qjs* (*)(std::int64_t, std::size_t, std::size_t, HostCallback);
using QjsEvalFn = std::int32_t (*)(Qjs*, const char*, std::size_t, const char*);
using QjsPumpFn = std::int32_t (*)(Qjs*);
using QjsErrorFn = const char* (*)(Qjs*);
using QjsReplyFn = void (*)(Qjs*, const std::uint8_t*, std::size_t, std::int32_t);
using QjsSetBudgetFn = void (*)(Qjs*, std::int64_t);
using QjsFreeFn = void (*)(Qjs*);

// Values of the library's interface (mlv_qjs.h, which this side does not
// include: the library is bound at run time).
constexpr char memoryNotice[] = "!memory";
constexpr std::int32_t replyBytes = 2;

// The engine library ships beside the program (libmlv_qjs.so here; QLibrary
// adds the platform's prefix and suffix).
QString libraryPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/mlv_qjs"); }

QFunctionPointer lookUp(const char* symbol)
{
    static QMutex mutex;
    static QLibrary* library = nullptr;  // stays loaded for the life of the process
    QMutexLocker lock(&mutex);
    if (!library) library = new QLibrary(libraryPath());
    const QFunctionPointer address = library->resolve(symbol);
    if (!address) throw StateError(library->errorString());
    return address;
}

// One export, looked up by name on its first call and kept afterwards.
template <typename Function>
class Binding {
public:
    constexpr explicit Binding(const char* symbol) : symbol_(symbol) {}

    Function operator*()
    {
        Function function = function_.load(std::memory_order_acquire);
        if (!function) {
            function = reinterpret_cast<Function>(lookUp(symbol_));
            function_.store(function, std::memory_order_release);
        }
        return function;
    }

private:
    const char* symbol_;
    std::atomic<Function> function_{nullptr};
};

Binding<QjsNewFn> _qjsNew{"qjs_new"};
Binding<QjsEvalFn> _qjsEval{"qjs_eval"};
Binding<QjsPumpFn> _qjsPump{"qjs_pump"};
Binding<QjsErrorFn> _qjsError{"qjs_error"};
Binding<QjsReplyFn> _qjsReply{"qjs_reply"};
Binding<QjsSetBudgetFn> _qjsSetBudget{"qjs_set_budget"};
Binding<QjsFreeFn> _qjsFree{"qjs_free"};

}  // namespace

JsRuntime::JsRuntime(HostFunction host, std::chrono::milliseconds budget) : _host(std::move(host)), _budget(budget)
{
    // The user data brings host calls back to this object.
    _q = (*_qjsNew)(reinterpret_cast<std::intptr_t>(this), memoryLimit, maxStackSize, &JsRuntime::_onHost);
    if (!_q) throw StateError(QStringLiteral("QuickJS 运行时创建失败"));
}

JsRuntime::~JsRuntime()
{
    try {
        dispose();
    } catch (...) {
        // Only a missing qjs_free export can fail here; nothing is left to do.
    }
}

template <typename Entry>
void JsRuntime::_enter(Entry&& entry)
{
    if (!_q) throw StateError(QStringLiteral("运行时已释放"));
    if (_inCall) throw StateError(QStringLiteral("不能在 host 回调里重入 JS"));
    const QjsSetBudgetFn setBudget = *_qjsSetBudget;

    _inCall = true;
    _memoryRefused = false;
    setBudget(_q, _budget.count());
    const auto leave = [&] {
        setBudget(_q, 0);
        _inCall = false;
        if (std::exchange(_disposeAfterEntry, false)) dispose();
    };
    // A script that catches the exhaustion keeps its full heap and goes on;
    // the entry still ends as out of memory.
    const QString exhausted = QStringLiteral("InternalError: out of memory");
    try {
        entry();
    } catch (const JsError& error) {
        leave();
        if (_memoryRefused && !error.interrupted() && !error.outOfMemory())
            throw JsError(exhausted + QStringLiteral(" (caught by the script, which then threw)\n") + error.message());
        throw;
    } catch (...) {
        leave();
        throw;
    }
    leave();
    if (_memoryRefused) throw JsError(exhausted + QStringLiteral(" (caught by the script)"));
}

void JsRuntime::eval(const QString& source, const QString& name)
{
    _enter([&] {
        // QByteArray keeps a NUL after its last byte, as the engine requires.
        const QByteArray code = source.toUtf8();
        const QByteArray fileName = name.toUtf8();
        if ((*_qjsEval)(_q, code.constData(), std::size_t(code.size()), fileName.constData()) != 0)
            throw JsError(_error());
    });
}

void JsRuntime::evalUtf8(const QByteArray& source, const char* name)
{
    _enter([&] {
        if ((*_qjsEval)(_q, source.constData(), std::size_t(source.size()), name) != 0) throw JsError(_error());
    });
}

void JsRuntime::pump()
{
    _enter([&] {
        if ((*_qjsPump)(_q) != 0) throw JsError(_error());
    });
}

void JsRuntime::dispose()
{
    if (!_q) return;
    if (_inCall) {
        // The engine is running below the host function; freeing it now would
        // pull it from under its own feet.
        _disposeAfterEntry = true;
        return;
    }
    (*_qjsFree)(std::exchange(_q, nullptr));
}

QString JsRuntime::_error() const
{
    // Malformed bytes become U+FFFD; decoding never fails.
    return QString::fromUtf8((*_qjsError)(_q));
}

void JsRuntime::_onHost(std::int64_t userData, const char* operation, const std::uint8_t* data,
                        std::size_t length) noexcept
{
    auto* self = reinterpret_cast<JsRuntime*>(static_cast<std::intptr_t>(userData));
    if (std::strcmp(operation, memoryNotice) == 0) {
        self->_memoryRefused = true;
        return;
    }
    std::optional<Reply> reply;
    bool isError = false;
    try {
        reply = self->_host(QByteArrayView(operation),
                            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(length)));
    } catch (...) {
        // A HostError's text is its bare message.
        reply = Reply(errorText(std::current_exception()));
        isError = true;
    }

    try {
        if (!reply) {
            (*_qjsReply)(self->_q, nullptr, 0, 0);
            return;
        }
        // The library copies the bytes before this returns.
        const QByteArray& bytes = reply->data;
        (*_qjsReply)(self->_q, reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()),
                     isError          ? 1
                     : reply->isBytes ? replyBytes
                                      : 0);
    } catch (...) {
        // Without qjs_reply the script gets undefined; nothing may unwind
        // into the library.
    }
}
