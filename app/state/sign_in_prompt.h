#pragma once

#include <QString>

// The prompt the sign-in layer shows while a source's sign-in runs.
struct SignInPrompt {
    QString sourceId;
    QString sourceName;
    QString qrPayload;
    QString text;
    bool operator==(const SignInPrompt&) const = default;
};
