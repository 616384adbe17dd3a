# Libraries
# ---------
# Each library is a shared library assembled from layers: one object library
# per source folder. A layer sees its own folder, the folders it names with
# SEES and the public headers of the libraries it links, nothing
# else; so an include that runs against the dependency order (foundation <-
# sid/model <- sid/parsing <- pellex) does not compile.
#
# Consumers see only the public headers, through the library's own include
# folder: <build>/include/Zarvel/<Library>/ in the build tree (forwarding
# headers), <prefix>/include/Zarvel/<Library>/ once installed, both on the
# target's include path, so `#include <qzdevice.h>`, `#include <QZDevice>` and
# `#include <QtZarvel/qzdevice.h>` all work.
#
# Internal classes that tests, fuzz targets or benchmarks reach are declared
# with <BASE>_TESTS_EXPORT: exported only when those are built. They reach the
# internal headers by linking <Library>Internals.

set(ZARVEL_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include/Zarvel)
set(ZARVEL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/Zarvel)

# Strict warnings as KDE's libraries have them, where the compiler knows them.
include(CheckCXXCompilerFlag)
set(ZARVEL_LIBRARY_WARNINGS)
foreach(flag -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
             -Wmissing-declarations -Wundef -Wsuggest-override
             -Wformat -Wformat-security -Wvla -Wzero-as-null-pointer-constant)
    string(MAKE_C_IDENTIFIER "ZARVEL_HAVE${flag}" var)
    check_cxx_compiler_flag(${flag} ${var})
    if(${var})
        list(APPEND ZARVEL_LIBRARY_WARNINGS ${flag})
    endif()
endforeach()
# Qt's logging macros take an empty variadic argument, which clang's pedantic
# mode reports; KDE's settings turn that one off as well.
check_cxx_compiler_flag(-Wgnu-zero-variadic-macro-arguments ZARVEL_HAVE_GNU_ZERO_VARIADIC)
if(ZARVEL_HAVE_GNU_ZERO_VARIADIC)
    list(APPEND ZARVEL_LIBRARY_WARNINGS -Wno-gnu-zero-variadic-macro-arguments)
endif()

