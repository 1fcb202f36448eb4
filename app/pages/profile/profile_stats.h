#pragma once

// The statistics row of the profile: the cards of the first two statistics,
// the top artist's card taking the space between, and the card of the third
// statistic at the end.

#include <QList>
#include <QWidget>

#include "music/models.h"

class AppState;

namespace profile {

class StatCard;

// The card of statistic k (0, 1 or 2): its own fill by position; tapping a
// statistic with a link opens that library tab.
StatCard* stat(AppState& app, const ProfileStat& value, int k);

class Stats : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 16;
    static constexpr double kArtistImage = 64;

    Stats(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent = nullptr);

    // The cards in row order; the top artist's card is among them when the
    // profile has a top artist.
    const QList<StatCard*>& cards() const { return cards_; }
    // The top artist's card, or null.
    StatCard* artistCard() const { return artist_; }
    // Where each card rests, in row order, in this widget's coordinates.
    QList<QRect> cardRects() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<StatCard*> cards_;
    StatCard* artist_ = nullptr;
    // The statistics' cards before the flexible space, and whether a third
    // follows it.
    int leading_ = 0;
    bool trailing_ = false;
};

}  // namespace profile
