#include "pages/profile/profile_numbers.h"

namespace profile {

QString _num(qint64 value)
{
    const bool negative = value < 0;
    // The magnitude as unsigned digits, so the smallest value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u',';
        grouped += digits[i];
    }
    return negative ? u'-' + grouped : grouped;
}

}  // namespace profile
