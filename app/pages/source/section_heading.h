#pragma once

#include <QString>
#include <QWidget>

namespace remote {

// The heading of a section: its title 36 px below what precedes it, 14 px
// above what follows.
class SectionHeading : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAbove = 36;
    static constexpr int kBelow = 14;
    static constexpr double kSize = 20;

    explicit SectionHeading(QString title, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

}  // namespace remote
