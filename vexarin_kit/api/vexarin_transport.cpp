#include "vexarin_kit/api/vexarin_transport.h"

QString VexarinRequest::header(const QString &name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

Json VexarinResponse::decoded() const
{
    if (bodyBytes.isEmpty())
        return nullptr;
    const QString text = bodyText();
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'{' || text[i] == u'[')) {
        Json value = Json::parse(text.toStdString(), nullptr, false);
        if (!value.is_discarded())
            return value;
    }
    return text.toStdString();
}

VexarinTransportException::VexarinTransportException(QString cause)
    : m_cause(std::move(cause))
    , m_what(toString().toStdString())
{
}
