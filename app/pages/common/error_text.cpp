/*
 * Turns a caught failure into text for the user; the pointer form unwraps its exception and passes
 * it to the reference form, so both follow the same rule.
 */
#include "pages/common/error_text.h"

#include "core/errors.h"
#include "l10n/l10n.h"
#include "music/source.h"

namespace remote {

QString errorText(const std::exception& error)
{
    if (const auto* source = dynamic_cast<const SourceError*>(&error)) {
        if (!source->message().isEmpty()) return source->message();
        if (source->kind() == SourceErrorKind::signIn) return l10n::L().remoteNeedSignIn();
        return l10n::L().remoteErrorKind(sourceErrorKindName(source->kind()));
    }
    // The leading :: is needed, since a plain errorText would call this function again without
    // end.
    return ::errorText(error);
}

QString errorText(const std::exception_ptr& error)
{
    if (!error) return {};
    try {
        // An exception_ptr does not reveal its type, so it is rethrown and caught.
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return errorText(caught);
    } catch (...) {
        return ::errorText(error);
    }
}

}  // namespace remote
