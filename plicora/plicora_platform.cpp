#include "plicora/plicora_platform.h"

#include "plicora/method_channel_plicora.h"

namespace {
std::shared_ptr<PlicoraPlatform> &current()
{
    static std::shared_ptr<PlicoraPlatform> platform;
    return platform;
}
} // namespace

std::shared_ptr<PlicoraPlatform> PlicoraPlatform::instance()
{
    auto &platform = current();
    if (!platform)
        platform = std::make_shared<MethodChannelPlicora>();
    return platform;
}

void PlicoraPlatform::setInstance(std::shared_ptr<PlicoraPlatform> platform)
{
    current() = std::move(platform);
}
