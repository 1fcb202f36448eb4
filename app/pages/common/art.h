#pragma once

// The artwork tile of cards and rows: a cover of the picture, or without one
// a placeholder tile with a note glyph (a person for artists). Artist
// pictures are round.

#include <QWidget>

class Cover;

class Art : public QWidget {
    Q_OBJECT

public:
    Art(QString url, double size, bool circular, QWidget* parent = nullptr);

    static double radiusFor(double size, bool circular);
    // The glyph of the placeholder: "user" for artists, else "music".
    static QString glyphFor(bool circular);

    const QString& url() const { return url_; }
    double edge() const { return size_; }
    bool circular() const { return circular_; }
    // The cover of a picture, or null for the placeholder.
    Cover* cover() const { return cover_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString url_;
    double size_;
    bool circular_;
    Cover* cover_ = nullptr;
};
