#include "pages/comments/open_composer.h"

#include <QPointer>

#include "pages/comments/composer.h"
#include "ui/overlay_host.h"

namespace comments {

Composer* openComposer(QWidget* context, const data::Track& track, std::shared_ptr<CommentFeed> feed,
                       std::optional<Comment> replyTo)
{
    OverlayHost* host = OverlayHost::of(context);
    auto* composer = new Composer(track, std::move(feed), std::move(replyTo));
    const QPointer<OverlayHost> hostAlive(host);
    const QPointer<QWidget> self(composer);
    composer->setOnClose([hostAlive, self] {
        // Only this composer's entry: a newer one may have taken the slot.
        if (hostAlive && self && hostAlive->entry(OverlayHost::Kind::composer) == self)
            hostAlive->closeEntry(OverlayHost::Kind::composer);
    });
    OverlayHost::Options options;
    options.focus = true;
    // Escape fades the composer out, before anything beneath sees the key.
    options.escape = false;
    options.onEscape = [self] {
        if (self) static_cast<Composer*>(self.data())->close();
    };
    options.place = [](QWidget* entry) { entry->setGeometry(entry->parentWidget()->rect()); };
    host->showEntry(OverlayHost::Kind::composer, composer, options);
    return composer;
}

}  // namespace comments
