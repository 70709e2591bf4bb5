#pragma once

#include "vexarin_kit/api/vexarin_json.h"

#include <QString>

#include <optional>

enum class VexarinRegistrationMode { open, inviteOnly, closed };

QString toString(VexarinRegistrationMode mode);

// The account service's configuration as the screens need it.
struct VexarinAuthServerConfig {
    std::optional<QString> productName;
    VexarinRegistrationMode registration = VexarinRegistrationMode::closed;
    bool googleEnabled = false;
    std::optional<QString> googleServerClientId;
    std::optional<QString> googleIosClientId;
    bool appleEnabled = false;
    std::optional<QString> termsUrl;
    std::optional<QString> privacyUrl;
    int passwordMinLength = 8;

    // Never throws; what cannot be read takes its default.
    static VexarinAuthServerConfig fromJson(const Json &j);
};
