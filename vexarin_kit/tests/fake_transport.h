#pragma once

#include "vexarin_kit/api/vexarin_credential_source.h"
#include "vexarin_kit/api/vexarin_shared_future.h"
#include "vexarin_kit/api/vexarin_transport.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A transport that answers from a script and keeps every request it was handed.
class FakeTransport {
public:
    using Handler = std::function<VexarinResponse(const VexarinRequest &)>;
    // What a held answer waits for: the test opens it with complete().
    using Gate = VexarinSharedFuture<void>;

    struct Step {
        Handler handler;
        std::chrono::milliseconds delay {0};
        Gate gate;
    };

    // Answers the next request with this status and body after an optional delay.
    void respond(int status, QByteArray body = {}, QMap<QString, QString> headers = {},
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        m_steps->push_back({[=](const VexarinRequest &) {
                                return VexarinResponse {status, headers, body};
                            },
                            delay});
    }
    void respondJson(int status, const char *json, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        respond(status, json, {{QStringLiteral("content-type"), QStringLiteral("application/json")}}, delay);
    }
    void then(Handler handler, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        m_steps->push_back({std::move(handler), delay});
    }

    // As respondJson and then, but the answer is held until the test opens the gate they return: for an
    // answer that must come only after the test has seen the state while it waits, or after another
    // answer, however late a busy machine runs the timers.
    Gate respondJsonWhenOpened(int status, const char *json)
    {
        const QMap<QString, QString> headers {{QStringLiteral("content-type"), QStringLiteral("application/json")}};
        const QByteArray body(json);
        return thenWhenOpened([=](const VexarinRequest &) { return VexarinResponse {status, headers, body}; });
    }
    Gate thenWhenOpened(Handler handler)
    {
        const Gate gate = Gate::pending();
        m_steps->push_back({std::move(handler), std::chrono::milliseconds(0), gate});
        return gate;
    }

    const std::vector<VexarinRequest> &requests() const { return *m_requests; }

    VexarinTransport transport()
    {
        auto steps = m_steps;
        auto requests = m_requests;
        return [steps, requests](VexarinRequest request) -> QCoro::Task<VexarinResponse> {
            requests->push_back(request);
            if (steps->empty())
                co_return VexarinResponse {599, {}, "no scripted response"};
            Step step = std::move(steps->front());
            steps->pop_front();
            if (step.delay.count() > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(step.delay);
                co_await timer;
            }
            if (step.gate.isValid()) {
                co_await step.gate;
                // From the event loop, as a network answer comes, not from inside the test's call that opened it.
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            }
            co_return step.handler(request);
        };
    }

private:
    std::shared_ptr<std::deque<Step>> m_steps = std::make_shared<std::deque<Step>>();
    std::shared_ptr<std::vector<VexarinRequest>> m_requests = std::make_shared<std::vector<VexarinRequest>>();
};

// A credential source that adopts refreshed credentials unless told otherwise and keeps what it
// was told.
class FakeCredentialSource : public VexarinCredentialSource {
public:
    VexarinCredentialPtr current;
    bool adoptRefreshed = true;
    std::vector<VexarinCredentialPtr> rejected;
    std::vector<std::pair<VexarinCredentialPtr, VexarinCredentialPtr>> refreshed;

    VexarinCredentialPtr credential() const override { return current; }
    QCoro::Task<> credentialRejected(VexarinCredentialPtr credential) override
    {
        rejected.push_back(credential);
        co_return;
    }
    QCoro::Task<> credentialRefreshed(VexarinCredentialPtr oldCredential, VexarinCredentialPtr newCredential) override
    {
        refreshed.emplace_back(oldCredential, newCredential);
        if (adoptRefreshed && current == oldCredential)
            current = newCredential;
        co_return;
    }
};

inline VexarinCredentialPtr credentialFor(const char *token)
{
    return makeVexarinCredential({QString::fromLatin1(token), QStringLiteral("acct-1"), QStringLiteral("r-") + token, {}});
}
