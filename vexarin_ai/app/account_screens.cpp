#include "vexarin_ai/app/account_screens.h"

#include <QLabel>

namespace lumaroq {

// The account library's screens are not part of this build yet; a plain note holds their place.
QWidget *makeAuthFlow(AuthFlowArgs, QWidget *parent)
{
    auto *note = new QLabel(QStringLiteral("Sign-in is not available in this build."), parent);
    note->setObjectName(QStringLiteral("auth-flow-missing"));
    note->setAlignment(Qt::AlignCenter);
    return note;
}

QWidget *makeTermsScreen(TermsScreenArgs, QWidget *parent)
{
    auto *note = new QLabel(QStringLiteral("The terms screen is not available in this build."), parent);
    note->setAlignment(Qt::AlignCenter);
    return note;
}

} // namespace lumaroq
