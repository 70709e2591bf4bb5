#pragma once

#include "plicora/plicora_data.h"

#include <QList>
#include <QObject>

#include <functional>

// The posture snapshot published to the views below a provider. Views are handed this object
// (or null where no provider is above them) and watch only the aspects they read.
class DuoMediaQuery : public QObject {
    Q_OBJECT
public:
    explicit DuoMediaQuery(QObject *parent = nullptr);

    const PlicoraData &data() const { return m_data; }
    // Tells the dependents only when the snapshot differs, with the aspects that changed.
    void setData(const PlicoraData &data);

    // The readers; each gives its default where there is no query.
    static bool isPlicoraOf(const DuoMediaQuery *query);
    static HingeStatus statusOf(const DuoMediaQuery *query);
    static QList<ReservedRegion> regionsOf(const DuoMediaQuery *query);

    // Calls onChange, in the context's lifetime, whenever one of the aspects changes.
    QMetaObject::Connection watch(PlicoraAspects aspects, QObject *context, std::function<void()> onChange) const;

signals:
    // Emitted for a differing snapshot, also when no aspect a dependent watches changed (an angle
    // that moved by half a degree or less changes no aspect).
    void changed(PlicoraAspects aspects);

private:
    PlicoraData m_data;
};
