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

# lumaroq_late_library(<name> <plug-in source> <library>...)
# A library of the program's own that the application loads at its first use (platform/late_library/): a Qt plug-in
# module in data/ beside the application library, holding the libraries given with every symbol of theirs kept inside.
function(lumaroq_late_library name source)
    add_library(${name} MODULE ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/runner/data"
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
    # Nearly every test includes these; in the precompiled header, a batch no longer parses them. A target without a
    # precompiled header has too few units to pay for one.
    get_target_property(precompiled ${target} PRECOMPILE_HEADERS)
    if(precompiled)
        target_precompile_headers(${target} PRIVATE
            <gtest/gtest.h>
            <QtTest/QSignalSpy>
            <QtTest/QTest>
            <QtWidgets/QApplication>
            <QtWidgets/QLabel>
            <QtWidgets/QPushButton>
            <QtWidgets/QWidget>
        )
    endif()
    set(wrapper)
    if(ARG_SESSION OR ARG_XVFB)
        set(wrapper "${PROJECT_SOURCE_DIR}/scripts/with-session.sh")
        if(ARG_XVFB)
            list(APPEND wrapper --xvfb)
        endif()
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${wrapper}")
    endif()
    # The time-out only catches a test that hangs: the heaviest tests take some 20 s on an idle machine under the
    # sanitizers and several times that beside a full suite and other work, which must not fail them.
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            TIMEOUT 360
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMAROQ_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    )
endfunction()

# lumaroq_batch_sources(<directory>)
# Compiles the C++ sources of every target under <directory> in batches: each batch is one translation unit that
# includes up to LUMAROQ_BATCH_SIZE sources of one folder, so that the Qt, JSON and test headers are parsed, and their
# templates generated, once a batch rather than once a source. Called once all targets have their sources. CMake's own
# unity build names its sources by absolute path, which differs in every clone, so that ccache would miss each batch in a
# fresh clone; these batches name them from the repository root instead. A source with definitions or options of its
# own, or marked SKIP_UNITY_BUILD_INCLUSION, is compiled alone.
set(LUMAROQ_BATCH_SIZE 6 CACHE STRING "Sources compiled together in one translation unit (1: each alone)")

# lumaroq_compile_alone(<target> <source>...)
# Keeps sources out of the batches of <target>, for sources whose file-local names clash with another's of the folder.
function(lumaroq_compile_alone target)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(lumaroq_batch_sources directory)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        lumaroq_batch_sources("${subdirectory}")
    endforeach()
    if(LUMAROQ_BATCH_SIZE LESS_EQUAL 1)
        return()
    endif()
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        _lumaroq_batch_target(${target} "${directory}")
    endforeach()
endfunction()

function(_lumaroq_batch_target target directory)
    get_target_property(sources ${target} SOURCES)
    set(folders)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${directory}" NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_source)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_build)
        if(NOT in_source OR in_build)
            continue()
        endif()
        # A source that another target of its folder batches already is a header there: batch it here too.
        get_property(batched GLOBAL PROPERTY _LUMAROQ_BATCHED)
        set(shared FALSE)
        if("${directory}|${path}" IN_LIST batched)
            set(shared TRUE)
        endif()
        set(alone FALSE)
        set(properties COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES GENERATED
                       SKIP_UNITY_BUILD_INCLUSION SKIP_PRECOMPILE_HEADERS)
        if(NOT shared)
            list(APPEND properties HEADER_FILE_ONLY)
        endif()
        foreach(property IN LISTS properties)
            get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
            if(value)
                set(alone TRUE)
            endif()
        endforeach()
        if(alone)
            continue()
        endif()
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
        cmake_path(GET relative PARENT_PATH folder)
        string(MAKE_C_IDENTIFIER "${folder}" key)
        if(NOT DEFINED members_${key})
            list(APPEND folders "${folder}")
        endif()
        list(APPEND members_${key} "${relative}")
    endforeach()

    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batches)
    foreach(folder IN LISTS folders)
        string(MAKE_C_IDENTIFIER "${folder}" key)
        list(LENGTH members_${key} count)
        set(start 0)
        while(start LESS count)
            list(SUBLIST members_${key} ${start} ${LUMAROQ_BATCH_SIZE} members)
            math(EXPR start "${start} + ${LUMAROQ_BATCH_SIZE}")
            list(LENGTH members size)
            list(GET members 0 first)
            get_property(batched GLOBAL PROPERTY _LUMAROQ_BATCHED)
            if(size LESS 2 AND NOT "${directory}|${PROJECT_SOURCE_DIR}/${first}" IN_LIST batched)
                continue()
            endif()
            cmake_path(GET first STEM stem)
            set(batch "${binary_dir}/${target}_batches/${key}_${stem}.cpp")
            set(content "// Generated: compiles these sources as one translation unit.\n")
            foreach(member IN LISTS members)
                string(APPEND content "#include \"${member}\"\n")
                set_source_files_properties("${PROJECT_SOURCE_DIR}/${member}" TARGET_DIRECTORY ${target}
                    PROPERTIES HEADER_FILE_ONLY ON)
                set_property(GLOBAL APPEND PROPERTY _LUMAROQ_BATCHED "${directory}|${PROJECT_SOURCE_DIR}/${member}")
            endforeach()
            # Written only when it changes, so that a new configure rebuilds nothing.
            file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
            list(APPEND batches "${batch}")
        endwhile()
    endforeach()
    if(batches)
        target_sources(${target} PRIVATE ${batches})
        # One source's names in an anonymous namespace are seen by the next: g++ warns of each type that uses them.
        set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES
            COMPILE_OPTIONS -Wno-subobject-linkage SKIP_AUTOGEN ON)
    endif()
endfunction()
