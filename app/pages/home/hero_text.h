#pragma once

// The text column of the modes section's hero cards: a label line, a large
// title, a subtitle and a row of buttons at the bottom. Title and subtitle
// are plain text, or lines of link segments when those are given.

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "ui/link_segment.h"
#include "ui/text.h"

class AppState;
class LinkText;

namespace home_sections {

// One line of text after an optional leading view (8 px apart), 18 px high:
// the label of a hero.
class HeroLabel : public QWidget {
    Q_OBJECT

public:
    static constexpr double kGap = 8;

    HeroLabel(QWidget* leading, theme::Tx text, QWidget* parent = nullptr);

    void setText(theme::Tx text);
    QWidget* leading() const { return leading_; }
    const theme::Tx& text() const { return text_; }
    // Where the text is drawn.
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* leading_;
    theme::Tx text_;
};

class HeroText : public QWidget {
    Q_OBJECT

public:
    static constexpr double kInset = 24;
    static constexpr double kLabelHeight = 18;
    static constexpr double kTitleGap = 4;
    static constexpr double kSubtitleGap = 8;
    static constexpr double kButtonGap = 8;

    // Takes the label and the buttons as children. Link segments, when
    // given, replace the plain title or subtitle.
    HeroText(AppState& app, QWidget* label, QString title, QString subtitle, QList<QWidget*> buttons,
             std::optional<QList<LinkSegment>> titleLinks = std::nullopt,
             std::optional<QList<LinkSegment>> subtitleLinks = std::nullopt, QWidget* parent = nullptr);

    void setTitle(const QString& title, std::optional<QList<LinkSegment>> links = std::nullopt);
    void setSubtitle(const QString& subtitle, std::optional<QList<LinkSegment>> links = std::nullopt);

    QWidget* label() const { return label_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    const QList<QWidget*>& buttons() const { return buttons_; }
    // The link lines shown in place of the plain texts, or null.
    LinkText* titleLinks() const;
    LinkText* subtitleLinks() const;
    QRectF titleRect() const;
    QRectF subtitleRect() const;

    static theme::TextStyle titleStyle();
    static theme::TextStyle subtitleStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* label_;
    QString title_;
    QString subtitle_;
    QList<QWidget*> buttons_;
    LinkText* titleLinks_;
    LinkText* subtitleLinks_;
};

}  // namespace home_sections
