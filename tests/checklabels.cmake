# Fails when a CTest test of BUILD_DIR carries no label that matches LABELS.
#   cmake -DBUILD_DIR=<build> -DLABELS=<regex> -P checklabels.cmake
execute_process(
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} -N -LE "${LABELS}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest -N failed:\n${listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" unlabelled "${listing}")
if(unlabelled)
    string(REPLACE ";" "\n" unlabelled "${unlabelled}")
    message(FATAL_ERROR "Tests without one of the labels ${LABELS}:\n${unlabelled}")
endif()
message(STATUS "Every test carries a label")
