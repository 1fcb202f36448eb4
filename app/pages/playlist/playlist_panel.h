#pragma once

// The fixed panel on the left of the playlist page, tinted with the deep
// colour of the cover's palette: the cover, the "Playlists" label, the title
// (at most three lines), the owner line with its circle, the description
// and, at the bottom, play, shuffle and more.
//
// Description shows the description in as many lines as the title leaves
// room for (five under a title of one or two lines, else three); a cut one
// turns white under the pointer, tips "Read More" and opens the whole text
// in a dialog on a tap.

#include <QString>
#include <QWidget>
#include <functional>
#include <limits>

#include "pages/playlist/playlist_data.h"
#include "ui/cover.h"
#include "ui/tap.h"
#include "ui/text.h"

class AppState;
class CoverTone;
class PlayPill;
class RoundBtn;

namespace playlist {

class Description : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 292;
    static constexpr double kFontSize = 14;
    static constexpr double kLineHeight = 22.0 / 14.0;

    explicit Description(QWidget* parent = nullptr);

    // The text, the heading of its dialog and the line limit.
    void setText(const QString& text, const QString& title, int maxLines);
    const QString& text() const { return text_; }
    int maxLines() const { return maxLines_; }
    // The text does not fit in its lines.
    bool cut() const { return cut_; }
    // The colour it is drawn in now.
    QColor color() const;

    // The line limit under a title of that many lines.
    static int linesFor(int titleLines);
    // Whether the text takes more than the lines at the description's width.
    static bool cutAt(const QString& text, int maxLines);

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    theme::Tx shown() const;

    QString text_;
    QString title_;
    int maxLines_ = 5;
    bool cut_ = false;
};

class PlaylistPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 340;
    static constexpr int kMinHeight = 600;
    static constexpr int kInner = 20;
    static constexpr int kCover = 300;
    static constexpr double kTitleWidth = 294;
    static constexpr int kTitleMaxLines = 3;
    static constexpr int kOwnerCircle = 24;
    static constexpr int kButton = 48;
    static constexpr int kButtonGap = 10;

    // play(shuffled) runs the page play; the menu's play is the unshuffled one.
    PlaylistPanel(AppState& app, std::function<void(bool shuffled)> play, QWidget* parent = nullptr);

    void setData(const PlaylistData& data);
    // At least the minimum, more when the texts need room above the buttons.
    int preferredHeight() const;
    // The tallest the panel may grow (the page's room above the mini
    // player): a long description shows fewer lines to stay within it, its
    // whole text a tap away.
    void setMaxHeight(int height);

    // The title's line count at the title's width, clamped to 1..3.
    static int _lines(const QString& title);
    static theme::TextStyle _titleStyle();

    const QString& title() const { return title_; }
    const QString& ownerLine() const { return ownerLine_; }
    const QString& initial() const { return initial_; }
    const CoverTone& tone() const { return *tone_; }
    // Where the texts are drawn, in the panel's coordinates.
    QRectF titleBox() const { return titleBox_; }
    QRectF ownerCircleBox() const { return circleBox_; }
    Description* description() const { return description_; }
    PlayPill* playButton() const { return play_; }
    RoundBtn* shuffleButton() const { return shuffle_; }
    RoundBtn* moreButton() const { return more_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void fitDescription();

    AppState& app_;
    std::function<void(bool)> onPlay_;
    QString title_;
    QString ownerLine_;
    QString initial_;
    QString imageUrl_;
    QString descriptionText_;
    int maxHeight_ = std::numeric_limits<int>::max();
    QRectF titleBox_;
    QRectF circleBox_;
    double textsBottom_ = 0;
    CoverTone* tone_;
    CoverArt cover_;
    Description* description_;
    PlayPill* play_;
    RoundBtn* shuffle_;
    RoundBtn* more_;
};

}  // namespace playlist
