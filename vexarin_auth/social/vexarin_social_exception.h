#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

enum class VexarinSocialErrorKind { cancelled, unavailable, failed };

// A native sign-in that did not yield a credential.
class VexarinSocialException : public std::exception {
public:
    explicit VexarinSocialException(VexarinSocialErrorKind kind, std::optional<QString> message = std::nullopt)
        : kind(kind)
        , message(std::move(message))
        , m_what(toString().toStdString())
    {
    }

    VexarinSocialErrorKind kind;
    std::optional<QString> message;

    QString toString() const
    {
        static const char *names[] = {"cancelled", "unavailable", "failed"};
        return QStringLiteral("VexarinSocialException(%1)").arg(QLatin1String(names[static_cast<int>(kind)]));
    }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};
