/*
 * Joins the search field to one body below it, which rebuild() chooses from the source and the
 * trimmed query. Typing passes through _valueChanged() and the debounce timer to _search();
 * submitting, clearing and tapping a word call _search() directly. _typed is the raw text last
 * handled and _shown the query the body stands for, and each step stops when its value has not
 * changed. The raw text outlives the page in search::_query(), from which the next page fills its
 * field.
 */
#include "pages/search/search_page.h"

#include <QInputMethodEvent>
#include <QLineEdit>

#include "core/value_notifier.h"
#include "l10n/app_localizations.h"
#include "music/source.h"
#include "pages/common/notice.h"
#include "pages/common/source_helpers.h"
#include "pages/search/search_idle.h"
#include "pages/search/search_memory.h"
#include "pages/search/search_results.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/input_box.h"
#include "ui/search_field_bar.h"
#include "ui/state_binding.h"

RemoteSearchPage::RemoteSearchPage(AppState& app, QString source, QWidget* parent)
    : QWidget(parent), app_(app), source_(std::move(source))
{
    setObjectName(QStringLiteral("search_page"));
    field_ = new SearchFieldBar(
        AppLocalizations::of(this).searchPlaceholder(), true, [this](const QString& text) { submit(text); },
        [this] { clear(); }, this);
    QLineEdit* input = editor();
    // The text is restored before textChanged is connected, and _typed and _shown are set to
    // match, so opening the page does not count as typing.
    input->setText(search::_query());
    _typed = input->text();
    _shown = search::_query().trimmed();
    input->installEventFilter(this);
    connect(input, &QLineEdit::textChanged, this, [this] { _valueChanged(); });

    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { _search(); });
    // The request that opened the page (it came before the page) and later ones.
    const auto answerFocus = [this] {
        search::answeredFocus() = app_.searchFocus().value();
        field_->takeFocus();
    };
    connect(&app_.searchFocus(), &IntNotifier::changed, this, answerFocus);
    // A counter that differs from the answered one means a request is still open, for example 3
    // against 2. The answer is queued so that it runs after the constructor is done.
    if (app_.searchFocus().value() != search::answeredFocus())
        QMetaObject::invokeMethod(this, answerFocus, Qt::QueuedConnection);

    // A plug-in that registers later, or one that goes, changes the body.
    binding_ = new StateBinding(this, app_, StateArea::sources, [this] { rebuild(); });
    binding_->refreshNow();
}

RemoteSearchPage::~RemoteSearchPage() { debounce_.stop(); }

QLineEdit* RemoteSearchPage::editor() const { return field_->input()->editor(); }

SearchResults* RemoteSearchPage::results() const { return qobject_cast<SearchResults*>(body_.data()); }

SearchIdle* RemoteSearchPage::idle() const { return qobject_cast<SearchIdle*>(body_.data()); }

bool RemoteSearchPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor() && event->type() == QEvent::InputMethod) {
        const auto* ime = static_cast<QInputMethodEvent*>(event);
        const bool was = composing_;
        // Preedit text is the unfinished input of an input method. While there is some, no search
        // may start, so a running debounce is stopped as well.
        composing_ = !ime->preeditString().isEmpty();
        if (composing_) {
            debounce_.stop();
        } else if (was) {
            // The composition ended: what it left in the field counts now,
            // once the field has taken the event.
            QMetaObject::invokeMethod(
                this, [this] { _valueChanged(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RemoteSearchPage::_valueChanged()
{
    if (composing_) {
        debounce_.stop();
        return;
    }
    const QString text = editor()->text();
    if (text == _typed) return;
    _typed = text;
    debounce_.stop();
    // Text waits for the debounce, but an emptied field goes back to the idle body at once.
    if (!text.trimmed().isEmpty())
        debounce_.start();
    else
        _search();
}

void RemoteSearchPage::_search()
{
    debounce_.stop();
    // The raw text is stored even when the trimmed query is the same: "cat " after "cat" is
    // remembered with its space, but the body stays.
    search::_query() = editor()->text();
    const QString trimmed = search::_query().trimmed();
    if (trimmed == _shown) return;
    _shown = trimmed;
    rebuild();
}

void RemoteSearchPage::submit(const QString& text)
{
    app_.rememberQuery(text);
    _search();
    editor()->setFocus(Qt::OtherFocusReason);
}

void RemoteSearchPage::clear()
{
    editor()->clear();
    // Clearing normally searches through textChanged already, and this call then finds nothing
    // new. It is needed when that signal does not come or is ignored during a composition.
    _search();
    editor()->setFocus(Qt::OtherFocusReason);
}

void RemoteSearchPage::_word(const QString& word)
{
    // Setting the text starts the debounce through textChanged; _search() below stops it, so the
    // word is searched once and without delay.
    editor()->setText(word);
    editor()->setCursorPosition(int(word.size()));
    app_.rememberQuery(word);
    _search();
    editor()->setFocus(Qt::OtherFocusReason);
}

void RemoteSearchPage::rebuild()
{
    const std::shared_ptr<Source> source = remote::_src(app_, source_);
    QString key;
    if (!source)
        key = QStringLiteral("missing");
    else if (!source->can(QStringLiteral("search")))
        key = QStringLiteral("unsupported");
    else if (!_shown.isEmpty())
        key = QStringLiteral("results:") + source_ + QLatin1Char('|') + _shown;
    else
        key = QStringLiteral("idle");
    // The key names everything the choice of body depends on, so a change in the sources that
    // leaves it the same keeps the body with its state.
    if (key == bodyKey_ && body_) return;
    bodyKey_ = key;

    QWidget* body = nullptr;
    if (!source) {
        body = remote::_missing(source_);
    } else if (!source->can(QStringLiteral("search"))) {
        body = new Notice(AppLocalizations::of(this).searchUnsupported());
    } else if (!_shown.isEmpty()) {
        const QString query = _shown;
        body = new SearchResults(app_, source_, query, [this](const SearchHit& hit) {
            // _search() does not store queries, so one that was only typed enters the history
            // here, once one of its results is used.
            app_.rememberQuery(_shown);
            app_.rememberHit(hit);
        });
    } else {
        body = new SearchIdle(app_, source_, [this](const QString& word) { _word(word); });
    }
    // The old body may hold the view whose event led here.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    body_->setParent(this);
    place();
    // A child added to a visible parent stays hidden until shown; placing it first avoids a moment
    // at the wrong size.
    body_->show();
}

void RemoteSearchPage::place()
{
    const int width = std::max(1, this->width() - 2 * kSide);
    field_->setGeometry(kSide, kTop + kFieldTop, width, SearchFieldBar::kHeight);
    if (!body_) return;
    // QRect::bottom() is the last row inside the rectangle, so the body starts one pixel further
    // down.
    const int top = field_->geometry().bottom() + 1;
    // The bodies keep the page's side space inside them, so their rows'
    // hover fills may reach past the text edges.
    const bool ownSides = qobject_cast<SearchResults*>(body_.data()) || qobject_cast<SearchIdle*>(body_.data());
    if (ownSides)
        body_->setGeometry(0, top, this->width(), std::max(1, height() - top));
    else
        body_->setGeometry(kSide, top, width, std::max(1, height() - top));
}

void RemoteSearchPage::resizeEvent(QResizeEvent*) { place(); }
