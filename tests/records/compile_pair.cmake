# Compiles a planted reader of a record with the field's right name and its twin with the name
# misspelt: the twin must compile, and the misspelt one must fail on that name. The two files
# must differ in that name only (below their first line, which says what each is), so nothing
# else can make the one fail.
#   cmake -DCOMPILER=... -DFLAGS=... -DINCLUDES=... -DDIR=... [-DPAIR=name -DFIELD=... -DTYPO=...]
#         -P compile_pair.cmake
# PAIR names the two files (PAIR_right.cpp, PAIR_misspelt.cpp); without it they are
# right_field.cpp and misspelt_field.cpp, with BS_CODE spelt BS_CDOE.
if(PAIR)
  set(right_file "${DIR}/${PAIR}_right.cpp")
  set(misspelt_file "${DIR}/${PAIR}_misspelt.cpp")
else()
  set(right_file "${DIR}/right_field.cpp")
  set(misspelt_file "${DIR}/misspelt_field.cpp")
  set(FIELD "BS_CODE")
  set(TYPO "BS_CDOE")
endif()
file(READ "${right_file}" right)
file(READ "${misspelt_file}" misspelt)
string(REGEX REPLACE "^[^\n]*\n" "" right "${right}")
string(REGEX REPLACE "^[^\n]*\n" "" misspelt "${misspelt}")
string(REPLACE "${FIELD}" "${TYPO}" expected "${right}")
if(NOT expected STREQUAL misspelt)
  message(FATAL_ERROR "${misspelt_file} must be ${right_file} with ${FIELD} spelt ${TYPO}")
endif()

set(args ${FLAGS})
foreach(dir ${INCLUDES})
  list(APPEND args "-I${dir}")
endforeach()

execute_process(COMMAND ${COMPILER} ${args} -fsyntax-only "${right_file}"
                RESULT_VARIABLE right_result ERROR_VARIABLE right_errors)
if(NOT right_result EQUAL 0)
  message(FATAL_ERROR "the twin with the right field does not compile:\n${right_errors}")
endif()

execute_process(COMMAND ${COMPILER} ${args} -fsyntax-only "${misspelt_file}"
                RESULT_VARIABLE misspelt_result ERROR_VARIABLE misspelt_errors)
if(misspelt_result EQUAL 0)
  message(FATAL_ERROR "the misspelt field compiles")
endif()
if(NOT misspelt_errors MATCHES "${TYPO}")
  message(FATAL_ERROR "the misspelt file fails for another reason:\n${misspelt_errors}")
endif()
message(STATUS "the right field compiles; the misspelt one does not")
