/*
 * Finds the source's message by a dynamic cast; other exception types and empty messages yield the
 * fallback.
 */
#include "pages/comments/comment_error.h"

#include "music/source.h"

namespace comments {

QString _err(const std::exception& error, const QString& fallback)
{
    const auto* sourceError = dynamic_cast<const SourceError*>(&error);
    return sourceError && !sourceError->message().isEmpty() ? sourceError->message() : fallback;
}

}  // namespace comments
