#pragma once

// The data view of one source request. It shows the value at once when the
// data layer holds it (and lets the layer refresh it in the background),
// otherwise starts the load and shows the placeholder; a failed load shows
// its text with a Retry button. One load is in flight at a time, and the
// view keeps no value of its own: every build peeks the data layer, so a
// value that arrives later, or for a request that was replaced, never shows
// in place of the current request's. A load may end before it returns (the
// local source answers at once): its value then shows in the same build
// turn, never after a placeholder.
//
//     auto* view = new Loaded<AlbumPage>(app, DataReq<>::album(source, id),
//         [](const AlbumPage& page) { return new AlbumView(page); },
//         [] { return new AlbumSkeleton; });

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>
#include <any>
#include <functional>
#include <optional>

#include "core/async.h"
#include "core/lifetime.h"
#include "pages/common/loaded_view.h"
#include "pages/common/notice.h"
#include "state/app_state.h"
#include "state/requests.h"

template <typename T>
class Loaded : public LoadedView {
public:
    // The page of a value.
    using Builder = std::function<QWidget*(const T& value)>;
    // A fresh placeholder each time one is shown.
    using Skeleton = std::function<QWidget*()>;
    // A page around the error notice, or null to show the notice alone (the
    // notice is then left as it was).
    using WrapError = std::function<QWidget*(Notice* notice)>;
    // Told about each new value the view starts to show: every stored result
    // the data layer hands it, a refresh equal to the value before included.
    using OnData = std::function<void(const T& value)>;
    // Work on each new value before onData and the page see it (converting
    // a hundred thousand tracks, say). `prepare` runs on a worker thread when
    // `offLoop` says the value is big, else at once; `use` takes what it made
    // on the main loop, before onData. While a big value is prepared the
    // view keeps the page it shows (or its placeholder), and the comparison
    // with the value before is made on the worker thread too.
    struct Preparation {
        std::function<std::any(const T& value)> prepare;
        std::function<bool(const T& value)> offLoop;
        std::function<void(const T& value, std::any prepared)> use;
    };

    Loaded(AppState& app, DataReq<T> req, Builder builder, Skeleton skeleton, WrapError wrapError = {},
           OnData onData = {}, QWidget* parent = nullptr, Preparation preparation = {})
        : LoadedView(app, parent),
          req_(std::move(req)),
          builder_(std::move(builder)),
          skeleton_(std::move(skeleton)),
          wrapError_(std::move(wrapError)),
          onData_(std::move(onData)),
          preparation_(std::move(preparation))
    {
        refreshNow();
    }

    const DataReq<T>& req() const { return req_; }
    // While the page shows, a value that leaves the data layer (dropped after
    // an edit made on the page) keeps the page until the reload brings the
    // new value, instead of going back to the placeholder.
    void setKeepPageWhileReloading(bool keep) { keepPage_ = keep; }
    // The value last handed to onData (the one shown while data shows).
    const std::optional<T>& lastData() const { return lastData_; }

    // A request for other data (another source or key) replaces the current
    // one; one for the same data changes nothing.
    void setReq(DataReq<T> req)
    {
        if (req.sameData(req_)) return;
        req_ = std::move(req);
        preparing_.reset();
        ready_.reset();
        clearError();
        refreshNow();
    }

protected:
    void build() override
    {
        std::optional<DataHit<T>> hit = app().peekDataHit(req_);
        if (!hit && !loading() && !error()) {
            startLoad();
            // A load that ended at once asked for the build that shows it.
            if (rebuildAsked()) return;
        }
        if (hit) {
            const bool shown = display() == Display::data && body();
            // Each stored result the view meets is news to the page, even one
            // equal to the last (a refresh); a page showing an equal value
            // stays as it is.
            if (hit->stored != lastStored_) {
                std::optional<std::any> prepared;
                std::optional<bool> equal;
                if (preparation_.prepare) {
                    if (ready_ && ready_->stored == hit->stored) {
                        prepared = std::move(ready_->prepared);
                        if (ready_->comparedWith == lastStored_) equal = ready_->equal;
                        ready_.reset();
                    } else if (preparation_.offLoop && preparation_.offLoop(hit->value)) {
                        if (preparing_ != hit->stored) startPreparing(*hit);
                        if (!shown && (display() != Display::waiting || !body()))
                            showBody(Display::waiting, skeleton_());
                        return;
                    } else {
                        prepared = preparation_.prepare(hit->value);
                    }
                }
                if (!equal) equal = lastData_ == hit->value;
                lastStored_ = hit->stored;
                lastData_ = std::move(hit->value);
                if (prepared) preparation_.use(*lastData_, std::move(*prepared));
                if (onData_) onData_(*lastData_);
                if (*equal && shown) return;
            } else if (shown) {
                return;
            }
            showBody(Display::data, builder_(*lastData_));
            return;
        }
        if (!error()) {
            if (keepPage_ && display() == Display::data && body()) return;
            if (display() != Display::waiting || !body()) showBody(Display::waiting, skeleton_());
            return;
        }
        if (display() == Display::error && body()) return;
        Notice* notice = makeNotice();
        QWidget* wrapped = wrapError_ ? wrapError_(notice) : nullptr;
        showBody(Display::error, wrapped ? wrapped : notice);
    }

    void runLoad() override { async::start(load(), QStringLiteral("loaded view: ")); }

private:
    // What a worker thread made of a stored value.
    struct Ready {
        std::shared_ptr<const void> stored;
        std::any prepared;
        // Whether the value equals the one of `comparedWith`.
        std::shared_ptr<const void> comparedWith;
        bool equal = false;
    };

    void startPreparing(const DataHit<T>& hit)
    {
        preparing_ = hit.stored;
        async::start(prepareOffLoop(hit.value, hit.stored, lastData_, lastStored_), QStringLiteral("loaded view: "));
    }

    QCoro::Task<void> prepareOffLoop(T value, std::shared_ptr<const void> stored, std::optional<T> before,
                                     std::shared_ptr<const void> beforeStored)
    {
        const lifetime::Guard alive(this);
        QFuture<std::shared_ptr<Ready>> running =
            QtConcurrent::run([prepare = preparation_.prepare, value = std::move(value), before = std::move(before)] {
                auto ready = std::make_shared<Ready>();
                ready->prepared = prepare(value);
                ready->equal = before && *before == value;
                return ready;
            });
        std::shared_ptr<Ready> ready = co_await running;
        co_await alive;
        // A newer value or another request took its place meanwhile.
        if (preparing_ != stored) co_return;
        preparing_.reset();
        ready->stored = std::move(stored);
        ready->comparedWith = std::move(beforeStored);
        ready_ = std::move(*ready);
        refreshNow();
    }

    QCoro::Task<void> load()
    {
        const lifetime::Guard alive(this);
        const DataReqBase asked = req_;
        std::exception_ptr failure;
        try {
            QCoro::Task<T> loading = app().loadData(req_);
            co_await std::move(loading);
        } catch (const lifetime::Ended&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        co_await alive;
        // The value is the data layer's now; the build finds it there.
        loadEnded(failure, asked.sameData(req_));
    }

    DataReq<T> req_;
    Builder builder_;
    Skeleton skeleton_;
    WrapError wrapError_;
    OnData onData_;
    Preparation preparation_;
    // The stored value being prepared on a worker thread, and the last one
    // prepared there, until a build takes it.
    std::shared_ptr<const void> preparing_;
    std::optional<Ready> ready_;
    std::optional<T> lastData_;
    // The stored result lastData_ came from.
    std::shared_ptr<const void> lastStored_;
    bool keepPage_ = false;
};
