#pragma once

#include <QString>

#include <exception>

// One short sentence in the user's language for any failure. A server message is shown only when it
// does not look technical.
struct VexarinErrorText {
    QString offline;
    QString timeout;
    QString unauthorized;
    QString forbidden;
    QString notFound;
    QString conflict;
    QString validation;
    QString throttled;
    QString upgradeRequired;
    QString server;
    QString unknown;

    QString of(const std::exception &error) const;
    QString of(const std::exception_ptr &error) const;

    // The English texts.
    static VexarinErrorText english();
};

// Server messages that say nothing to a user: framework defaults, exception traces, long texts.
bool vexarinLooksTechnical(const QString &message);
