#pragma once

#include <QPointer>
#include <coroutine>

// Ending a coroutine when the object it belongs to goes.
//
// A coroutine of an object carries on after a wait even when the object was
// destroyed meanwhile (or, for objects that are disposed before they are
// destroyed, such as the state, disposed). It makes a guard at its start and
// awaits the guard after each wait:
//
//     const lifetime::Guard alive(this, &AppState::disposed);
//     QCoro::Task<Playlist> load = source->playlist(id);
//     const Playlist playlist = co_await std::move(load);
//     co_await alive;  // ends here once the state is destroyed or disposed
//
// `co_await alive` never suspends. While the owner lives it does nothing; once
// the owner is gone it throws lifetime::Ended, which ends the coroutine the way
// any exception does: its locals are destroyed, QCoro keeps the exception in the
// task and frees the frame. A coroutine awaiting that task gets Ended from its
// own co_await and ends too, and so on up: a task whose owner has gone has no
// result, only Ended. Where the chain was started without waiting
// (async::start, shutdown_work::hold) Ended is dropped without a log line.
//
// Why an exception rather than destroying the frame from await_suspend: a QCoro
// frame is shared with its Task object and with the coroutines awaiting it.
// Destroying it early would leave them waiting forever (their frames leaked)
// and the Task pointing at a freed frame. An exception takes the path every
// failure already takes.
//
// Ended is not a std::exception, so handlers of failures (`catch (const
// std::exception&)`, `catch (const SourceError&)` ...) let it through. A
// `catch (...)` on the way catches it as well: such a handler either checks
// the guard itself before it acts (`if (alive) showToast(...)`), keeps the
// exception for its caller, or passes Ended on first
// (`catch (const lifetime::Ended&) { throw; }`).
//
// In a catch handler, where co_await is not allowed, and where an ending must
// still settle something (fail a shared request, close what was started, return
// normally), the guard is read as a bool: `if (!alive) ...`. Read the same way
// it serves plain functions that call out and may find their object destroyed
// on return (a tap whose callback closes the view).
//
// Main thread only, like the objects it watches.
namespace lifetime {

// Thrown by `co_await guard` once the guard's owner is gone.
struct Ended final {};

template <typename Owner>
class Guard {
public:
    // Ends the coroutine once the owner is destroyed.
    explicit Guard(Owner* owner) : owner_(owner) {}
    // Also ends it once `(owner->*disposed)()` is true.
    Guard(Owner* owner, bool (Owner::*disposed)() const) : owner_(owner), disposed_(disposed) {}

    bool alive() const { return owner_ && !(disposed_ && (owner_.data()->*disposed_)()); }
    explicit operator bool() const { return alive(); }

    class Awaiter {
    public:
        explicit Awaiter(const Guard* guard) : guard_(guard) {}
        bool await_ready() const noexcept { return true; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const
        {
            if (!guard_->alive()) throw Ended{};
        }

    private:
        const Guard* guard_;
    };

    // Trivially destructible, so awaiting it is safe under GCC 12 (docs/coroutines.md).
    Awaiter operator co_await() const noexcept { return Awaiter(this); }

private:
    QPointer<Owner> owner_;
    bool (Owner::*disposed_)() const = nullptr;
};

}  // namespace lifetime
