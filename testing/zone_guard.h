#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace lumaroq::test {

// Runs a test in one time zone (a TZ name such as "Europe/Berlin") and puts the old one back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace lumaroq::test
