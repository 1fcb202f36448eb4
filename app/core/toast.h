#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace misc {

// How long one toast stays.
inline constexpr std::chrono::milliseconds kToastDuration{1800};

// The text the shell's toast layer shows, or none. Showing a text replaces
// the current one at once and gives it the full duration; the text clears
// itself when the time is up.
class ToastNotifier : public QObject {
    Q_OBJECT

public:
    explicit ToastNotifier(std::chrono::milliseconds duration = kToastDuration, QObject* parent = nullptr);

    const std::optional<QString>& value() const { return value_; }
    std::chrono::milliseconds duration() const { return duration_; }
    // Whether a clear is pending.
    bool isCounting() const { return clearTimer_.isActive(); }
    // Time left until the text clears; 0 when nothing is pending.
    std::chrono::milliseconds remaining() const;

    void show(const QString& text);

signals:
    // The value changed (showing the same text again only restarts the time).
    void changed();

private:
    void setValue(std::optional<QString> value);

    std::chrono::milliseconds duration_;
    std::optional<QString> value_;
    QTimer clearTimer_;
};

// The process-wide toast, made on first use on the main thread.
ToastNotifier& toast();

// Shows `text` as the toast for kToastDuration. Callers pass a finished, localized text.
void showToast(const QString& text);

}  // namespace misc
