#pragma once

#include "vexarin_ai/api/records/source.h"

#include <QList>
#include <QString>

namespace lumaroq {

// The sources of an answer in the order of their first citation in the text (code left out), followed by the
// sources never cited, in list order. Links do not matter: unlinked sources are ordered too.
QList<Source> orderSources(const QList<Source> &sources, const QString &answerText);

} // namespace lumaroq
