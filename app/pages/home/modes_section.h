#pragma once

// A home section of style "modes": the first two modes as hero cards side by
// side, the others as tiles three to a row.

#include <QList>
#include <QString>
#include <QWidget>

#include "music/models.h"

class AppState;

namespace home_sections {
class ModeRow;
}

class ModesSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeroHeight = 200;
    static constexpr int kHeroGap = 24;
    static constexpr int kRowGap = 24;
    static constexpr int kTileHeight = 80;
    static constexpr int kTileGap = 16;
    static constexpr int kPerRow = 3;

    ModesSection(AppState& app, QString sourceId, QList<Mode> modes, QWidget* parent = nullptr);

    // The hero of a mode: a station hero when it has a station, else a covers hero.
    QWidget* _hero(const Mode& mode);

    const QString& sourceId() const { return sourceId_; }
    const QList<Mode>& modes() const { return modes_; }
    const QList<QWidget*>& heroes() const { return heroes_; }
    const QList<home_sections::ModeRow*>& tiles() const { return tiles_; }
    // The height of a section of that many modes.
    static int heightFor(qsizetype modes);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppState& app_;
    QString sourceId_;
    QList<Mode> modes_;
    QList<QWidget*> heroes_;
    QList<home_sections::ModeRow*> tiles_;
};
