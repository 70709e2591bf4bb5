#include "vexarin_kit/api/vexarin_error_text.h"

#include "vexarin_kit/api/vexarin_api_exception.h"

bool vexarinLooksTechnical(const QString &message)
{
    const QString m = message.toLower();
    return m == u"server error" || m == u"unauthenticated." || m == u"the given data was invalid."
        || m.startsWith(u"no query results for model") || m.contains(u"exception") || m.contains(u"sqlstate")
        || m.contains(u"stack trace") || message.size() > 300;
}

QString VexarinErrorText::of(const std::exception &error) const
{
    const auto *e = dynamic_cast<const VexarinApiException *>(&error);
    if (!e)
        return unknown;
    switch (e->failure) {
    case VexarinApiFailure::offline:
        return offline;
    case VexarinApiFailure::timeout:
        return timeout;
    case VexarinApiFailure::invalidResponse:
        return server;
    case VexarinApiFailure::http:
        break;
    }
    const int s = e->statusCode.value_or(0);
    if (s >= 500)
        return server;
    if (s == 426)
        return upgradeRequired;
    if (s == 422) {
        QStringList texts;
        for (const auto &[field, list] : e->fieldErrors) {
            for (const auto &t : list) {
                if (!t.trimmed().isEmpty())
                    texts << t;
            }
        }
        if (!texts.isEmpty())
            return texts.join(u'\n');
    }
    if (s != 401 && e->message && !vexarinLooksTechnical(*e->message))
        return *e->message;
    switch (s) {
    case 401:
        return unauthorized;
    case 403:
        return forbidden;
    case 404:
        return notFound;
    case 409:
        return conflict;
    case 422:
        return validation;
    case 429:
        return throttled;
    default:
        return unknown;
    }
}

QString VexarinErrorText::of(const std::exception_ptr &error) const
{
    if (!error)
        return unknown;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return of(e);
    } catch (...) {
        return unknown;
    }
}

VexarinErrorText VexarinErrorText::english()
{
    return {
        .offline = QStringLiteral("Could not reach the server. Check your connection."),
        .timeout = QStringLiteral("The server took too long to respond. Please try again."),
        .unauthorized = QStringLiteral("Your session has expired. Please sign in again."),
        .forbidden = QStringLiteral("You do not have permission to do this."),
        .notFound = QStringLiteral("The item could not be found."),
        .conflict = QStringLiteral("This item was changed elsewhere. Refresh and try again."),
        .validation = QStringLiteral("Please check the highlighted fields."),
        .throttled = QStringLiteral("Too many attempts. Please wait a moment and try again."),
        .upgradeRequired = QStringLiteral("This version of the app is no longer supported. Please update."),
        .server = QStringLiteral("Something went wrong on our side. Please try again later."),
        .unknown = QStringLiteral("Something went wrong. Please try again."),
    };
}
