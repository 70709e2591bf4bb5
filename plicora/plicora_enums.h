#pragma once

#include <QString>

#include <cstdint>

// The enumerations of the posture package, each with its name. Where a value is read from the
// platform, its word on the wire is its name.

enum class PlicoraSupportLevel { unsupported, availableNoHinge, available, unknown };
enum class HingeStatus { closed, partiallyOpen, fullyOpen, unknown };
enum class ReservedRegionKind { division, occlusion, unknown };
enum class SizeClass { compact, regular, unspecified };
enum class DisplayFeatureBridgeMode { none, cutoutsOnly, full };
enum class PlicoraAspect { capabilities, status, angle, regions, displayFeatures, sizeClasses };

QString toString(PlicoraSupportLevel level);
QString toString(HingeStatus status);
QString toString(ReservedRegionKind kind);
QString toString(SizeClass sizeClass);
QString toString(DisplayFeatureBridgeMode mode);
QString toString(PlicoraAspect aspect);

// A set of aspects: what changed between two snapshots, or what a dependent watches.
class PlicoraAspects {
public:
    PlicoraAspects() = default;
    PlicoraAspects(std::initializer_list<PlicoraAspect> aspects)
    {
        for (auto aspect : aspects)
            insert(aspect);
    }

    void insert(PlicoraAspect aspect) { m_bits |= bit(aspect); }
    bool contains(PlicoraAspect aspect) const { return (m_bits & bit(aspect)) != 0; }
    bool intersects(PlicoraAspects other) const { return (m_bits & other.m_bits) != 0; }
    bool isEmpty() const { return m_bits == 0; }
    friend bool operator==(PlicoraAspects, PlicoraAspects) = default;

private:
    static std::uint8_t bit(PlicoraAspect aspect) { return std::uint8_t(1u << static_cast<unsigned>(aspect)); }
    std::uint8_t m_bits = 0;
};
