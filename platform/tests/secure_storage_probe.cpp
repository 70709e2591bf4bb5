// A separate process that signs in or restores a session over the platform's secure store, so that
// tests can show a credential surviving the end of the process that stored it.
//
//   secure_storage_probe sign-in ACCOUNT ACCESS REFRESH EXPIRES_MS
//   secure_storage_probe restore ACCOUNT ACCESS REFRESH EXPIRES_MS
//
// Exit codes: 0 done (for restore: the stored credential matches), 1 usage, 2 the store failed,
// 3 restored, but not the expected credential, 4 nothing restored.
#include "platform/secure_storage/secure_storage.h"
#include "vexarin_kit/session/vexarin_secure_store.h"
#include "vexarin_kit/session/vexarin_session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<int> probe(QString command, VexarinCredential expected)
{
    VexarinSession session({.store = std::make_shared<VexarinSecureStore>(lumaroq::createSecureStorage())});
    try {
        if (command == QLatin1String("sign-in")) {
            auto credential = makeVexarinCredential(expected);
            co_await session.signIn(credential);
            co_return 0;
        }
        co_await session.restore();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        co_return 2;
    }
    const auto restored = session.credential();
    if (!restored)
        co_return 4;
    const bool same = restored->accessToken == expected.accessToken && restored->accountId == expected.accountId
        && restored->refreshToken == expected.refreshToken && restored->expiresAt == expected.expiresAt;
    std::printf("%s: %s\n", qPrintable(restored->toString()), same ? "as stored" : "different");
    co_return same ? 0 : 3;
}

QCoro::Task<> run(QString command, VexarinCredential expected, int *exitCode, QEventLoop *loop)
{
    *exitCode = co_await probe(std::move(command), std::move(expected));
    loop->quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 || (args[1] != QLatin1String("sign-in") && args[1] != QLatin1String("restore"))) {
        std::fprintf(stderr, "usage: %s sign-in|restore ACCOUNT ACCESS REFRESH EXPIRES_MS\n", argv[0]);
        return 1;
    }
    VexarinCredential expected;
    expected.accountId = args[2];
    expected.accessToken = args[3];
    expected.refreshToken = args[4];
    expected.expiresAt = QDateTime::fromMSecsSinceEpoch(args[5].toLongLong(), Qt::UTC);

    int exitCode = -1;
    QEventLoop loop;
    auto task = run(args[1], expected, &exitCode, &loop);
    if (exitCode < 0)
        loop.exec();
    return exitCode;
}
