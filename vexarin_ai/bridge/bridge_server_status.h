#pragma once

#include <QString>

#include <optional>

namespace lumaroq {

enum class BridgeServerState { stopped, starting, running, failed };

// How far one application server got in starting. A server with no status is stopped, 0 tools.
struct BridgeServerStatus {
    BridgeServerState state = BridgeServerState::stopped;
    int toolCount = 0; // 0 unless running
    std::optional<QString> error; // set when failed

    friend bool operator==(const BridgeServerStatus &, const BridgeServerStatus &) = default;
};

} // namespace lumaroq
