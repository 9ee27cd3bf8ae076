# Handles, the add-in's store, the readers and the writers, served by the real host attached in process.
vx_test(xlbridge_values_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/XLMonikerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XLGridStoreTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/XLArgumentsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/XLInputTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/XLResultsTest.cpp
  LINKS xlBridge Tabulary Environment vx Timestamp Base xlkit xlhost)
vx_valgrind_test(xlbridge_values_test)
vx_registry_fixture(xlbridge_values_test COMMAND set user "Software\\Morvane Software\\Bridge" Colour Blue)

# A process that exits with tables stored and a static clean-up object.
vx_test(xlbridge_exit_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExitTest.cpp LINKS xlBridge Tabulary vx Base)
vx_valgrind_test(xlbridge_exit_test)
