# Fails when a library uses Qt's private API: a symbol it imports or defines
# that Qt versions as private (Qt_6_PRIVATE_API), or QObjectPrivate by name.
# Private API changes with every Qt release, so a library that used it would
# break the programs linked to it on Qt's next patch release.
#   cmake -DOBJDUMP=<objdump> -DLIBRARIES=<file;file...> -P checkpublicqtapi.cmake
foreach(library IN LISTS LIBRARIES)
    execute_process(
        COMMAND ${OBJDUMP} -T ${library}
        OUTPUT_VARIABLE symbols
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -T ${library} failed")
    endif()
    string(REGEX MATCHALL "[^\n]*(Qt_[0-9]+_PRIVATE_API|QObjectPrivate)[^\n]*" private "${symbols}")
    if(private)
        string(REPLACE ";" "\n" private "${private}")
        message(FATAL_ERROR "${library} uses Qt's private API:\n${private}")
    endif()
endforeach()
message(STATUS "The libraries use Qt's public API only")
