# Project-wide helpers: precompiled Qt headers and test registration.

# One precompiled header set for every Qt target; building it once per target is cheap next to
# parsing QtCore in every translation unit.
function(lumaroq_pch target)
    target_precompile_headers(${target} PRIVATE
        <QtCore/QByteArray>
        <QtCore/QHash>
        <QtCore/QList>
        <QtCore/QMap>
        <QtCore/QObject>
        <QtCore/QPointer>
        <QtCore/QString>
        <QtCore/QStringList>
        <QtCore/QTimer>
        <QtCore/QUrl>
        <QtCore/QVariant>
        <nlohmann/json.hpp>
        <qcoro/qcorotask.h>
        <chrono>
        <functional>
        <memory>
        <optional>
        <utility>
        <variant>
    )
endfunction()

# lumaroq_path_definitions(<target> SOURCES <file>... DEFINITIONS <name>=<path>...)
# Defines paths of this checkout or build for the few sources that read them, not for their whole target: such a
# definition differs in every clone, and ccache would miss every unit it reached there (CI builds a fresh clone).
function(lumaroq_path_definitions target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;DEFINITIONS")
    set_property(SOURCE ${ARG_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
endfunction()

# lumaroq_add_tests(<target> [SESSION] [XVFB])
# Registers every test of a GoogleTest executable with CTest. SESSION runs the executable inside its
# own D-Bus session with an unlocked keyring; XVFB adds a private X server.
function(lumaroq_add_tests target)
    cmake_parse_arguments(ARG "SESSION;XVFB" "" "" ${ARGN})
    target_link_libraries(${target} PRIVATE lumaroq_testing)
    # CTest starts the executable once for each test. Position-independent, it spent most of each start on the
    # loader's relocations of the sanitizers' data (eleven million in the application's tests) and on the pages
    # they copied; linked at a fixed address, those are resolved once, by the linker.
    target_link_options(${target} PRIVATE -no-pie)
    set(wrapper)
    if(ARG_SESSION OR ARG_XVFB)
        set(wrapper "${PROJECT_SOURCE_DIR}/scripts/with-session.sh")
        if(ARG_XVFB)
            list(APPEND wrapper --xvfb)
        endif()
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${wrapper}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            TIMEOUT 120
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMAROQ_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    )
endfunction()
