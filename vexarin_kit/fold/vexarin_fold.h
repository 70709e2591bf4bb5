#pragma once

#include "vexarin_kit/fold/vexarin_fold_info.h"

#include "plicora/duo_media_query.h"
#include "plicora/plicora_enums.h"
#include "plicora/plicora_provider.h"

#include <QMetaObject>
#include <QWidget>

#include <functional>

// Which display features the posture provider derives for the toolkit: one to one with the
// provider's bridge modes. The application uses none.
enum class VexarinFoldBridge { none, cutoutsOnly, full };

DisplayFeatureBridgeMode toBridgeMode(VexarinFoldBridge bridge);

// Wraps the application's root in the posture provider. Views below that care about the posture
// are handed query() and read it with of().
class VexarinFold : public QWidget {
    Q_OBJECT
public:
    explicit VexarinFold(QWidget *child, VexarinFoldBridge bridge = VexarinFoldBridge::none, QWidget *parent = nullptr);

    QWidget *child() const { return m_provider->child(); }
    VexarinFoldBridge bridge() const { return m_bridge; }
    void setBridge(VexarinFoldBridge bridge);

    PlicoraProvider *provider() const { return m_provider; }
    DuoMediaQuery *query() const { return m_provider->query(); }

    // The posture where the query is (null: no provider above, so a device that does not fold).
    static VexarinFoldInfo of(const DuoMediaQuery *query);
    // Calls onChange whenever what of() reads may have changed: the capabilities, and for a
    // device that folds its status and regions. Nothing to watch without a query.
    static QMetaObject::Connection watch(const DuoMediaQuery *query, QObject *context, std::function<void()> onChange);

private:
    VexarinFoldBridge m_bridge;
    PlicoraProvider *m_provider = nullptr;
};
