#include "runner/instance_name.h"

namespace lumaroq {

std::uint64_t instancePathHash(std::u16string_view path)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](unsigned byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (char16_t unit : path) {
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
        mix(unit & 0xffu);
        mix(unit >> 8);
    }
    return hash;
}

std::u16string BuildInstanceMutexName(std::u16string_view path)
{
    std::u16string name(instanceNamePrefix);
    for (const char digit : std::to_string(instancePathHash(path)))
        name.push_back(char16_t(digit));
    return name;
}

} // namespace lumaroq
