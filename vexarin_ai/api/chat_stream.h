#pragma once

#include "vexarin_ai/api/abort_signal.h"
#include "vexarin_ai/api/chat_event.h"
#include "vexarin_ai/api/sse_parser.h"
#include "vexarin_ai/api/terms_gate.h"

#include "vexarin_kit/api/vexarin_api_client.h"

#include <qcoro/qcoroasyncgenerator.h>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace lumaroq {

// A streamed answer is a QCoro::AsyncGenerator<ChatEvent>, the one stream abstraction of the
// program:
// - nothing is sent until the consumer first awaits begin();
// - each event is handed over before the body is read further, and the reply's read buffer is
//   bounded, so a consumer that does not ask for the next event holds back the network instead of
//   collecting the answer in memory;
// - what has come in already is read a chunk at a time, with a turn of the event loop between two
//   chunks, so that the window answers while a large burst is read;
// - a consumer that stops (destroys the generator between events) closes the response body at
//   once; firing the abort signal ends the request at any stage, and the stream then fails offline.
// Failures arrive as exceptions from begin() and ++it: VexarinApiException (offline, timeout, the
// refused request's http failure, or invalidResponse for a line or event longer than the options'
// limit, which closes the body as soon as it is seen), or SseDecodeError for a body that is not UTF-8.
using ChatStream = QCoro::AsyncGenerator<ChatEvent>;

struct ChatStreamOptions {
    using StartTimer = std::function<std::shared_ptr<void>(std::chrono::milliseconds limit, std::function<void()> expired)>;

    std::chrono::milliseconds headTimeout = std::chrono::seconds(30); // for the response head only
    qint64 readBufferSize = 64 * 1024;
    qsizetype maxEventLength = SseParser::defaultMaxLength; // UTF-16 code units of one line or event
    // Starts the wait of a limit: `expired` runs once it has passed, unless the handle it gives was
    // dropped first. Empty: a timer of the stream's own; tests give waits on a clock they move.
    StartTimer startTimer;
};

// POSTs `body` ({} when null) to `path` under the client's base URL and yields the chat events of the
// answer. Sent on the HTTP client itself, not through the pluggable transport, with the client's
// credential source, language and refresh callbacks: a 401 is refreshed once (this call's own
// refresh), a terms refusal asks the gate once, so the request goes out at most three times, and
// never again by the HTTP client's own choice (sendHttpRequest): a connection that closes before the
// head fails the stream offline.
ChatStream openChatStream(VexarinApiClient *client, QNetworkAccessManager *http, TermsGate *terms, QString path,
                          Json body, AbortSignal abort, ChatStreamOptions options = {});

} // namespace lumaroq
