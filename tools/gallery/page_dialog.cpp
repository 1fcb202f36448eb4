// The dialog page: a page behind an open dialog card; buttons open a text
// card whose text scrolls and a card built from widgets.
#include <QPainter>
#include <QTimer>

#include "gallery.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/squircle.h"
#include "ui/tag_badge.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/toggle.h"

namespace {

using theme::Ts;

// Shows a page of tinted tiles with a text card opened over it, and two tag buttons that open
// further cards. The constructor lays out the buttons and queues the first card with a zero timer,
// so the card opens once the event loop runs, and the delay of the shot is set in that same
// callback. The text card gets its text from one helper whichever way it is opened, while the
// settings card gets its body from a builder callback. The page adds itself to the gallery through
// the initialiser of a namespace constant.
QString longText()
{
    QString text;
    for (int i = 0; i < 14; ++i)
        text += QStringLiteral(
            "A long description of an album, as a music service writes it: where it was "
            "recorded, who played on it and what the critics said when it came out. ");
    return text;
}

class DialogPage : public QWidget {
public:
    DialogPage()
    {
        // Qt does not clear the background for a widget with this attribute, so paintEvent has to
        // fill the whole rectangle before it draws.
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto* text = new UiTag(QStringLiteral("Open a text card"), {}, false, this);
        text->move(40, 110);
        text->resize(text->sizeHint());
        text->setOnTap([this] { dialog::showTextDialog(this, QStringLiteral("About this album"), longText()); });
        auto* built = new UiTag(QStringLiteral("Open a settings card"), {}, false, this);
        built->move(220, 110);
        built->resize(built->sizeHint());
        built->setOnTap([this] { openSettings(); });
        QTimer::singleShot(0, this, [this] {
            dialog::showTextDialog(this, QStringLiteral("About this album"), longText());
            // The card comes in.
            gallery::delayShot(this, 600);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(QStringLiteral("Dialog cards"), 30, Ts().w(800).f(theme::F::wide)).paint(p, QRectF(40, 28, 1000, 40));
        // Twelve tiles in two rows of six: i % 6 picks the column and i / 6 the row, so i = 7
        // lands at x 240, y 420.
        for (int i = 0; i < 12; ++i)
            theme::squircle(14)
                .fill(theme::wa(0.05))
                .paint(p, QRectF(40 + (i % 6) * 200, 200 + (i / 6) * 220, 180, 180));
    }

private:
    void openSettings()
    {
        dialog::showDialogCard(
            this,
            [](const dialog::Close& close) {
                // The body has no parent here and is handed over by the return value; the toggle
                // and the button are its children and are deleted with it.
                auto* body = new QWidget;
                body->setFixedHeight(120);
                auto* toggle = new Toggle(true, {}, body);
                toggle->move(0, 10);
                toggle->setOnChanged([toggle](bool v) { toggle->setValue(v); });
                auto* done = new Btn(QStringLiteral("Done"), BtnSize::m, BtnKind::primary, body);
                done->setOnTap(close);
                done->move(0, 70);
                done->resize(done->sizeHint());
                return body;
            },
            QStringLiteral("Music folders"));
    }
};

[[maybe_unused]] const bool dialogRegistered = gallery::addPage(
    QStringLiteral("dialog"), QStringLiteral("a dialog card over a page"), [] { return new DialogPage; });

}  // namespace
