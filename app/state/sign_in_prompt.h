#pragma once

#include <QString>

// What the sign-in layer shows while a source's sign-in runs: a code to scan
// (empty when the plug-in gave none) and a status text under it.
struct SignInPrompt {
    QString sourceId;
    QString sourceName;  // the plug-in's display name
    QString qr;
    QString text;
    bool operator==(const SignInPrompt&) const = default;
};
