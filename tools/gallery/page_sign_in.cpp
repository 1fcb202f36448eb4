// The sign-in page: the whole shell on the home page with the now-playing
// view closed, and a plug-in's sign-in prompt over it: its code, a status
// line and the close button. "sign-in-text" shows a prompt without a code.
#include <QPainter>
#include <QTimer>
#include <memory>

#include "gallery.h"
#include "shell/shell.h"
#include "support/fake_sources.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

class SignInPage : public QWidget {
public:
    explicit SignInPage(Json prompt)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        f->playList(f.fixture.entries({view_fixture::kLrcTrack, view_fixture::kWordTimedTrack}));
        f->pause();
        shell_ = new Shell(*f, this);
        // A plug-in whose sign-in waits for the phone.
        plug_ = std::make_shared<FakePluginSource>(QStringLiteral("harbour"), QSet<QString>{"home"});
        plug_->hold();
        signIn_ = std::make_unique<QCoro::Task<void>>(f->signIn(plug_));
        QTimer::singleShot(0, this, [this, prompt = std::move(prompt)] {
            asked_ = std::make_unique<QCoro::Task<void>>((*app_)->_signInPrompted(plug_, prompt));
            // The card comes in.
            gallery::delayShot(this, 500);
        });
    }

    ~SignInPage() override
    {
        (*app_)->cancelSignIn();
        plug_->release();
        delete shell_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shell_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

private:
    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
    std::shared_ptr<FakePluginSource> plug_;
    std::unique_ptr<QCoro::Task<void>> signIn_;
    std::unique_ptr<QCoro::Task<void>> asked_;
};

[[maybe_unused]] const bool signInRegistered = gallery::addPage(
    QStringLiteral("sign-in"), QStringLiteral("a plug-in's sign-in prompt with its code over the shell"), [] {
        return new SignInPage(Json{{"qr", "https://accounts.harbour.test/device?code=HRBR-4821"},
                                   {"text", "Scan the code with the Harbour app on your phone"}});
    });

[[maybe_unused]] const bool signInRegisteredText = gallery::addPage(
    QStringLiteral("sign-in-text"), QStringLiteral("a sign-in prompt without a code over the shell"), [] {
        return new SignInPage(Json{{"qr", ""}, {"text", ""}});
    });

}  // namespace
