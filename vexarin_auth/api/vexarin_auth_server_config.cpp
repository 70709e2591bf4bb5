#include "vexarin_auth/api/vexarin_auth_server_config.h"

#include "vexarin_auth/api/vexarin_auth_reading.h"

#include <cmath>

namespace {

bool enabledValue(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    return value.is_string() && value.get_ref<const std::string &>() == "true";
}

bool providerEnabled(const Json &providers, const char *name)
{
    if (providers.is_array()) {
        for (const auto &element : providers) {
            if (element.is_string() && element.get_ref<const std::string &>() == name)
                return true;
        }
        return false;
    }
    const Json &entry = json::member(providers, name);
    return enabledValue(entry.is_object() ? json::member(entry, "enabled") : entry);
}

} // namespace

QString toString(VexarinRegistrationMode mode)
{
    switch (mode) {
    case VexarinRegistrationMode::open: return QStringLiteral("open");
    case VexarinRegistrationMode::inviteOnly: return QStringLiteral("inviteOnly");
    case VexarinRegistrationMode::closed: return QStringLiteral("closed");
    }
    return QStringLiteral("closed");
}

VexarinAuthServerConfig VexarinAuthServerConfig::fromJson(const Json &j)
{
    using vexarin_auth::nonBlank;
    VexarinAuthServerConfig c;
    const Json &product = json::member(j, "product");
    c.productName = nonBlank(json::member(product, "name"));
    if (!c.productName)
        c.productName = nonBlank(json::member(j, "product_name"));

    const Json &registration = json::member(j, "registration");
    if ((registration.is_boolean() && registration.get<bool>())
        || (registration.is_string() && registration.get_ref<const std::string &>() == "open"))
        c.registration = VexarinRegistrationMode::open;
    else if (registration.is_string() && registration.get_ref<const std::string &>() == "invite_only")
        c.registration = VexarinRegistrationMode::inviteOnly;

    const Json &providers = json::member(j, "providers");
    c.googleEnabled = providerEnabled(providers, "google");
    c.appleEnabled = providerEnabled(providers, "apple");
    const Json &google = json::member(providers, "google");
    if (google.is_object()) {
        c.googleServerClientId = nonBlank(json::member(google, "server_client_id"));
        c.googleIosClientId = nonBlank(json::member(google, "ios_client_id"));
    }
    c.termsUrl = nonBlank(json::member(j, "terms_url"));
    c.privacyUrl = nonBlank(json::member(j, "privacy_url"));
    if (const auto length = vexarin_auth::wholeNumber(json::member(j, "password_min_length")); length && *length >= 1)
        c.passwordMinLength = static_cast<int>(std::min<qint64>(*length, 1 << 20));
    return c;
}
