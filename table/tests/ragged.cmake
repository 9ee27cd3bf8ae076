# Sheets of one long column beside short ones, padded by the calls that pad: results of gigabytes, in a process of
# their own.
vx_test(table_ragged_sheet_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RaggedSheetTest.cpp LINKS vx)
