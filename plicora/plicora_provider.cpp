#include "plicora/plicora_provider.h"

#include "plicora/display_feature_bridge.h"
#include "plicora/plicora_log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

PlicoraProvider::PlicoraProvider(QWidget *child, DisplayFeatureBridgeMode bridgeMode, QWidget *parent)
    : QWidget(parent), m_child(child), m_bridgeMode(bridgeMode), m_query(new DuoMediaQuery(this)),
      m_snapshot(PlicoraData::unsupported())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
    start();
}

PlicoraProvider::~PlicoraProvider()
{
    m_events.reset();
    disconnect(m_resume);
}

QCoro::Task<std::optional<PlicoraData>> PlicoraProvider::read(std::shared_ptr<PlicoraPlatform> platform, QString context)
{
    try {
        co_return co_await platform->getSnapshot();
    } catch (...) {
        plicoraReportError(context, std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<> PlicoraProvider::start()
{
    QPointer<PlicoraProvider> self(this);
    auto platform = PlicoraPlatform::instance();
    // A failed first read leaves the provider as it is, following nothing but the window's size.
    auto reading = read(platform, QStringLiteral("while reading the first hinge snapshot"));
    const std::optional<PlicoraData> snapshot = co_await std::move(reading);
    if (!snapshot || !self)
        co_return;
    apply(*snapshot);
    if (snapshot->capabilities.supportLevel == PlicoraSupportLevel::unsupported)
        co_return;
    m_eventsPlatform = platform;
    m_events = platform->events().listen([this](const PlicoraData &next) { apply(next); });
    m_resume = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refresh();
    });
}

QCoro::Task<> PlicoraProvider::refresh()
{
    QPointer<PlicoraProvider> self(this);
    auto reading = read(PlicoraPlatform::instance(), QStringLiteral("while reading a hinge snapshot"));
    const std::optional<PlicoraData> snapshot = co_await std::move(reading);
    if (snapshot && self)
        apply(*snapshot);
}

DisplayFeatureBridgeMode PlicoraProvider::effectiveMode() const
{
    return m_viewFeatures.isEmpty() ? m_bridgeMode : DisplayFeatureBridgeMode::none;
}

void PlicoraProvider::apply(const PlicoraData &snapshot)
{
    PlicoraDisplayFeatures features = DisplayFeatureBridge::build(effectiveMode(), snapshot.regions, snapshot.status);
    if (features != m_features)
        m_features = std::move(features);
    m_snapshot = snapshot;
    m_query->setData(snapshot.copyWith(m_features));
    PlicoraDisplayFeatures published = displayFeatures();
    if (published != m_published) {
        m_published = std::move(published);
        emit displayFeaturesChanged();
    }
}

PlicoraDisplayFeatures PlicoraProvider::displayFeatures() const
{
    return m_features.isEmpty() ? m_viewFeatures : m_features;
}

void PlicoraProvider::setBridgeMode(DisplayFeatureBridgeMode mode)
{
    if (mode == m_bridgeMode)
        return;
    m_bridgeMode = mode;
    apply(m_snapshot);
}

void PlicoraProvider::setViewDisplayFeatures(PlicoraDisplayFeatures features)
{
    if (features == m_viewFeatures)
        return;
    m_viewFeatures = std::move(features);
    // The effective mode may have changed with it.
    apply(m_snapshot);
}

void PlicoraProvider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = window()->size();
    if (m_lastWindowSize && *m_lastWindowSize != size)
        refresh();
    m_lastWindowSize = size;
}
