# cmake -DINPUTS=<file.json|...> -DOUTPUT=<file.json> -P mergemetatypes.cmake
#
# Joins the class descriptions moc collected for several targets (each a JSON
# array of classes) into one array, written only when it changed.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" inputs "${INPUTS}")
set(joined "")
foreach(input IN LISTS inputs)
    file(READ ${input} content)
    if(content STREQUAL "")
        continue()
    endif()
    string(JSON count LENGTH "${content}")
    if(count EQUAL 0)
        continue()
    endif()
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON class GET "${content}" ${index})
        if(NOT joined STREQUAL "")
            string(APPEND joined ",\n")
        endif()
        string(APPEND joined "${class}")
    endforeach()
endforeach()
file(WRITE ${OUTPUT}.new "[\n${joined}\n]\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
