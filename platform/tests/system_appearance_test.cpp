#include "platform/desktop/system_appearance.h"

#include "testing/async_test.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

namespace {

using lumaroq::test::spin;
using lumaroq::test::spinUntil;
using namespace std::chrono_literals;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The desktop portal's settings, as far as the appearance goes, on a bus connection of its own.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(uint scheme)
        : m_scheme(scheme), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal")))
    {
        m_bus.registerObject(portalPath, this, QDBusConnection::ExportScriptableSlots);
        m_bus.registerService(portalService);
    }
    ~FakePortal() override
    {
        m_bus.unregisterService(portalService);
        m_bus.unregisterObject(portalPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    void change(const QString &ns, const QString &key, uint scheme)
    {
        if (ns == QStringLiteral("org.freedesktop.appearance") && key == QStringLiteral("color-scheme"))
            m_scheme = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << ns << key << QVariant::fromValue(QDBusVariant(scheme));
        m_bus.send(signal);
    }

    int reads = 0;

public slots:
    // As the portal's first version answers: the value inside one more variant.
    Q_SCRIPTABLE QDBusVariant Read(const QString &ns, const QString &key)
    {
        ++reads;
        if (ns != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(0))));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_scheme)));
    }

private:
    uint m_scheme;
    QDBusConnection m_bus;
};

} // namespace

namespace lumaroq {

// The desktop's preference wins over the palette's; "no preference" leaves the palette's.
TEST(SystemAppearanceTest, TakesThePortalsColourSchemeAtStart)
{
    struct Case { const char *why; uint scheme; bool paletteDark; bool dark; };
    const Case cases[] = {
        {"prefers dark", 1, false, true},
        {"prefers light", 2, true, false},
        {"no preference: the palette's dark", 0, true, true},
        {"no preference: the palette's light", 0, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        FakePortal portal(c.scheme);
        const auto appearance = createSystemAppearance(c.paletteDark);
        ASSERT_TRUE(spinUntil([&] { return portal.reads == 1; }, 20s));
        // The answer comes after the read; where it changes nothing, a wrong one has a moment to show.
        EXPECT_TRUE(spinUntil([&] { return appearance->dark() == c.dark; }));
        spin(50ms);
        EXPECT_EQ(appearance->dark(), c.dark);
    }
}

TEST(SystemAppearanceTest, FollowsTheSettingWhileRunning)
{
    FakePortal portal(2);
    const auto appearance = createSystemAppearance(false);
    int changes = 0;
    QObject::connect(appearance.get(), &SystemAppearance::changed, [&] { ++changes; });
    ASSERT_TRUE(spinUntil([&] { return portal.reads == 1; }, 20s));
    spin(50ms);
    EXPECT_FALSE(appearance->dark());
    EXPECT_EQ(changes, 0) << "light was what it said already";

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(spinUntil([&] { return changes == 1; }, 20s));
    EXPECT_TRUE(appearance->dark());

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 2);
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2);
    spin(100ms);
    EXPECT_EQ(changes, 1) << "other settings change nothing";

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
    ASSERT_TRUE(spinUntil([&] { return changes == 2; }, 20s));
    EXPECT_FALSE(appearance->dark()) << "no preference: the palette's light";
}

// Without a portal on the bus the palette's answer stands.
TEST(SystemAppearanceTest, WithoutAPortalThePaletteDecides)
{
    for (const bool paletteDark : {false, true}) {
        const auto appearance = createSystemAppearance(paletteDark);
        spin(100ms);
        EXPECT_EQ(appearance->dark(), paletteDark);
    }
}

} // namespace lumaroq

#include "system_appearance_test.moc"
