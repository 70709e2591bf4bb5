#include "plicora/method_channel_plicora.h"

#include "plicora/plicora_codec.h"
#include "plicora/plicora_format_error.h"
#include "plicora/plicora_log.h"

#include "channels/channel_failure.h"
#include "channels/channel_missing_handler.h"

#include <QMetaType>

using lumaroq::ChannelFailure;
using lumaroq::ChannelListener;
using lumaroq::ChannelMissingHandler;

const QString MethodChannelPlicora::methodChannelName = QStringLiteral("plicora/methods");
const QString MethodChannelPlicora::eventChannelName = QStringLiteral("plicora/events");

MethodChannelPlicora::MethodChannelPlicora(lumaroq::ChannelMessenger &messenger)
    : m_state(std::make_shared<State>(State{lumaroq::MethodChannel(methodChannelName, messenger),
                                            lumaroq::EventChannel(eventChannelName, messenger), nullptr, nullptr, 0}))
{
}

MethodChannelPlicora::~MethodChannelPlicora() = default;

QCoro::Task<PlicoraData> MethodChannelPlicora::read(lumaroq::MethodChannel methods)
{
    QVariant answer;
    QString method = QStringLiteral("getSnapshot");
    try {
        answer = co_await methods.invokeMethod(std::move(method));
    } catch (const ChannelMissingHandler &) {
        co_return PlicoraData::unsupported();
    } catch (const ChannelFailure &) {
        co_return PlicoraData::unsupported();
    }
    co_return PlicoraCodec::decodeSnapshot(answer);
}

QCoro::Task<PlicoraData> MethodChannelPlicora::getSnapshot()
{
    return read(m_state->methods);
}

PlicoraEventSource &MethodChannelPlicora::events()
{
    if (!m_state->source) {
        std::weak_ptr<State> weak = m_state;
        m_state->source = std::make_unique<PlicoraEventSource>(
            [weak] {
                if (auto state = weak.lock())
                    start(weak, ++state->generation);
            },
            [weak] {
                if (auto state = weak.lock()) {
                    ++state->generation;
                    stop(*state);
                }
            });
    }
    return *m_state->source;
}

QCoro::Task<> MethodChannelPlicora::start(std::weak_ptr<State> weak, quint64 generation)
{
    std::optional<lumaroq::MethodChannel> methods;
    if (auto state = weak.lock())
        methods = state->methods;
    if (!methods)
        co_return;
    PlicoraData snapshot;
    try {
        snapshot = co_await read(std::move(*methods));
    } catch (...) {
        plicoraReportError(QStringLiteral("while reading the hinge snapshot"), std::current_exception());
        co_return;
    }
    auto state = weak.lock();
    if (!state || state->source->isClosed())
        co_return;
    // Every listener left while the snapshot was read (and perhaps a new one started again):
    // subscribing now would leave a channel subscription that nobody cancels.
    if (state->generation != generation)
        co_return;

    const PlicoraCapabilities &caps = snapshot.capabilities;
    if (!caps.isPlicora && caps.supportLevel != PlicoraSupportLevel::unknown) {
        state->source->close();
        co_return;
    }
    state->source->add(snapshot);
    if (state->source->isClosed() || state->generation != generation)
        co_return;

    ChannelListener listener;
    listener.onEvent = [weak](const QVariant &event) {
        const int type = event.metaType().id();
        if (type != QMetaType::QVariantMap && type != QMetaType::QVariantHash)
            return;
        auto state = weak.lock();
        if (!state || state->source->isClosed())
            return;
        try {
            state->source->add(PlicoraCodec::decodeSnapshot(event));
        } catch (const PlicoraFormatError &error) {
            plicoraReportError(QStringLiteral("while decoding a hinge event"), QString::fromUtf8(error.what()));
        }
    };
    listener.onError = [](const ChannelFailure &failure) {
        plicoraReportError(QStringLiteral("while receiving hinge events"), failure.toString());
    };
    listener.onDone = [weak] {
        if (auto state = weak.lock()) {
            state->source->close();
            stop(*state);
        }
    };
    state->subscription = state->events.listen(std::move(listener));
}

void MethodChannelPlicora::stop(State &state)
{
    // Moved out first: cancelling may call back into the state.
    auto subscription = std::move(state.subscription);
    subscription.reset();
}
