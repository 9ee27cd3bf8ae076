# Second-reading cases of the table model: stores whose value lives in the storage being grown.
vx_test(table_review_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StoreAliasTest.cpp LINKS vx)
vx_valgrind_test(table_review_test)
