#pragma once

// The band across the top of the library page: the four tabs with their
// counts, the cover-flow button and the control of the shown tab (the album
// order on the albums tab, the playlist filter on the playlists tab). A
// source without a library gets the band empty.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/line_tabs.h"

class AppState;
class IconBtn;
class SourceLibrary;

namespace library {

// The library's tabs in display order.
struct LibraryTab {
    QString key;
    // The snapshot's part the tab lists (SourceLibrary::kTracks ...).
    QString kind;
};
const QList<LibraryTab>& libraryTabs();

// The tab row's entries for the snapshot: label and count of each tab.
QList<LineTabSpec> tabSpecs(const SourceLibrary& library);
// The position of the tab in the row; 0 (songs) for any other text.
int tabIndex(const QString& tab);

class LibraryHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 140;
    static constexpr int kSide = 40;
    static constexpr int kTabsTop = 90;
    static constexpr int kButtonTop = 20;
    static constexpr int kTrailingTop = 95;
    static constexpr double kTabsGap = 28;

    // What stands at the right of the tab row.
    enum class Trailing { none, albumSort, playlistFilter };

    explicit LibraryHeader(AppState& app, QWidget* parent = nullptr);

    // Shows the band for the page's tab; `library` is the current source's
    // snapshot, or null (then the band is empty).
    void showFor(const QString& tab, const SourceLibrary* library);

    LineTabs* tabs() const { return tabs_; }
    IconBtn* coverFlowButton() const { return coverFlow_; }
    Trailing trailingKind() const { return trailingKind_; }
    QWidget* trailing() const { return trailing_; }

    QSize sizeHint() const override { return {kSide * 2, kHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTrailing(Trailing kind);
    void layoutParts();

    AppState& app_;
    QString tab_;
    LineTabs* tabs_;
    IconBtn* coverFlow_;
    Trailing trailingKind_ = Trailing::none;
    QPointer<QWidget> trailing_;
};

}  // namespace library
