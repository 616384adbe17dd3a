# cmake -DPYTHON=<python3> -DSCRIPT=<qmlreference.py> -DTYPES_DIR=<build>/qml/Zarvel -P check-reference.cmake
# Runs the reference check over every .qmltypes file the build wrote for the
# module (their names are the build's, so they are globbed here).
file(GLOB qmltypes ${TYPES_DIR}/*.qmltypes)
if(NOT qmltypes)
    message(FATAL_ERROR "no .qmltypes file in ${TYPES_DIR}: build QtZarvelQml first")
endif()
execute_process(COMMAND ${PYTHON} ${SCRIPT} --check ${qmltypes} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the type reference is incomplete or out of date")
endif()
