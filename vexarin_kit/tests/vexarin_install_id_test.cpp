#include "vexarin_kit/session/vexarin_install_id.h"

#include "platform/secure_storage/in_memory_secure_storage.h"
#include "testing/async_test.h"
#include "vexarin_kit/session/vexarin_secure_store.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using lumaroq::InMemorySecureStorage;
using lumaroq::test::await;
using Op = InMemorySecureStorage::Operation;

namespace {

const QString key = QStringLiteral("vexarin.auth.device_id");

QCoro::Task<QString> valueOf(VexarinSharedFuture<QString> future)
{
    co_return co_await future;
}

bool isUuid(const QString &text)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return uuid.match(text).hasMatch();
}

} // namespace

TEST(VexarinInstallIdTest, ReadsOrMakesTheIdOnce)
{
    struct Case {
        const char *why;
        std::optional<QString> stored;
        bool readFails;
        bool writeFails;
        bool keepsStored;  // the stored id is the answer
        bool storesNewId;  // a new id is written and kept
    };
    const Case cases[] = {
        {"a stored id", QStringLiteral("stored-id"), false, false, true, false},
        {"nothing stored", std::nullopt, false, false, false, true},
        {"an empty text counts as nothing", QString(), false, false, false, true},
        {"a failing read gives an id that is not stored", std::nullopt, true, false, false, false},
        {"a failing write still gives an id", std::nullopt, false, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto platform = std::make_shared<InMemorySecureStorage>();
        if (c.stored)
            platform->put(key, *c.stored);
        platform->setFailing(Op::read, c.readFails);
        platform->setFailing(Op::write, c.writeFails);
        VexarinInstallId installId(std::make_shared<VexarinSecureStore>(platform));

        auto first = installId.get();
        const QString id = await(valueOf(first));
        EXPECT_TRUE(installId.get() == first) << "every call shares one pending value";
        EXPECT_EQ(await(valueOf(installId.get())), id);
        EXPECT_EQ(platform->calls(Op::read), 1);

        if (c.keepsStored) {
            EXPECT_EQ(id, *c.stored);
            EXPECT_EQ(platform->calls(Op::write), 0);
        } else {
            EXPECT_TRUE(isUuid(id)) << id.toStdString();
        }
        if (c.storesNewId) {
            EXPECT_EQ(platform->entries().value(key), id);
        }
        if (c.readFails) {
            EXPECT_EQ(platform->calls(Op::write), 0) << "a store that cannot be read is not written";
        }
        if (c.readFails || c.writeFails) {
            EXPECT_FALSE(platform->entries().contains(key));
        }
    }
}

TEST(VexarinInstallIdTest, TwoInstallationsGetDifferentIds)
{
    VexarinInstallId one(std::make_shared<VexarinSecureStore>(std::make_shared<InMemorySecureStorage>()));
    VexarinInstallId two(std::make_shared<VexarinSecureStore>(std::make_shared<InMemorySecureStorage>()));
    EXPECT_NE(await(valueOf(one.get())), await(valueOf(two.get())));
    EXPECT_EQ(one.toString(), QStringLiteral("VexarinInstallId(vexarin.auth.device_id)"));
}
