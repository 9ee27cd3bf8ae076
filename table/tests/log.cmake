# The levelled log, plug-in identity and monikers.
vx_test(table_log_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LogTest.cpp LINKS vx)
vx_valgrind_test(table_log_test)
vx_test(table_identity_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IdentityTest.cpp LINKS vx)
