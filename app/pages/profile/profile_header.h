#pragma once

// The profile's header: the round avatar (the picture, else the name's first
// character, else "?"), beside it the name in the wide face, one line of
// badges and facts and the signature, and at the right end the round "more"
// button whose menu opens the settings and, where the source can, signs out.

#include <QList>
#include <QWidget>
#include <memory>

#include "music/models.h"

class AppState;
class Cover;
class RoundBtn;
class Source;
class UiBadge;

namespace profile {

class Header : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAvatar = 120;
    static constexpr int kColumnGap = 28;
    static constexpr int kMore = 40;
    // The more button stands this much above the row's centre line, twice over.
    static constexpr int kMoreRaise = 44;
    static constexpr int kMoreGap = 24;
    static constexpr int kNameGap = 10;
    static constexpr int kSignatureGap = 12;
    static constexpr int kItemGap = 8;
    static constexpr int kFactGap = 16;

    Header(AppState& app, std::shared_ptr<Source> source, const Profile& profile, QWidget* parent = nullptr);

    // What the avatar shows without a picture: the first character, or "?".
    static QString avatarLetter(const QString& name);

    const Profile& profile() const { return profile_; }
    // The avatar's picture, or null when the letter shows.
    Cover* avatar() const { return avatar_; }
    const QList<UiBadge*>& badges() const { return badges_; }
    RoundBtn* moreButton() const { return more_; }
    // Each fact as shown: its label, a blank, its value.
    QStringList factTexts() const;
    // The menu of the more button.
    void openMenu();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double columnLeft() const;
    double columnWidth(int width) const;
    double columnHeight(int width) const;
    double columnTop(int width) const;

    AppState& app_;
    std::shared_ptr<Source> source_;
    Profile profile_;
    Cover* avatar_ = nullptr;
    QList<UiBadge*> badges_;
    RoundBtn* more_;
};

}  // namespace profile