# zarvel_add_library(<target> EXPORT_MACRO_BASE <BASE>)
# Declares the shared library Zarvel::<target>, its generated export header
# <target-lower>_export.h and its install rules. Layers add the code.
function(zarvel_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_MACRO_BASE" "" ${ARGN})
    add_library(${target} SHARED)
    add_library(Zarvel::${target} ALIAS ${target})
    string(TOLOWER ${target} lower)
    set(base ${ARG_EXPORT_MACRO_BASE})
    set(exportdir ${CMAKE_CURRENT_BINARY_DIR}/export)
    if(ZARVEL_TESTS OR ZARVEL_FUZZ OR ZARVEL_BENCH)
        set(tests_export "#define ${base}_TESTS_EXPORT ${base}_EXPORT")
    else()
        set(tests_export "#define ${base}_TESTS_EXPORT")
    endif()
    set(custom "\n// Internal classes exported only for the tests, fuzz targets and benchmarks.\n${tests_export}\n")
    generate_export_header(${target}
        BASE_NAME ${base}
        EXPORT_FILE_NAME ${exportdir}/${lower}_export.h
        CUSTOM_CONTENT_FROM_VARIABLE custom)
    set_property(TARGET ${target} PROPERTY ZARVEL_EXPORT_DIR ${exportdir})
    set_property(TARGET ${target} PROPERTY ZARVEL_EXPORT_HEADER ${exportdir}/${lower}_export.h)

    target_include_directories(${target} INTERFACE
        $<BUILD_INTERFACE:${ZARVEL_INCLUDE_ROOT}/${target}>
        $<BUILD_INTERFACE:${ZARVEL_INCLUDE_ROOT}>
        $<INSTALL_INTERFACE:${ZARVEL_INSTALL_INCLUDEDIR}/${target}>
        $<INSTALL_INTERFACE:${ZARVEL_INSTALL_INCLUDEDIR}>)
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${target}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    zarvel_install_rpath(${target} ${CMAKE_INSTALL_LIBDIR})
    install(TARGETS ${target} EXPORT ZarvelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    zarvel_public_headers(${target} ABSOLUTE ${exportdir}/${lower}_export.h)

    # Internal headers for the tests, fuzz targets and benchmarks.
    add_library(${target}Internals INTERFACE)
    target_link_libraries(${target}Internals INTERFACE ${target})
endfunction()

# zarvel_public_headers(<library> [CLASSES <CamelCase>...] [ABSOLUTE <file>...])
# Installs the headers of the given classes (lower-case file names in the
# calling folder) and the given files into the library's include folder, with
# a CamelCase forwarding header per class, and mirrors them into the build
# tree's include folder.
function(zarvel_public_headers library)
    cmake_parse_arguments(ARG "" "" "CLASSES;ABSOLUTE" ${ARGN})
    set(outdir ${ZARVEL_INCLUDE_ROOT}/${library})
    set(headers ${ARG_ABSOLUTE})
    set(camelcase)
    if(ARG_CLASSES)
        ecm_generate_headers(camelcase
            HEADER_NAMES ${ARG_CLASSES}
            ORIGINAL LOWERCASE
            OUTPUT_DIR ${outdir}
            REQUIRED_HEADERS required)
        list(APPEND headers ${required})
    endif()
    foreach(header ${headers})
        get_filename_component(name ${header} NAME)
        file(CONFIGURE OUTPUT ${outdir}/${name}
             CONTENT "#include \"${header}\"\n" @ONLY)
    endforeach()
    install(FILES ${headers} ${camelcase} DESTINATION ${ZARVEL_INSTALL_INCLUDEDIR}/${library})
    set_property(GLOBAL APPEND PROPERTY ZARVEL_PUBLIC_HEADERS_${library} ${headers})
endfunction()

# zarvel_precompiled_qt_headers(<target> [QUICK] [WIDGETS])
# The Qt headers nearly every source of a layer includes, parsed once for the
# layer instead of once per source: most of a source's compile time is these
# headers. QUICK adds Qt Quick's and QML's, WIDGETS the widgets'.
function(zarvel_precompiled_qt_headers target)
    if(NOT ZARVEL_PRECOMPILED_HEADERS)
        return()
    endif()
    cmake_parse_arguments(ARG "QUICK;WIDGETS" "" "" ${ARGN})
    set(headers <QObject> <QString> <QStringList> <QList> <QHash> <QMap> <QByteArray> <QVariant>
                <QPointer> <QTimer> <QDebug> <QDateTime> <QLoggingCategory>)
    if(ARG_QUICK)
        list(APPEND headers <QQuickItem> <QQuickPaintedItem> <QQmlEngine> <QPainter>)
    endif()
    if(ARG_WIDGETS)
        list(APPEND headers <QWidget>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# zarvel_add_layer(<name> LIBRARY <target> SOURCES <file>... [FOLDER <dir>] [SEES <dir>...]
#                  [LINK <target>...] [PRIVATE_LINK <target>...] [PRECOMPILE QUICK|WIDGETS...]
#                  [MOC_IN_LIBRARY] [ALLOW_CAST_FROM_ASCII])
# One layer of a library, the plug-in or the program: an object library of the
# given sources, built into <target>. Every layer is held to the same rules: the
# strict warnings, and text from 8-bit strings converted explicitly
# (QT_NO_CAST_FROM_ASCII) unless ALLOW_CAST_FROM_ASCII is given.
# It sees its own folder (FOLDER, by default the calling one), the calling
# folder's build folder (generated headers such as its logging categories),
# the SEES folders (the lower layers of the same target) and what LINK and
# PRIVATE_LINK bring, nothing else; so an include against the layer order
# does not compile. PRECOMPILE names the Qt header sets beyond Qt Core that
# its sources include (see zarvel_precompiled_qt_headers). MOC_IN_LIBRARY: the
# target holds the layer's headers and runs moc on them (the QML plug-in,
# whose type registration reads them there).
# A layer of a library declared with zarvel_add_library also describes its
# classes for the QML module and is seen by <target>Internals; the layers of a
# static target are seen by everything that links the target.
function(zarvel_add_layer name)
    cmake_parse_arguments(ARG "ALLOW_CAST_FROM_ASCII;MOC_IN_LIBRARY" "LIBRARY;FOLDER"
        "SOURCES;SEES;LINK;PRIVATE_LINK;PRECOMPILE" ${ARGN})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "zarvel_add_layer(${name}): no SOURCES given")
    endif()
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    add_library(${name} OBJECT ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(ARG_MOC_IN_LIBRARY)
        set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    endif()
    get_target_property(type ${ARG_LIBRARY} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        # The symbol the export header tests to tell building from using.
        target_compile_definitions(${name} PRIVATE ${ARG_LIBRARY}_EXPORTS)
    endif()
    if(NOT ARG_ALLOW_CAST_FROM_ASCII)
        target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII)
    endif()
    target_compile_options(${name} PRIVATE ${ZARVEL_LIBRARY_WARNINGS})
    get_target_property(exportdir ${ARG_LIBRARY} ZARVEL_EXPORT_DIR)
    if(NOT exportdir)
        set(exportdir)
    endif()
    target_include_directories(${name} PRIVATE
        ${ARG_FOLDER} ${CMAKE_CURRENT_BINARY_DIR} ${ARG_SEES} ${exportdir})
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
    target_link_libraries(${ARG_LIBRARY} PRIVATE ${name})
    zarvel_precompiled_qt_headers(${name} ${ARG_PRECOMPILE})
    if(exportdir)
        # moc's description of the layer's classes: the QML module reads it to
        # describe the library objects it hands out.
        qt6_extract_metatypes(${name} OUTPUT_FILES metatypes)
        set_property(GLOBAL APPEND PROPERTY ZARVEL_LIBRARY_METATYPES ${metatypes})
        target_include_directories(${ARG_LIBRARY}Internals INTERFACE
            ${ARG_FOLDER} ${CMAKE_CURRENT_BINARY_DIR} ${exportdir})
    elseif(type STREQUAL "STATIC_LIBRARY")
        target_include_directories(${ARG_LIBRARY} INTERFACE ${ARG_FOLDER})
        # moc's description of the layer's classes, for a QML module whose
        # backing target is the library (the host's module "Simulator").
        qt6_extract_metatypes(${name} OUTPUT_FILES metatypes)
        set_property(TARGET ${ARG_LIBRARY} APPEND PROPERTY ZARVEL_LAYER_METATYPES ${metatypes})
    endif()
endfunction()

# zarvel_logging_category(<target> HEADER <file> IDENTIFIER <name> CATEGORY_NAME <name>
#                         DEFAULT_SEVERITY <severity> DESCRIPTION <text>)
# Declares a logging category with ECM: <file> (in the calling folder's build
# folder) declares <IDENTIFIER>, the generated source defines it with its
# default severity, and the category is listed in the installed
# zarvel.categories file (for kdebugsettings).
function(zarvel_logging_category target)
    cmake_parse_arguments(ARG "" "HEADER;IDENTIFIER;CATEGORY_NAME;DEFAULT_SEVERITY;DESCRIPTION" "" ${ARGN})
    ecm_qt_declare_logging_category(${target}
        HEADER ${CMAKE_CURRENT_BINARY_DIR}/${ARG_HEADER}
        IDENTIFIER ${ARG_IDENTIFIER}
        CATEGORY_NAME ${ARG_CATEGORY_NAME}
        DEFAULT_SEVERITY ${ARG_DEFAULT_SEVERITY}
        DESCRIPTION "${ARG_DESCRIPTION}"
        EXPORT ZARVEL)
endfunction()

# zarvel_relative_install_path(<var> <from> <to>)
# The path from the install folder <from> to the install folder <to> (each
# relative to the prefix, or absolute), e.g. bin -> share/ostrand gives
# ../share/ostrand.
function(zarvel_relative_install_path var from to)
    foreach(dir from to)
        if(IS_ABSOLUTE "${${dir}}")
            set(${dir}_full "${${dir}}")
        else()
            set(${dir}_full "${CMAKE_INSTALL_PREFIX}/${${dir}}")
        endif()
    endforeach()
    file(RELATIVE_PATH relative "${from_full}" "${to_full}")
    if(relative STREQUAL "")
        set(relative .)
    endif()
    set(${var} "${relative}" PARENT_SCOPE)
endfunction()

# zarvel_install_rpath(<target> <install folder>)
# The installed <target>, placed in <install folder>, finds the project's
# libraries through a run path relative to itself ($ORIGIN), so a prefix works
# wherever it lies, with no LD_LIBRARY_PATH.
function(zarvel_install_rpath target destination)
    zarvel_relative_install_path(to_lib ${destination} ${CMAKE_INSTALL_LIBDIR})
    if(to_lib STREQUAL ".")
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    else()
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}")
    endif()
endfunction()

# Every CTest test carries one of these labels, so a developer runs a subset
# (ctest -L unit): unit (one component in process, fast), e2e (programs and
# peers end to end), install (an installed prefix), fuzz-replay (the fuzz
# corpora replayed in the test build) and fuzz (the fuzzers themselves, in the
# fuzzing build). The test test_labels fails when a test has none of them.
set(ZARVEL_TEST_LABELS unit e2e install fuzz-replay fuzz)

# zarvel_add_test(<name> SOURCES <file>... [LIBS <lib>...] [ENV <VAR=value>...]
#                 [LABEL <label>] [TSAN])
# One QtTest executable registered with CTest under its own name, labelled
# LABEL, else e2e when the name ends in _e2e, else unit. A test that cannot run
# here exits with 77 (tests/support/testskip): CTest lists it as skipped.
# TSAN: the test also runs in the ThreadSanitizer build (label tsan), the only
# tests that build declares.
# The environment that gives a test a home folder of its own in the build tree:
# what Qt keeps per user (the QML disk cache, settings, QStandardPaths' test
# folders) then never lands in the user's home, and copies of a test in two
# build folders never share it. CTest never runs one test twice at once.
function(zarvel_test_home_environment name out)
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${home})
    set(${out} "HOME=${home};XDG_CACHE_HOME=${home}/.cache;XDG_CONFIG_HOME=${home}/.config"
               "XDG_DATA_HOME=${home}/.local/share" PARENT_SCOPE)
endfunction()

# The label a test gets unless it names one: "e2e" for a name ending in _e2e,
# "unit" for any other.
function(zarvel_default_test_label name out)
    if(name MATCHES "_e2e$")
        set(${out} e2e PARENT_SCOPE)
    else()
        set(${out} unit PARENT_SCOPE)
    endif()
endfunction()

# In the ThreadSanitizer build (ZARVEL_TSAN) only the tests marked TSAN are
# declared, and the target zarvel-tsan-tests builds them and what they need.
if(ZARVEL_TSAN AND ZARVEL_TESTS AND NOT TARGET zarvel-tsan-tests)
    add_custom_target(zarvel-tsan-tests)
endif()

function(zarvel_add_test name)
    if(NOT ZARVEL_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "TSAN" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
    if(ZARVEL_TSAN AND NOT ARG_TSAN)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_LABEL)
        zarvel_default_test_label(${name} ARG_LABEL)
    endif()
    zarvel_test_home_environment(${name} home_env)
    set(tsan_env)
    if(ZARVEL_TSAN)
        # A report aborts the test, so CTest shows it as failed. Qt from the
        # distribution is not built with ThreadSanitizer: the suppressions
        # name Qt's own internals only. die_after_fork=0: a test that starts a
        # program (QProcess, whose child runs exec at once) may start threads
        # afterwards.
        set(tsan_env "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${home_env};${tsan_env};${ARG_ENV}"
        TIMEOUT 300
        LABELS "${ARG_LABEL}"
        SKIP_RETURN_CODE 77)
    # TSAN: the test also runs in the ThreadSanitizer build (label tsan).
    if(ARG_TSAN)
        set_property(TEST ${name} APPEND PROPERTY LABELS tsan)
        if(ZARVEL_TSAN)
            add_dependencies(zarvel-tsan-tests ${name})
        endif()
    endif()
endfunction()

# zarvel_add_fuzzer(<name> SOURCES <file>... [LIBS <lib>...] CORPUS <dir>
#                   [OPTIONS <libFuzzer option>...] [REPLAY <dir>...])
# A libFuzzer target, built only in the fuzzing build (clang). CTest runs it
# for a short bounded time over its seed corpus, with the extra OPTIONS
# (e.g. -max_len=N -len_control=0) given. In the test build the same sources
# make a QtTest, <name>_replay, that feeds every file of the corpus and of the
# REPLAY folders to the target's LLVMFuzzerTestOneInput.
function(zarvel_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS;OPTIONS;REPLAY" ${ARGN})
    if(ZARVEL_TESTS AND NOT ZARVEL_FUZZ AND NOT ZARVEL_TSAN)
        add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzzreplay.cpp)
        target_link_libraries(${name}_replay PRIVATE Qt6::Test ${ARG_LIBS})
        string(REPLACE ";" "|" replay_dirs "${ARG_CORPUS};${ARG_REPLAY}")
        target_compile_definitions(${name}_replay PRIVATE ZARVEL_FUZZ_REPLAY_DIRS="${replay_dirs}")
        add_test(NAME ${name}_replay COMMAND ${name}_replay)
        zarvel_test_home_environment(${name}_replay home_env)
        set_tests_properties(${name}_replay PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;${home_env}"
            TIMEOUT 300
            LABELS fuzz-replay
            SKIP_RETURN_CODE 77)
    endif()
    if(NOT ZARVEL_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT DEFINED ZARVEL_FUZZ_SECONDS)
        set(ZARVEL_FUZZ_SECONDS 30)
    endif()
    set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
    # Local time is looked up on every date conversion: pin the zone so the
    # runs spend their time decoding. Leaks are checked, after each input and
    # at the end; what Qt and the system libraries keep for the life of the
    # process is listed in tests/lsan.supp.
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp TZ=UTC
                $<TARGET_FILE:${name}> -max_total_time=${ZARVEL_FUZZ_SECONDS}
                -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${ARG_OPTIONS}
                ${workdir} ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS fuzz)
    file(MAKE_DIRECTORY ${workdir})
endfunction()
