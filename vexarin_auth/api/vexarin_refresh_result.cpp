#include "vexarin_auth/api/vexarin_refresh_result.h"

namespace {

QString statusOf(const VexarinApiException &e)
{
    return e.statusCode ? QString::number(*e.statusCode) : QStringLiteral("none");
}

} // namespace

QString toString(const VexarinRefreshResult &result)
{
    if (const auto *r = std::get_if<VexarinRefreshed>(&result))
        return QStringLiteral("VexarinRefreshed(%1)").arg(r->credential ? r->credential->toString() : QString());
    if (const auto *r = std::get_if<VexarinRefreshRejected>(&result))
        return QStringLiteral("VexarinRefreshRejected(%1)").arg(statusOf(r->error));
    const auto &t = std::get<VexarinRefreshTransient>(result);
    return QStringLiteral("VexarinRefreshTransient(%1, %2)").arg(toString(t.error.failure), statusOf(t.error));
}
