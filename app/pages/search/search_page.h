#pragma once

// The page of "/search" for one source: the search field and, under it, the
// idle body or the results of the query shown. Typing searches after a
// pause of 450 ms, never while an input method is composing; clearing the
// field, submitting it or picking a word searches at once. The last searched
// text outlives the page (search::_query), so the page comes back with the
// same query and results.

#include <QPointer>
#include <QTimer>
#include <QWidget>

class AppState;
class QLineEdit;
class SearchFieldBar;
class SearchIdle;
class SearchResults;
class StateBinding;

class RemoteSearchPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 450;
    static constexpr int kSide = 40;
    static constexpr int kTop = 20;
    static constexpr int kFieldTop = 64;

    RemoteSearchPage(AppState& app, QString source, QWidget* parent = nullptr);
    ~RemoteSearchPage() override;

    const QString& source() const { return source_; }
    SearchFieldBar* field() const { return field_; }
    QLineEdit* editor() const;
    // The query the body shows; "" while idle.
    const QString& shown() const { return _shown; }
    // A search is waiting for the pause to end.
    bool searchPending() const { return debounce_.isActive(); }
    // An input-method composition is open in the field.
    bool composing() const { return composing_; }
    // The body: the results, the idle body, or a notice.
    QWidget* body() const { return body_; }
    SearchResults* results() const;
    SearchIdle* idle() const;

    // Puts the word into the field and searches it at once.
    void _word(const QString& word);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _valueChanged();
    void _search();
    void submit(const QString& text);
    void clear();
    // Shows the body the state calls for, unless it shows already.
    void rebuild();
    void place();

    AppState& app_;
    QString source_;
    SearchFieldBar* field_;
    QString _typed;
    QString _shown;
    bool composing_ = false;
    QTimer debounce_;
    QPointer<QWidget> body_;
    QString bodyKey_;
    StateBinding* binding_;
};
