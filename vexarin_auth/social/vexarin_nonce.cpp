#include "vexarin_auth/social/vexarin_nonce.h"

#include <QCryptographicHash>

QString VexarinNonce::sha256OfString(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
