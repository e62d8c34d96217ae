# Compiles a planted reader of a record with the field's right name and its twin with the name
# misspelt: the twin must compile, and the misspelt one must fail on that name. The two files
# must differ in that name only (below their first line, which says what each is), so nothing
# else can make the one fail.
#   cmake -DCOMPILER=... -DFLAGS=... -DINCLUDES=... -DDIR=... -P compile_pair.cmake
file(READ "${DIR}/right_field.cpp" right)
file(READ "${DIR}/misspelt_field.cpp" misspelt)
string(REGEX REPLACE "^[^\n]*\n" "" right "${right}")
string(REGEX REPLACE "^[^\n]*\n" "" misspelt "${misspelt}")
string(REPLACE "BS_CODE" "BS_CDOE" expected "${right}")
if(NOT expected STREQUAL misspelt)
  message(FATAL_ERROR "misspelt_field.cpp must be right_field.cpp with BS_CODE spelt BS_CDOE")
endif()

set(args ${FLAGS})
foreach(dir ${INCLUDES})
  list(APPEND args "-I${dir}")
endforeach()

execute_process(COMMAND ${COMPILER} ${args} -fsyntax-only "${DIR}/right_field.cpp"
                RESULT_VARIABLE right_result ERROR_VARIABLE right_errors)
if(NOT right_result EQUAL 0)
  message(FATAL_ERROR "the twin with the right field does not compile:\n${right_errors}")
endif()

execute_process(COMMAND ${COMPILER} ${args} -fsyntax-only "${DIR}/misspelt_field.cpp"
                RESULT_VARIABLE misspelt_result ERROR_VARIABLE misspelt_errors)
if(misspelt_result EQUAL 0)
  message(FATAL_ERROR "the misspelt field compiles")
endif()
if(NOT misspelt_errors MATCHES "BS_CDOE")
  message(FATAL_ERROR "the misspelt file fails for another reason:\n${misspelt_errors}")
endif()
message(STATUS "the right field compiles; the misspelt one does not")
