// The gallery's fit check: a route shown at the smallest window, painted
// once while the text helper reports every text it cuts, then judged. A cut
// text of the interface's own (a message of the language's table, with at
// most numbers put into it) is a fault; so is a control that lies under the
// mini player's segments where no scrolling brings it out, and a widget that
// its layout gives less height than it asks for (a page too short for it
// squeezes it instead of scrolling).
#include "fit_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>

#include "shell/page_host.h"
#include "shell/shell.h"
#include "ui/elision_report.h"
#include "ui/mini_player.h"
#include "ui/tap.h"

namespace gallery {

namespace {

const QRegularExpression& placeholder()
{
    static const QRegularExpression pattern(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    return pattern;
}

// The texts of the interface's own in one language: the messages as they
// stand, and those with arguments with numbers in their place.
class OwnTexts {
public:
    explicit OwnTexts(const QString& file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) return;
        const QJsonObject table = QJsonDocument::fromJson(in.readAll()).object();
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!it.value().isString() || it.key().startsWith(u'@')) continue;
            const QString text = it.value().toString();
            if (!text.contains(placeholder())) {
                plain_.insert(text);
                continue;
            }
            QString pattern;
            qsizetype from = 0;
            for (auto match = placeholder().globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                pattern += QRegularExpression::escape(text.mid(from, found.capturedStart() - from));
                pattern += QStringLiteral("[0-9.,\\s\u00a0\u202f]+");
                from = found.capturedEnd();
            }
            pattern += QRegularExpression::escape(text.mid(from));
            patterns_ << QRegularExpression(QRegularExpression::anchoredPattern(pattern));
        }
    }

    bool loaded() const { return !plain_.isEmpty(); }

    bool contains(const QString& text) const
    {
        if (plain_.contains(text)) return true;
        for (const QRegularExpression& pattern : patterns_)
            if (pattern.match(text).hasMatch()) return true;
        return false;
    }

private:
    QSet<QString> plain_;
    QList<QRegularExpression> patterns_;
};

bool isControl(const QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    return qobject_cast<const Tap*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget);
}

QString nameOf(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
    if (!widget->objectName().isEmpty()) return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}

// The part of the widget its ancestors up to `top` let show, in top's coordinates.
QRect shownRect(const QWidget* widget, const QWidget* top)
{
    QRect rect(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != top; up = up->parentWidget()) {
        if (!up->isVisible()) return {};
        rect &= QRect(up->mapTo(top, QPoint(0, 0)), up->size());
    }
    return rect;
}

// How far the scroll areas around the widget can still carry it up.
int scrollLeft(const QWidget* widget)
{
    int left = 0;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up)) {
            const QScrollBar* bar = area->verticalScrollBar();
            left += bar->maximum() - bar->value();
        }
    return left;
}

// Whether the layout places the widget, itself or in a layout inside it.
bool places(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) return true;
        if (const QLayout* inner = item->layout(); inner && places(inner, widget)) return true;
    }
    return false;
}

// Widgets of the window that their layouts give less height than they ask for.
QStringList squeezed(const QWidget* window)
{
    QStringList faults;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || qobject_cast<const QAbstractScrollArea*>(widget)) continue;
        const QWidget* parent = widget->parentWidget();
        if (!parent || !parent->layout() || !places(parent->layout(), widget)) continue;
        if (widget->sizePolicy().verticalPolicy() == QSizePolicy::Ignored) continue;
        const int asked =
            widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : widget->sizeHint().height();
        if (asked <= 0 || widget->height() >= asked) continue;
        faults << QStringLiteral("squeezed: %1 is %2 px high of the %3 it asks for")
                      .arg(nameOf(widget))
                      .arg(widget->height())
                      .arg(asked);
    }
    return faults;
}

}  // namespace

QStringList fitFaults(QWidget* window, const QString& messagesFile)
{
    QStringList faults;
    const OwnTexts own(messagesFile);
    if (!own.loaded()) return {QStringLiteral("no message table at ") + messagesFile};

    QStringList cut;
    theme::setElisionListener([&cut](const QString& whole, const QString&) {
        if (!cut.contains(whole)) cut << whole;
    });
    (void)window->grab();
    theme::setElisionListener({});
    for (const QString& text : std::as_const(cut))
        if (own.contains(text)) faults << QStringLiteral("cut text: \"%1\"").arg(text);
    faults << squeezed(window);

    auto* shell = window->findChild<Shell*>();
    MiniPlayer* player = shell ? shell->miniPlayer() : nullptr;
    if (!player || player->empty() || !player->isVisible()) return faults;
    // The segments, in the window's coordinates.
    const QRegion segments = player->mask().translated(player->mapTo(window, QPoint(0, 0)));
    const int segmentsTop = segments.boundingRect().top();
    for (const QWidget* widget : shell->pageHost()->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || !isControl(widget)) continue;
        const QRect shown = shownRect(widget, window);
        if (shown.isEmpty() || !segments.intersects(shown)) continue;
        // Reachable when scrolling lifts it clear of the segments.
        if (scrollLeft(widget) >= shown.bottom() + 1 - segmentsTop) continue;
        faults << QStringLiteral("under the mini player: %1 at %2,%3 %4x%5")
                      .arg(nameOf(widget))
                      .arg(shown.x())
                      .arg(shown.y())
                      .arg(shown.width())
                      .arg(shown.height());
    }
    return faults;
}

}  // namespace gallery
