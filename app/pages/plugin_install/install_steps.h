#pragma once

// The two steps of the plug-in install dialog as views: the link step (the
// link field, the hint or the error, Cancel and Next, the local-folder link)
// and the review step (the package's header, where it came from, what it
// asks for and offers, and Back or Cancel beside Install or Update). They
// show what the dialog's state hands them and call back into it.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "plugin/plugin_package.h"
#include "state/programs_on_install.h"
#include "ui/tap.h"
#include "ui/text.h"

class AppLocalizations;
class Btn;
class InputBox;
class QLineEdit;
class QScrollArea;
class Spinner;

namespace plugin_ui {
class PluginDialogHeader;
class PermRow;
}  // namespace plugin_ui

namespace plugin_install {

inline constexpr int kLinkWidth = 400;
inline constexpr int kReviewWidth = 560;

// A painted paragraph as high as its lines at the widget's width.
class Para : public QWidget {
    Q_OBJECT

public:
    explicit Para(theme::Tx text, QWidget* parent = nullptr);

    void setText(theme::Tx text);
    const QString& text() const { return text_.text(); }
    QColor color() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    theme::Tx text_;
};

// A text (with an icon before it when given) that reads bright while
// hovered and grey otherwise.
class TextLink : public Tap {
    Q_OBJECT

public:
    TextLink(QString text, std::optional<QString> icon, double size, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString text_;
    std::optional<QString> icon_;
    double size_;
};

// The 64 px circle at the top of the link step: the spinner while busy,
// else the link icon.
class StepDisc : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 64;

    explicit StepDisc(bool busy, QWidget* parent = nullptr);
    Spinner* spinner() const { return spinner_; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Spinner* spinner_ = nullptr;
};

// The pill naming where the package came from: the link or folder icon, the
// label and, when there is one, the source line at its right.
class SourceRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 44;

    SourceRow(bool fromLink, QString label, QString line, QWidget* parent = nullptr);

    bool fromLink() const { return fromLink_; }
    const QString& label() const { return label_; }
    const QString& line() const { return line_; }
    QSize sizeHint() const override { return {480, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool fromLink_;
    QString label_;
    QString line_;
};

// Why the package cannot be installed: the warning icon and the text in red,
// at most two lines.
class BlockedLine : public QWidget {
    Q_OBJECT

public:
    explicit BlockedLine(QString text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// What the link step shows and where it reports.
struct LinkStepModel {
    QString text;
    std::optional<QString> error;
    bool busy = false;
    bool focus = false;
    std::function<void(const QString&)> onText;
    std::function<void()> onFetch;
    std::function<void()> onClear;
    std::function<void()> onCancel;
    std::function<void()> onPickFolder;
};

class LinkStep : public QWidget {
    Q_OBJECT

public:
    explicit LinkStep(LinkStepModel model, QWidget* parent = nullptr);

    // Follows the field's text, the busy flag and the error line.
    void follow(const QString& text, bool busy, const std::optional<QString>& error);

    StepDisc* disc() const { return disc_; }
    QLineEdit* field() const;
    Tap* clearControl() const { return clear_; }
    Para* hintLine() const { return hint_; }
    Btn* cancelButton() const { return cancel_; }
    Btn* nextButton() const { return next_; }
    TextLink* folderLink() const { return local_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {kLinkWidth, heightForWidth(kLinkWidth)}; }

private:
    LinkStepModel model_;
    StepDisc* disc_ = nullptr;
    InputBox* input_ = nullptr;
    Tap* clear_ = nullptr;
    Para* hint_ = nullptr;
    Btn* cancel_ = nullptr;
    Btn* next_ = nullptr;
    TextLink* local_ = nullptr;
    bool busy_ = false;
};

// What the review step shows and where it reports.
struct ReviewStepModel {
    plugin::PluginPackage package;
    QString sourceLine;
    // What the install does to the permission to start programs.
    ProgramsOnInstall programs = ProgramsOnInstall::notAllowed;
    bool openedWithLink = false;
    std::function<void()> onClose;
    std::function<void()> onBack;
    std::function<void()> onInstall;
};

class ReviewStep : public QWidget {
    Q_OBJECT

public:
    explicit ReviewStep(ReviewStepModel model, QWidget* parent = nullptr);

    // Follows the installed version (the header's badge, Install or Update)
    // and the running install.
    void follow(const std::optional<QString>& installed, bool installing);

    plugin_ui::PluginDialogHeader* header() const { return header_; }
    QScrollArea* body() const { return scroll_; }
    SourceRow* sourceRow() const { return source_; }
    BlockedLine* blockedLine() const { return blocked_; }
    plugin_ui::PermRow* networkRow() const { return network_; }
    QList<plugin_ui::PermRow*> permRows() const;
    // The capability chips' labels, or "None".
    QStringList capabilities() const { return capabilities_; }
    Btn* leftButton() const { return left_; }
    Btn* installButton() const { return install_; }
    // The installed-version badge's text, or empty.
    QString installedBadge() const { return badge_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {kReviewWidth, heightForWidth(kReviewWidth)}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBody(const AppLocalizations& l);
    void rebuildHeader(const std::optional<QString>& installed);
    void layoutParts();
    int bodyHeight(int width) const;

    ReviewStepModel model_;
    plugin_ui::PluginDialogHeader* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* bodyContent_ = nullptr;
    QWidget* buttons_ = nullptr;
    SourceRow* source_ = nullptr;
    BlockedLine* blocked_ = nullptr;
    plugin_ui::PermRow* network_ = nullptr;
    QStringList capabilities_;
    Btn* left_ = nullptr;
    Btn* install_ = nullptr;
    QString badge_;
    std::optional<std::optional<QString>> shownInstalled_;
};

}  // namespace plugin_install
