# Tables whose cells share nested tables level after level: the read-only walks take each table once or stop at
# a named bound.
vx_test(table_sharing_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TableSharingTest.cpp LINKS vx)
