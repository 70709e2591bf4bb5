#pragma once

#include "vexarin_ai/api/abort_signal.h"
#include "vexarin_ai/api/records/assistant_settings.h"
#include "vexarin_ai/api/chat_stream.h"
#include "vexarin_ai/api/records/attachment.h"
#include "vexarin_ai/api/records/connection.h"
#include "vexarin_ai/api/records/conversation.h"
#include "vexarin_ai/api/records/conversation_summary.h"
#include "vexarin_ai/api/records/me.h"
#include "vexarin_ai/api/records/memory.h"
#include "vexarin_ai/api/records/model_catalog.h"
#include "vexarin_ai/api/records/project.h"
#include "vexarin_ai/api/records/recipe.h"
#include "vexarin_ai/api/records/task.h"
#include "vexarin_ai/api/terms_gate.h"
#include "vexarin_ai/api/records/transcription.h"
#include "vexarin_ai/api/records/undone_turn.h"
#include "vexarin_kit/api/vexarin_api_client.h"
#include "vexarin_kit/api/vexarin_json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace lumaroq {

// The one client of the assistant service for the signed-in user's session. Every plain call goes
// through the kit's API client, with the service's error body read into the failure; a call refused
// until changed terms are accepted waits for the one terms page and is sent once more after
// acceptance. It keeps no state; every attempt reads the session's credential afresh.
//
// Failures are VexarinApiExceptions, except a VexarinArgumentError for an id that cannot be put in
// a path (see assistantPathSegment). The API client, the HTTP client and the gate must outlive every
// call, as they do in the application (all three live as long as the process).
class AssistantApi {
public:
    AssistantApi(VexarinApiClient &client, QNetworkAccessManager &http, TermsGate &termsGate);

    VexarinApiClient &client() const { return m_client; }
    QNetworkAccessManager &http() const { return m_http; }
    TermsGate &termsGate() const { return m_termsGate; }

    QCoro::Task<Me> me();

    QCoro::Task<QList<Project>> projects();
    QCoro::Task<Project> project(QString projectId);
    QCoro::Task<Project> createProject(QString name);
    // Instructions of only white space clear them.
    QCoro::Task<Project> updateProject(QString projectId, std::optional<QString> name = std::nullopt,
                                       std::optional<QString> instructions = std::nullopt);
    QCoro::Task<> deleteProject(QString projectId);
    QCoro::Task<ProjectFile> uploadProjectFile(QString projectId, QByteArray bytes, QString fileName);
    QCoro::Task<> deleteProjectFile(QString projectId, QString fileId);

    QCoro::Task<ConversationPage> conversations(std::optional<QString> cursor = std::nullopt, bool archived = false,
                                                std::optional<QString> projectId = std::nullopt);
    QCoro::Task<Conversation> conversation(QString conversationId);
    // The new conversation's id; empty when the service named none.
    QCoro::Task<QString> createConversation(std::optional<QString> projectId = std::nullopt);
    QCoro::Task<ConversationSummary> updateConversation(QString conversationId,
                                                        std::optional<QString> title = std::nullopt,
                                                        std::optional<bool> pinned = std::nullopt,
                                                        std::optional<bool> archived = std::nullopt);
    // No project takes the conversation out of every project.
    QCoro::Task<ConversationSummary> moveConversation(QString conversationId, std::optional<QString> projectId);
    QCoro::Task<> deleteConversation(QString conversationId);
    // The new conversation's id, as for createConversation.
    QCoro::Task<QString> forkConversation(QString conversationId, QString messageId);
    QCoro::Task<UndoneTurn> undoLastTurn(QString conversationId);
    QCoro::Task<Attachment> uploadAttachment(QString conversationId, QByteArray bytes, QString fileName);

    QCoro::Task<Task> task(QString taskId);
    QCoro::Task<Task> approve(QString approvalId);
    QCoro::Task<Task> reject(QString approvalId);
    // The raw body: a generated file is no JSON.
    QCoro::Task<QByteArray> fileBytes(QString fileId);

    QCoro::Task<ModelCatalog> models();
    QCoro::Task<Transcription> transcribe(QByteArray audio, QString fileName);

    QCoro::Task<QList<Connection>> connections();
    QCoro::Task<> disconnect(QString server);

    QCoro::Task<QList<Recipe>> recipes();
    // params: a JSON object from parameter name to value, in the form's order.
    QCoro::Task<Task> runRecipe(QString recipeId, std::optional<Json> params = std::nullopt,
                                std::optional<QString> text = std::nullopt);

    QCoro::Task<QList<Memory>> memories();
    QCoro::Task<Memory> createMemory(QString text);
    QCoro::Task<Memory> updateMemory(QString memoryId, QString text);
    QCoro::Task<> deleteMemory(QString memoryId);

    QCoro::Task<AssistantSettings> settings();
    QCoro::Task<AssistantSettings> updateSettings(std::optional<bool> euOnly = std::nullopt,
                                                  std::optional<bool> contentLearning = std::nullopt,
                                                  std::optional<bool> memory = std::nullopt);

    // The unwrapped answer as it is; the device service reads the device and its token from it.
    QCoro::Task<Json> registerDevice(QString deviceName);
    QCoro::Task<> deleteDevice(QString deviceId);

    // The turn-producing operations answer with a stream of chat events (see ChatStream); nothing is
    // sent until the stream is read. The abort signal ends the request at any stage.
    ChatStream sendMessage(QString conversationId, QString content, QStringList attachmentIds = {},
                           std::optional<QString> model = std::nullopt, AbortSignal abort = {});
    ChatStream editMessage(QString conversationId, QString messageId, QString content, AbortSignal abort = {});
    ChatStream regenerate(QString messageId, AbortSignal abort = {});
    ChatStream retryStronger(QString messageId, AbortSignal abort = {});

private:
    // One guarded request whose result is the unwrapped data.
    QCoro::Task<Json> data(QString method, QString path, VexarinBody body = {}, VexarinQuery query = {});
    // One guarded request whose data is ignored.
    QCoro::Task<> accepted(QString method, QString path, VexarinBody body = {});

    VexarinApiClient &m_client;
    QNetworkAccessManager &m_http;
    TermsGate &m_termsGate;
};

} // namespace lumaroq
