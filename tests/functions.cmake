# Tests of the functions area: the one-operand functions, trigonometry and
# the modes, and the operations that wait for a key, with the user-function
# replay and the help button's waiting.
list(APPEND ABACOR_UNIT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/functions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_test.cpp)
