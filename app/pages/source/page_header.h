#pragma once

// The heading of a source's home and discover pages: on the home page the
// date and a greeting for the hour (followed by the signed-in account's
// name), on other pages the page's title.

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

class AppState;
class StateBinding;

namespace remote {

// The greeting for the local time's hour: 0-4 late night, 5-10 morning,
// 11-12 noon, 13-17 afternoon, 18-23 evening.
QString greet(const QDateTime& now, const AppLocalizations& table);
// The greeting with the account's name after it ("，" between them for
// Chinese and Japanese, else ", "); an empty name leaves it alone.
QString greetingLine(const QString& greeting, const QString& name, const l10n::Locale& locale);

}  // namespace remote

class PageHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTop = 20;
    static constexpr int kDateGap = 4;
    static constexpr double kDateSize = 15;
    static constexpr double kTitleSize = 44;

    // The home page's heading for the source, or the title of another page.
    PageHeader(AppState& app, QString sourceId, bool home, QString title, QWidget* parent = nullptr);

    // The clock the greeting reads (the local time when not set); for tests.
    static std::function<QDateTime()>& clock();

    bool home() const { return home_; }
    // Empty on pages without the date.
    const QString& dateText() const { return date_; }
    const QString& headline() const { return headline_; }
    QRectF dateRect() const;
    QRectF headlineRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& app_;
    QString sourceId_;
    bool home_;
    QString title_;
    QString date_;
    QString headline_;
    StateBinding* binding_;
};
