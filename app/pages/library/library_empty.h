#pragma once

// The library page of a source without a library: the scanning title while a
// folder scan runs, else the empty message with the ways to get music (a
// music folder through the desktop's folder picker, or a music source on the
// settings page's plug-ins tab).

#include <QPointer>
#include <QString>
#include <QWidget>

#include "pages/library/empty_state.h"
#include "pages/library/scanning_title.h"
#include "ui/buttons.h"
#include "ui/empty_message.h"

class AppState;

namespace library {

class LibraryEmpty : public QWidget {
    Q_OBJECT

public:
    explicit LibraryEmpty(AppState& app, QWidget* parent = nullptr);

    // What shows now: the scanning title or the message (the other is null).
    ScanningTitle* scanningTitle() const { return scanning_; }
    EmptyMessage* message() const { return message_; }
    Btn* addFolderButton() const { return addFolder_; }
    Btn* addSourceButton() const { return addSource_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void pickFolder();

    AppState& app_;
    // What the shown view was built for: the scan flag and the language's title.
    QString builtFor_;
    QPointer<EmptyAt> holder_;
    QPointer<ScanningTitle> scanning_;
    QPointer<EmptyMessage> message_;
    QPointer<Btn> addFolder_;
    QPointer<Btn> addSource_;
};

}  // namespace library
