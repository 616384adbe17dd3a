# cmake -DQMLLINT=<qmllint> -DIMPORT_DIR=<build>/qml[|<dir>...] -DWORK_DIR=<dir>
#       [-DFILES=<file.qml|...>] [-DMARKDOWN=<file.md|...>] [-DSTRICT=<file.qml|...>]
#       [-DCOVER=<file.qml>] -P qmllint-module.cmake
#
# Runs qmllint over QML files with only the module's import folder (and the
# further import folders given, such as the host's module's) added and
# fails on every warning that says a type, a property or an import is unknown:
# the module's type description must cover what applications use. Warnings
# about names a test puts into the context ("Unqualified access") are not
# about the module and pass. The files listed in STRICT (also given in FILES)
# are applications that must lint clean: qmllint must end with status 0 and
# print no warning about them. Every QML block of the Markdown files
# (```qml ... ```) is such an application, checked as a file of its own. The
# COVER file (also given in FILES) must use every type the module's type
# description exports, and each type that offers attached properties through
# them ("Name.member"), so that every type is linted against a use.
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
# Each block is written to a file of its own, named after the Markdown file and
# the line its code starts on, so that qmllint's "file:line:column" points into
# the Markdown file (its line + the reported line - 1). Every block must lint
# clean, as the STRICT files must. The blocks are found one after the other in
# the text, never as one CMake list, so brackets in the QML stay harmless.
foreach(markdown IN LISTS markdowns)
    file(READ ${markdown} rest)
    # QML separates statements with ";", CMake lists their items with it.
    string(REPLACE ";" "@SEMICOLON@" rest "${rest}")
    get_filename_component(stem ${markdown} NAME_WE)
    set(line 1)
    while(TRUE)
        string(FIND "${rest}" "```qml\n" open)
        if(open LESS 0)
            break()
        endif()
        string(SUBSTRING "${rest}" 0 ${open} before)
        string(REGEX MATCHALL "\n" newlines "${before}")
        list(LENGTH newlines count)
        math(EXPR line "${line} + ${count} + 1")
        math(EXPR begin "${open} + 7")
        string(SUBSTRING "${rest}" ${begin} -1 rest)
        string(FIND "${rest}" "\n```" close)
        if(close LESS 0)
            message(FATAL_ERROR "${markdown}:${line}: a ```qml block without its closing ```")
        endif()
        math(EXPR close "${close} + 1")
        string(SUBSTRING "${rest}" 0 ${close} text)
        string(SUBSTRING "${rest}" ${close} -1 rest)
        string(REGEX MATCHALL "\n" newlines "${text}")
        list(LENGTH newlines count)
        set(out ${WORK_DIR}/${stem}-md-line-${line}.qml)
        math(EXPR line "${line} + ${count}")
        string(REPLACE "@SEMICOLON@" ";" text "${text}")
        file(WRITE ${out} "${text}")
        list(APPEND files ${out})
        list(APPEND strict_files ${out})
        list(APPEND markdown_blocks ${out})
    endwhile()
endforeach()
if(markdowns AND NOT markdown_blocks)
    message(FATAL_ERROR "no ```qml block in ${MARKDOWN}")
endif()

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
    message(FATAL_ERROR "${failures} of ${count} files do not lint clean or use what qmllint does not know")
endif()
message("${count} files checked")
