/*
 * Orders two version texts by reading each into three numbers and subtracting the first pair that
 * differs; parts left out count as 0, so "1.2" equals "1.2.0".
 */
#include "core/version.h"

#include <QStringList>
#include <array>

namespace version {

namespace {

std::array<int, 3> versionParts(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(u'v') || rest.startsWith(u'V')) rest.remove(0, 1);
    // Cut before the split, or "1.2.3-beta.1" would give "3-beta" as its third part, which reads
    // as 0.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'-' || rest[i] == u'+') {
            rest.truncate(i);
            break;
        }
    }
    const QStringList parts = rest.split(u'.');
    std::array<int, 3> numbers{0, 0, 0};
    for (qsizetype i = 0; i < 3 && i < parts.size(); ++i) numbers[i] = parts[i].toInt();  // 0 when not a number
    return numbers;
}

}  // namespace

int compareVersions(const QString& a, const QString& b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    for (int i = 0; i < 3; ++i) {
        // "1.10.0" against "1.9.3" gives 10 - 9 = 1.
        if (left[i] != right[i]) return left[i] - right[i];
    }
    return 0;
}

}  // namespace version
