#include "vexarin_ai/bridge/mcp/bridge_servers.h"

#include <QFile>
#include <QRegularExpression>

namespace lumaroq {

namespace {

// The token is 64 digits; anything far larger is not a token file and is not read whole.
constexpr qint64 kTokenFileLimit = 64 * 1024;

} // namespace

bool BridgeServerSpec::isUnreachableError(const QString &text) const
{
    for (const QString &pattern : unreachablePatterns) {
        if (text.contains(pattern, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QStringList BridgeServerSpec::uvArguments() const
{
    return {
        QStringLiteral("tool"),   QStringLiteral("run"),  QStringLiteral("--no-config"),
        QStringLiteral("--python"), python,               QStringLiteral("--from"),
        package + QStringLiteral("==") + version,         command,
    };
}

ServerEnvironment BridgeServerSpec::environment(const BridgePaths &paths) const
{
    ServerEnvironment variables;
    variables.insert(QStringLiteral("UV_CACHE_DIR"), paths.join(paths.dataDir, QStringLiteral("cache")));
    variables.insert(QStringLiteral("UV_PYTHON_INSTALL_DIR"), paths.join(paths.dataDir, QStringLiteral("python")));
    variables.insert(QStringLiteral("UV_PYTHON_PREFERENCE"), QStringLiteral("only-managed"));
    variables.insert(QStringLiteral("UV_NO_PROGRESS"), QStringLiteral("1"));
    variables.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        variables.insert(it.key(), it.value());
    if (tokenEnvironment) {
        const ServerEnvironment token = tokenEnvironment(paths);
        for (auto it = token.cbegin(); it != token.cend(); ++it)
            variables.insert(it.key(), it.value());
    }
    return variables;
}

ServerEnvironment sketchupTokenEnvironment(const BridgePaths &paths)
{
    if (!paths.appData || paths.appData->isEmpty())
        return {};
    QFile file(paths.join(paths.join(*paths.appData, QStringLiteral("MCPforSketchUp")), QStringLiteral("auth_token")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kTokenFileLimit + 1);
    if (bytes.size() > kTokenFileLimit)
        return {};
    const QString token = QString::fromUtf8(bytes).trimmed();
    static const QRegularExpression hex(QStringLiteral("\\A[0-9A-Fa-f]{64}\\z"));
    if (!hex.match(token).hasMatch())
        return {};
    return {{QStringLiteral("SKETCHUP_MCP_TOKEN"), token}};
}

} // namespace lumaroq
