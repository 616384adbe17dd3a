# cmake -DQMLLINT=<qmllint> -DIMPORT_DIR=<build>/qml[|<dir>...] -DWORK_DIR=<dir>
#       -DFILES=<file.qml|...> -DMARKDOWN=<file.md|...> [-DSTRICT=<file.qml|...>]
#       [-DCOVER=<file.qml>] -P qmllint-module.cmake
#
# Runs qmllint over QML files with only the module's import folder (and the
# further import folders given, such as the host's module's) added and
# fails on every warning that says a type, a property or an import is unknown:
# the module's type description must cover what applications use. The QML
# blocks of the Markdown files (```qml ... ```) are checked as files of their
# own. Warnings about names the host program puts into the context
# ("Unqualified access") are not about the module and pass. The files listed
# in STRICT (also given in FILES) are applications that must lint clean: every
# warning qmllint gives about them fails. The COVER file (also given in FILES)
# must use every type the module's type description exports, and each type
# that offers attached properties through them ("Name.member"), so that every
# type is linted against a use.
cmake_minimum_required(VERSION 3.25)

foreach(var QMLLINT IMPORT_DIR WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})

string(REPLACE "|" ";" import_dirs "${IMPORT_DIR}")
list(GET import_dirs 0 module_dir)
set(import_args "")
foreach(dir IN LISTS import_dirs)
    list(APPEND import_args -I ${dir})
endforeach()
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" markdowns "${MARKDOWN}")
string(REPLACE "|" ";" strict_files "${STRICT}")
foreach(markdown IN LISTS markdowns)
    file(READ ${markdown} content)
    # QML separates statements with ";", CMake lists their items with it.
    string(REPLACE ";" "@SEMICOLON@" content "${content}")
    string(REGEX MATCHALL "```qml\n[^`]*```" blocks "${content}")
    get_filename_component(stem ${markdown} NAME_WE)
    set(block 0)
    foreach(text IN LISTS blocks)
        math(EXPR block "${block} + 1")
        string(REGEX REPLACE "^```qml\n" "" text "${text}")
        string(REGEX REPLACE "```$" "" text "${text}")
        string(REPLACE "@SEMICOLON@" ";" text "${text}")
        set(out ${WORK_DIR}/${stem}-example-${block}.qml)
        file(WRITE ${out} "${text}")
        list(APPEND files ${out})
    endforeach()
endforeach()

if(DEFINED COVER)
    file(GLOB qmltypes_files ${module_dir}/Zarvel/*.qmltypes)
    if(NOT qmltypes_files)
        message(FATAL_ERROR "no .qmltypes file in ${module_dir}/Zarvel")
    endif()
    file(READ ${COVER} cover_text)
    set(uncovered "")
    foreach(qmltypes_file IN LISTS qmltypes_files)
        file(READ ${qmltypes_file} description)
        string(REPLACE ";" "@SEMICOLON@" description "${description}")
        # One component a list item: split before each "Component {".
        string(REGEX REPLACE "\n    Component {" ";Component {" components "${description}")
        foreach(component IN LISTS components)
            string(REGEX MATCHALL "\"Zarvel/[A-Za-z0-9_]+ " exports "${component}")
            list(TRANSFORM exports REPLACE "^\"Zarvel/([A-Za-z0-9_]+) $" "\\1")
            list(REMOVE_DUPLICATES exports)
            foreach(name IN LISTS exports)
                if(component MATCHES "attachedType: ")
                    set(use "[^A-Za-z0-9_]${name}\\.[a-zA-Z]")
                else()
                    set(use "[^A-Za-z0-9_.]${name}[ \n]")
                endif()
                if(NOT cover_text MATCHES "${use}")
                    string(APPEND uncovered " ${name}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(uncovered)
        message(FATAL_ERROR "${COVER} does not use these exported types (attached ones as Name.member):${uncovered}")
    endif()
    message("${COVER}: uses every exported type")
endif()

# What qmllint says when it does not know a type, a property or an import.
set(unknown
    "was not found\\. Did you add all import paths"
    "is used but it is not resolved"
    "but no property \"[^\"]*\" exists"
    "Property \"[^\"]*\" not found on type"
    "Property \"[^\"]*\" is invalid or does not exist"
    "Type \"[^\"]*\" of property \"[^\"]*\" not found"
    "Cannot assign binding of type"
    "Cannot assign to non-existent default property"
    "unknown grouped property scope"
    "unknown attached property scope"
    "is not a type"
    "Failed to import"
    "Warnings occurred while importing module")
list(JOIN unknown "|" pattern)

set(failures 0)
foreach(file IN LISTS files)
    execute_process(COMMAND ${QMLLINT} ${import_args} ${file}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
    string(REPLACE "\n" ";" output_lines "${output}")
    set(found "")
    set(warnings "")
    foreach(line IN LISTS output_lines)
        if(line MATCHES "${pattern}")
            string(APPEND found "  ${line}\n")
        endif()
        if(line MATCHES "^Warning: ")
            string(APPEND warnings "  ${line}\n")
        endif()
    endforeach()
    if(file IN_LIST strict_files AND (warnings OR NOT result EQUAL 0))
        math(EXPR failures "${failures} + 1")
        message("${file}: must lint clean, qmllint says:\n${output}")
    elseif(found)
        math(EXPR failures "${failures} + 1")
        message("${file}: unknown types, properties or imports:\n${found}")
    else()
        message("${file}: every type and property known")
    endif()
endforeach()
list(LENGTH files count)
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of ${count} files use what qmllint does not know")
endif()
message("${count} files checked")
