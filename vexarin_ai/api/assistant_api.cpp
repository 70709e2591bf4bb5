#include "vexarin_ai/api/assistant_api.h"

#include "vexarin_ai/api/assistant_errors.h"
#include "vexarin_ai/api/assistant_paths.h"
#include "vexarin_ai/api/http_transport.h"
#include "vexarin_ai/api/records/record_json.h"

#include <QRegularExpression>

#include <functional>

namespace lumaroq {

namespace {

const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kPatch = QStringLiteral("PATCH");
const QString kDelete = QStringLiteral("DELETE");

QString segment(const QString &id)
{
    return assistantPathSegment(id);
}

// Sends the request, and once more when it was refused for terms that have been accepted since.
// The client and the gate are passed as pointers, as a coroutine keeps no reference parameters; they
// are used after the call only for a terms refusal, which a closed client never gives.
template<typename T>
QCoro::Task<T> guard(VexarinApiClient *client, TermsGate *gate, std::function<QCoro::Task<T>()> send)
{
    bool asked = false;
    while (true) {
        const VexarinCredentialPtr attempted = client->source().credential();
        std::optional<VexarinApiException> failure;
        try {
            auto pending = send();
            co_return co_await std::move(pending);
        } catch (const VexarinApiException &e) {
            failure = AssistantErrors::normalize(e);
        }
        // Anything but a terms refusal goes to the caller untouched: a call still out when the program
        // closes its client comes back as such a failure, and the client is no longer there to ask.
        if (asked || !AssistantTermsRequired::of(*failure))
            throw *failure;
        asked = true;
        auto question = termsAccepted(*gate, client->source(), *failure, attempted);
        if (!co_await std::move(question))
            throw *failure;
    }
}

// A project id in a body: a whole decimal number goes as a JSON number, anything else as a text.
Json projectIdValue(const QString &id)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
    if (wholeNumber.match(id).hasMatch()) {
        bool fits = false;
        const qint64 number = id.toLongLong(&fits);
        // A number beyond 64 bits would lose digits as a JSON number.
        if (fits)
            return number;
    }
    return json::str(id);
}

// A list read from the data, or from its "items" when the data is an object and `items` allows it.
template<typename T>
QList<T> listFrom(const Json &data, bool items)
{
    if (items && data.is_object())
        return recordjson::listOf<T>(json::member(data, "items"));
    return recordjson::listOf<T>(data);
}

QString newIdFrom(const Json &data)
{
    return data.is_object() ? json::text(json::member(data, "id")) : QString();
}

VexarinBody uploadOf(QString partName, QByteArray bytes, QString fileName)
{
    MultipartForm form;
    form.files.append(MultipartFile {std::move(partName), std::move(bytes), std::move(fileName)});
    return VexarinBody {std::any(std::move(form))};
}

} // namespace

AssistantApi::AssistantApi(VexarinApiClient &client, QNetworkAccessManager &http, TermsGate &termsGate)
    : m_client(client)
    , m_http(http)
    , m_termsGate(termsGate)
{
}

QCoro::Task<Json> AssistantApi::data(QString method, QString path, VexarinBody body, VexarinQuery query)
{
    VexarinApiClient *client = &m_client;
    std::function<QCoro::Task<Json>()> send = [client, method, path, body, query]() -> QCoro::Task<Json> {
        VexarinCall call {.body = body, .query = query};
        return client->json(method, path, std::move(call));
    };
    auto pending = guard<Json>(client, &m_termsGate, std::move(send));
    const Json value = co_await std::move(pending);
    co_return VexarinApiClient::unwrap(value);
}

QCoro::Task<> AssistantApi::accepted(QString method, QString path, VexarinBody body)
{
    VexarinApiClient *client = &m_client;
    std::function<QCoro::Task<VexarinResponse>()> send = [client, method, path, body]() {
        VexarinCall call {.body = body};
        return client->send(method, path, std::move(call));
    };
    auto pending = guard<VexarinResponse>(client, &m_termsGate, std::move(send));
    co_await std::move(pending);
}

