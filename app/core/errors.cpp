/*
 * Turns exceptions into text.
 */
#include "core/errors.h"

const char* AppError::what() const noexcept
{
    // Kept in the object, because the returned pointer must outlive this call.
    if (what_.isEmpty()) what_ = text().toUtf8();
    return what_.constData();
}

QString errorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const AppError*>(&error)) return own->text();
    return QString::fromUtf8(error.what());
}

// Rethrowing is the way to get at the exception's type; a null pointer gives empty text.
QString errorText(const std::exception_ptr& error)
{
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
