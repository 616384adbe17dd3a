# zarvel_add_library(<target> EXPORT_MACRO_BASE <BASE> DIRS <dir>...)
# A shared library made of every source in the given folders (relative to the
# calling CMakeLists), with a generated export header <target-lower>_export.h,
# its folders on the public include path and its public headers installed.
function(zarvel_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_MACRO_BASE" "DIRS" ${ARGN})
    set(sources)
    set(headers)
    set(incdirs)
    foreach(dir ${ARG_DIRS})
        file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        file(GLOB dir_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${dir_sources} ${dir_headers})
        foreach(h ${dir_headers})
            if(NOT h MATCHES "_p\\.h$")
                list(APPEND headers ${h})
            endif()
        endforeach()
        list(APPEND incdirs $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/${dir}>)
    endforeach()
    add_library(${target} SHARED ${sources})
    add_library(Zarvel::${target} ALIAS ${target})
    string(TOLOWER ${target} lower)
    generate_export_header(${target}
        BASE_NAME ${ARG_EXPORT_MACRO_BASE}
        EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${lower}_export.h)
    target_include_directories(${target} PUBLIC
        ${incdirs}
        $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}>
        $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/Zarvel>)
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${target}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    install(TARGETS ${target} EXPORT ZarvelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${headers} ${CMAKE_CURRENT_BINARY_DIR}/${lower}_export.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Zarvel)
endfunction()

# zarvel_add_test(<name> SOURCES <file>... [LIBS <lib>...] [ENV <VAR=value>...])
# One QtTest executable registered with CTest under its own name.
function(zarvel_add_test name)
    if(NOT ZARVEL_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}"
        TIMEOUT 300)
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
    if(ZARVEL_TESTS AND NOT ZARVEL_FUZZ)
        add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzzreplay.cpp)
        target_link_libraries(${name}_replay PRIVATE Qt6::Test ${ARG_LIBS})
        string(REPLACE ";" "|" replay_dirs "${ARG_CORPUS};${ARG_REPLAY}")
        target_compile_definitions(${name}_replay PRIVATE ZARVEL_FUZZ_REPLAY_DIRS="${replay_dirs}")
        add_test(NAME ${name}_replay COMMAND ${name}_replay)
        set_tests_properties(${name}_replay PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC"
            TIMEOUT 300)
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
    # runs spend their time decoding.
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 TZ=UTC
                $<TARGET_FILE:${name}> -max_total_time=${ZARVEL_FUZZ_SECONDS}
                -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${ARG_OPTIONS}
                ${workdir} ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    file(MAKE_DIRECTORY ${workdir})
endfunction()