QCoro::Task<Me> AssistantApi::me()
{
    auto pending = data(kGet, QStringLiteral("/assistant/me"));
    co_return Me::fromJson(co_await std::move(pending));
}

QCoro::Task<QList<Project>> AssistantApi::projects()
{
    auto pending = data(kGet, QStringLiteral("/assistant/projects"));
    co_return listFrom<Project>(co_await std::move(pending), true);
}

QCoro::Task<Project> AssistantApi::project(QString projectId)
{
    auto pending = data(kGet, QStringLiteral("/assistant/projects/") + segment(projectId));
    co_return Project::fromJson(co_await std::move(pending));
}

QCoro::Task<Project> AssistantApi::createProject(QString name)
{
    Json body = Json::object();
    body["name"] = json::str(name);
    auto pending = data(kPost, QStringLiteral("/assistant/projects"), std::move(body));
    co_return Project::fromJson(co_await std::move(pending));
}

QCoro::Task<Project> AssistantApi::updateProject(QString projectId, std::optional<QString> name,
                                                 std::optional<QString> instructions)
{
    const QString path = QStringLiteral("/assistant/projects/") + segment(projectId);
    Json body = Json::object();
    if (name)
        body["name"] = json::str(*name);
    if (instructions)
        body["instructions"] = instructions->trimmed().isEmpty() ? Json(nullptr) : Json(json::str(*instructions));
    auto pending = data(kPatch, path, std::move(body));
    co_return Project::fromJson(co_await std::move(pending));
}

QCoro::Task<> AssistantApi::deleteProject(QString projectId)
{
    auto pending = accepted(kDelete, QStringLiteral("/assistant/projects/") + segment(projectId));
    co_await std::move(pending);
}

QCoro::Task<ProjectFile> AssistantApi::uploadProjectFile(QString projectId, QByteArray bytes, QString fileName)
{
    const QString path = QStringLiteral("/assistant/projects/%1/files").arg(segment(projectId));
    auto pending = data(kPost, path, uploadOf(QStringLiteral("file"), std::move(bytes), std::move(fileName)));
    co_return ProjectFile::fromJson(co_await std::move(pending));
}

QCoro::Task<> AssistantApi::deleteProjectFile(QString projectId, QString fileId)
{
    const QString path = QStringLiteral("/assistant/projects/%1/files/%2").arg(segment(projectId), segment(fileId));
    auto pending = accepted(kDelete, path);
    co_await std::move(pending);
}

QCoro::Task<ConversationPage> AssistantApi::conversations(std::optional<QString> cursor, bool archived,
                                                          std::optional<QString> projectId)
{
    VexarinQuery query;
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    if (archived)
        query.append({QStringLiteral("archived"), QStringLiteral("1")});
    if (projectId)
        query.append({QStringLiteral("project_id"), *projectId});
    auto pending = data(kGet, QStringLiteral("/assistant/conversations"), {}, std::move(query));
    co_return ConversationPage::fromJson(co_await std::move(pending));
}

QCoro::Task<Conversation> AssistantApi::conversation(QString conversationId)
{
    auto pending = data(kGet, QStringLiteral("/assistant/conversations/") + segment(conversationId));
    co_return Conversation::fromJson(co_await std::move(pending));
}

QCoro::Task<QString> AssistantApi::createConversation(std::optional<QString> projectId)
{
    VexarinBody body;
    if (projectId)
        body = Json::object({{"project_id", projectIdValue(*projectId)}});
    auto pending = data(kPost, QStringLiteral("/assistant/conversations"), std::move(body));
    co_return newIdFrom(co_await std::move(pending));
}

