#pragma once

// The MCP tab: switching the local MCP server on and off, its status and
// session count, the port, the lazy-loading and read-only modes, the bearer
// token and the two client snippets to copy. The token is only ever shown
// masked, in the snippets too; Copy puts the whole of it on the clipboard.
// The tab owns no settings: every change goes through
// AppState::updateMcpConfig.

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "state/mcp_service.h"

class AppLocalizations;
class AppState;
class Btn;
class InputBox;
class StateBinding;
class Toggle;

namespace settings {

// What the status line shows: a failure, the stopped server or the listening
// one with its address; the session count while listening.
struct McpStatus {
    enum class Kind { failed, stopped, running };
    Kind kind = Kind::stopped;
    QString text;
    std::optional<int> sessions;

    static McpStatus of(const McpService& server, const McpConfig& config, const AppLocalizations& l);
};

// The status line: a dot in the status colour, the text, and the session count.
class McpStatusLine : public QWidget {
    Q_OBJECT

public:
    explicit McpStatusLine(QWidget* parent = nullptr);

    void setStatus(McpStatus status);
    const McpStatus& status() const { return status_; }
    QColor dotColour() const;
    QString sessionsText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    McpStatus status_;
};

// A client snippet in a faint box, line for line, at most `maxLines` lines.
// It shows what it is given; the tab gives it the snippet with a masked token.
class McpSnippetBox : public QWidget {
    Q_OBJECT

public:
    McpSnippetBox(int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The lines drawn (each cut to the width, none beyond the maximum).
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxLines_;
    QString text_;
};

class McpTab : public QWidget {
    Q_OBJECT

public:
    // The label of the copied token in the toast, the same in every language.
    static inline const QString kTokenLabel = QStringLiteral("Bearer Token");

    explicit McpTab(AppState& app, QWidget* parent = nullptr);

    // The first 8 characters, eight bullets and the last 4; a token too short
    // to keep its middle hidden that way shows the bullets alone.
    static QString maskToken(const QString& token);
    // The port input's number: white space around it, an optional sign, then
    // decimal digits or "0x" and hexadecimal digits; none when it does not
    // read or does not fit.
    static std::optional<qint64> parsePort(const QString& text);

    // Applies the typed port, or shows the range toast and puts the
    // configured port back.
    QCoro::Task<void> _applyPort();
    // Puts the text on the clipboard and shows "Copied <label>".
    void _copy(const QString& text, const QString& label);

    Toggle* enabledToggle() const { return enabled_; }
    Toggle* lazyToggle() const { return lazy_; }
    Toggle* readOnlyToggle() const { return readOnly_; }
    Toggle* requireTokenToggle() const { return requireToken_; }
    InputBox* portInput() const { return port_; }
    Btn* applyButton() const { return apply_; }
    McpStatusLine* statusLine() const { return status_; }
    // The token line, shown while a token is required and set.
    QWidget* tokenLine() const { return tokenBlock_; }
    QString maskedToken() const { return masked_; }
    Btn* copyTokenButton() const { return copyToken_; }
    Btn* resetTokenButton() const { return resetToken_; }
    McpSnippetBox* httpSnippet() const { return http_; }
    McpSnippetBox* stdioSnippet() const { return stdio_; }
    Btn* copyHttpButton() const { return copyHttp_; }
    Btn* copyStdioButton() const { return copyStdio_; }
    // The lazy-loading row's hint as drawn.
    QString lazyHint() const;

private:
    void refresh();
    // Stores the settings with the one change and applies them.
    void change(const McpConfig::Changes& changes);

    AppState& app_;
    Toggle* enabled_ = nullptr;
    Toggle* lazy_ = nullptr;
    Toggle* readOnly_ = nullptr;
    Toggle* requireToken_ = nullptr;
    InputBox* port_ = nullptr;
    Btn* apply_ = nullptr;
    McpStatusLine* status_ = nullptr;
    QWidget* tokenBlock_ = nullptr;
    QWidget* tokenText_ = nullptr;
    Btn* copyToken_ = nullptr;
    Btn* resetToken_ = nullptr;
    McpSnippetBox* http_ = nullptr;
    McpSnippetBox* stdio_ = nullptr;
    Btn* copyHttp_ = nullptr;
    Btn* copyStdio_ = nullptr;
    QWidget* lazyRow_ = nullptr;
    QList<QWidget*> relabelled_;
    std::optional<int> shownPort_;
    McpToolCounts counts_;
    bool lazyOn_ = true;
    QString masked_;
    QString httpText_;
    QString stdioText_;
    StateBinding* binding_ = nullptr;
};

}  // namespace settings
