# The table model: cells, storage, addressing, paths, attributes, copies and display.
vx_test(table_model_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/CellTextTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CellCompareTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CellInlineTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TextCellsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LargeBlocksTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TableStorageTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TablePathTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TableCopyTest.cpp
  LINKS vx)
vx_valgrind_test(table_model_test)