QCoro::Task<ConversationSummary> AssistantApi::updateConversation(QString conversationId, std::optional<QString> title,
                                                                  std::optional<bool> pinned,
                                                                  std::optional<bool> archived)
{
    const QString path = QStringLiteral("/assistant/conversations/") + segment(conversationId);
    Json body = Json::object();
    if (title)
        body["title"] = json::str(*title);
    if (pinned)
        body["pinned"] = *pinned;
    if (archived)
        body["archived"] = *archived;
    auto pending = data(kPatch, path, std::move(body));
    co_return ConversationSummary::fromJson(co_await std::move(pending));
}

QCoro::Task<ConversationSummary> AssistantApi::moveConversation(QString conversationId,
                                                                std::optional<QString> projectId)
{
    const QString path = QStringLiteral("/assistant/conversations/") + segment(conversationId);
    Json body = Json::object({{"project_id", projectId ? projectIdValue(*projectId) : Json(nullptr)}});
    auto pending = data(kPatch, path, std::move(body));
    co_return ConversationSummary::fromJson(co_await std::move(pending));
}

QCoro::Task<> AssistantApi::deleteConversation(QString conversationId)
{
    auto pending = accepted(kDelete, QStringLiteral("/assistant/conversations/") + segment(conversationId));
    co_await std::move(pending);
}

QCoro::Task<QString> AssistantApi::forkConversation(QString conversationId, QString messageId)
{
    const QString path = QStringLiteral("/assistant/conversations/%1/fork").arg(segment(conversationId));
    Json body = Json::object({{"message_id", json::str(messageId)}});
    auto pending = data(kPost, path, std::move(body));
    co_return newIdFrom(co_await std::move(pending));
}

QCoro::Task<UndoneTurn> AssistantApi::undoLastTurn(QString conversationId)
{
    auto pending = data(kPost, QStringLiteral("/assistant/conversations/%1/undo").arg(segment(conversationId)));
    co_return UndoneTurn::fromJson(co_await std::move(pending));
}

QCoro::Task<Attachment> AssistantApi::uploadAttachment(QString conversationId, QByteArray bytes, QString fileName)
{
    const QString path = QStringLiteral("/assistant/conversations/%1/attachments").arg(segment(conversationId));
    auto pending = data(kPost, path, uploadOf(QStringLiteral("file"), std::move(bytes), std::move(fileName)));
    co_return Attachment::fromJson(co_await std::move(pending));
}

QCoro::Task<Task> AssistantApi::task(QString taskId)
{
    auto pending = data(kGet, QStringLiteral("/assistant/tasks/") + segment(taskId));
    co_return Task::fromJson(co_await std::move(pending));
}

QCoro::Task<Task> AssistantApi::approve(QString approvalId)
{
    auto pending = data(kPost, QStringLiteral("/assistant/approvals/%1/approve").arg(segment(approvalId)));
    co_return Task::fromJson(co_await std::move(pending));
}

QCoro::Task<Task> AssistantApi::reject(QString approvalId)
{
    auto pending = data(kPost, QStringLiteral("/assistant/approvals/%1/reject").arg(segment(approvalId)));
    co_return Task::fromJson(co_await std::move(pending));
}

QCoro::Task<QByteArray> AssistantApi::fileBytes(QString fileId)
{
    VexarinApiClient *client = &m_client;
    const QString path = QStringLiteral("/assistant/files/") + segment(fileId);
    std::function<QCoro::Task<QByteArray>()> send = [client, path]() { return client->getBytes(path); };
    auto pending = guard<QByteArray>(client, &m_termsGate, std::move(send));
    co_return co_await std::move(pending);
}

QCoro::Task<ModelCatalog> AssistantApi::models()
{
    auto pending = data(kGet, QStringLiteral("/assistant/models"));
    co_return ModelCatalog::fromJson(co_await std::move(pending));
}

