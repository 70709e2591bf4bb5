#include "plicora/plicora_log.h"

Q_LOGGING_CATEGORY(lcPlicora, "lumaroq.plicora")

void plicoraReportError(const QString &context, const QString &description)
{
    qCWarning(lcPlicora).noquote() << context << ":" << description;
}

void plicoraReportError(const QString &context, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        plicoraReportError(context, QString::fromUtf8(e.what()));
    } catch (...) {
        plicoraReportError(context, QStringLiteral("an unknown failure"));
    }
}
