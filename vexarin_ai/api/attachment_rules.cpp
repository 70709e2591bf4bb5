#include "vexarin_ai/api/attachment_rules.h"

namespace lumaroq {

QString toString(AttachmentProblem problem)
{
    return problem == AttachmentProblem::notImage ? QStringLiteral("notImage") : QStringLiteral("tooLarge");
}

AttachmentRejected::AttachmentRejected(AttachmentProblem problem)
    : std::runtime_error(("AttachmentRejected(" + lumaroq::toString(problem) + ")").toStdString())
    , m_problem(problem)
{
}

QString AttachmentRejected::toString() const
{
    return QStringLiteral("AttachmentRejected(%1)").arg(lumaroq::toString(m_problem));
}

std::optional<AttachmentProblem> AttachmentRules::check(const QString &fileName, qint64 size)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    static const QString images[] = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp"), QStringLiteral("gif")};
    if (std::find(std::begin(images), std::end(images), extension) == std::end(images))
        return AttachmentProblem::notImage;
    if (size > maxBytes)
        return AttachmentProblem::tooLarge;
    return std::nullopt;
}

} // namespace lumaroq