QCoro::Task<Transcription> AssistantApi::transcribe(QByteArray audio, QString fileName)
{
    auto pending = data(kPost, QStringLiteral("/assistant/transcriptions"),
                        uploadOf(QStringLiteral("audio"), std::move(audio), std::move(fileName)));
    co_return Transcription::fromJson(co_await std::move(pending));
}

QCoro::Task<QList<Connection>> AssistantApi::connections()
{
    auto pending = data(kGet, QStringLiteral("/assistant/connections"));
    co_return listFrom<Connection>(co_await std::move(pending), false);
}

QCoro::Task<> AssistantApi::disconnect(QString server)
{
    auto pending = accepted(kDelete, QStringLiteral("/assistant/connections/") + segment(server));
    co_await std::move(pending);
}

QCoro::Task<QList<Recipe>> AssistantApi::recipes()
{
    auto pending = data(kGet, QStringLiteral("/assistant/recipes"));
    co_return listFrom<Recipe>(co_await std::move(pending), false);
}

QCoro::Task<Task> AssistantApi::runRecipe(QString recipeId, std::optional<Json> params, std::optional<QString> text)
{
    const QString path = QStringLiteral("/assistant/recipes/%1/run").arg(segment(recipeId));
    Json body = Json::object();
    if (params && !params->empty())
        body["params"] = std::move(*params);
    if (text && !text->isEmpty())
        body["text"] = json::str(*text);
    auto pending = data(kPost, path, std::move(body));
    co_return Task::fromJson(co_await std::move(pending));
}

QCoro::Task<QList<Memory>> AssistantApi::memories()
{
    auto pending = data(kGet, QStringLiteral("/assistant/memories"));
    co_return listFrom<Memory>(co_await std::move(pending), true);
}

QCoro::Task<Memory> AssistantApi::createMemory(QString text)
{
    Json body = Json::object({{"text", json::str(text)}});
    auto pending = data(kPost, QStringLiteral("/assistant/memories"), std::move(body));
    co_return Memory::fromJson(co_await std::move(pending));
}

QCoro::Task<Memory> AssistantApi::updateMemory(QString memoryId, QString text)
{
    const QString path = QStringLiteral("/assistant/memories/") + segment(memoryId);
    Json body = Json::object({{"text", json::str(text)}});
    auto pending = data(kPatch, path, std::move(body));
    co_return Memory::fromJson(co_await std::move(pending));
}

QCoro::Task<> AssistantApi::deleteMemory(QString memoryId)
{
    auto pending = accepted(kDelete, QStringLiteral("/assistant/memories/") + segment(memoryId));
    co_await std::move(pending);
}

QCoro::Task<AssistantSettings> AssistantApi::settings()
{
    auto pending = data(kGet, QStringLiteral("/assistant/settings"));
    co_return AssistantSettings::fromJson(co_await std::move(pending));
}

QCoro::Task<AssistantSettings> AssistantApi::updateSettings(std::optional<bool> euOnly,
                                                            std::optional<bool> contentLearning,
                                                            std::optional<bool> memory)
{
    Json body = Json::object();
    if (euOnly)
        body["eu_only"] = *euOnly;
    if (contentLearning)
        body["content_learning"] = *contentLearning;
    if (memory)
        body["memory"] = *memory;
    auto pending = data(kPatch, QStringLiteral("/assistant/settings"), std::move(body));
    co_return AssistantSettings::fromJson(co_await std::move(pending));
}

QCoro::Task<Json> AssistantApi::registerDevice(QString deviceName)
{
    Json body = Json::object({{"name", json::str(deviceName)}, {"platform", "windows"}});
    auto pending = data(kPost, QStringLiteral("/assistant/devices"), std::move(body));
    co_return co_await std::move(pending);
}

QCoro::Task<> AssistantApi::deleteDevice(QString deviceId)
{
    auto pending = accepted(kDelete, QStringLiteral("/assistant/devices/") + segment(deviceId));
    co_await std::move(pending);
}

} // namespace lumaroq
