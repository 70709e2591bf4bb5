#include "vexarin_kit/session/vexarin_credential.h"

QString VexarinCredential::toString() const
{
    return QStringLiteral("VexarinCredential(account: %1)").arg(accountId.value_or(QStringLiteral("null")));
}
