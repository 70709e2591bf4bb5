#include "plicora/duo_media_query.h"

DuoMediaQuery::DuoMediaQuery(QObject *parent) : QObject(parent), m_data(PlicoraData::unsupported()) {}

void DuoMediaQuery::setData(const PlicoraData &data)
{
    if (data == m_data)
        return;
    const PlicoraAspects aspects = m_data.changedAspects(data);
    m_data = data;
    emit changed(aspects);
}

bool DuoMediaQuery::isPlicoraOf(const DuoMediaQuery *query)
{
    return query && query->m_data.capabilities.isPlicora;
}

HingeStatus DuoMediaQuery::statusOf(const DuoMediaQuery *query)
{
    return query ? query->m_data.status : HingeStatus::unknown;
}

QList<ReservedRegion> DuoMediaQuery::regionsOf(const DuoMediaQuery *query)
{
    return query ? query->m_data.regions : QList<ReservedRegion>();
}

QMetaObject::Connection DuoMediaQuery::watch(PlicoraAspects aspects, QObject *context,
                                             std::function<void()> onChange) const
{
    return connect(this, &DuoMediaQuery::changed, context, [aspects, onChange = std::move(onChange)](PlicoraAspects changed) {
        if (changed.intersects(aspects))
            onChange();
    });
}
