#pragma once

#include "plicora/duo_media_query.h"
#include "plicora/plicora_data.h"
#include "plicora/plicora_event_source.h"
#include "plicora/plicora_platform.h"

#include <QMetaObject>
#include <QSize>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// Keeps the posture snapshot of the platform current for the views it holds, and publishes it in
// its DuoMediaQuery beside the display features it derived from the reserved regions. It reads a
// snapshot at once; when the platform supports posture at all it also follows the posture events
// and reads again whenever the application is resumed; whatever the support, it reads again when
// the window's size changes.
class PlicoraProvider : public QWidget {
    Q_OBJECT
public:
    explicit PlicoraProvider(QWidget *child, DisplayFeatureBridgeMode bridgeMode = DisplayFeatureBridgeMode::none,
                             QWidget *parent = nullptr);
    ~PlicoraProvider() override;

    QWidget *child() const { return m_child; }
    DisplayFeatureBridgeMode bridgeMode() const { return m_bridgeMode; }
    void setBridgeMode(DisplayFeatureBridgeMode mode);

    // Handed to the views below that read the posture.
    DuoMediaQuery *query() const { return m_query; }
    const PlicoraData &data() const { return m_query->data(); }

    // The display features of the window as the views below see them: the provider's own when it
    // derived any, otherwise those the window system reports itself.
    PlicoraDisplayFeatures displayFeatures() const;
    // What the window system reports itself (nothing does on this platform). While it reports
    // any, the provider derives none, whatever its mode.
    void setViewDisplayFeatures(PlicoraDisplayFeatures features);

    bool isListeningToEvents() const { return m_events != nullptr; }
    bool isListeningToResume() const { return static_cast<bool>(m_resume); }

signals:
    void displayFeaturesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> start();
    QCoro::Task<> refresh();
    // One snapshot, or none after reporting the failure with its context.
    static QCoro::Task<std::optional<PlicoraData>> read(std::shared_ptr<PlicoraPlatform> platform, QString context);
    void apply(const PlicoraData &snapshot);
    DisplayFeatureBridgeMode effectiveMode() const;

    QWidget *m_child = nullptr;
    DisplayFeatureBridgeMode m_bridgeMode;
    DuoMediaQuery *m_query = nullptr;
    PlicoraData m_snapshot;                 // the last snapshot applied, as read
    PlicoraDisplayFeatures m_features;      // derived from the snapshot's regions
    PlicoraDisplayFeatures m_viewFeatures;
    PlicoraDisplayFeatures m_published;     // what displayFeatures() gave when last applied
    std::shared_ptr<PlicoraPlatform> m_eventsPlatform;   // keeps the listened source alive
    std::unique_ptr<PlicoraEventSource::Subscription> m_events;
    QMetaObject::Connection m_resume;
    std::optional<QSize> m_lastWindowSize;
};
