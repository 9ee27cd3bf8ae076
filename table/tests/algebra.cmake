# The table algebra: merge, fill, append, overlay, select, filter, transpose, sort, compare, match and
# the cell-wise operations.
vx_test(table_algebra_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/AlgebraMergeTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AlgebraSelectTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AlgebraSortTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AlgebraCompareTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AlgebraCellwiseTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AlgebraLookupTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AlgebraNumberKeyTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SharedRunsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ResultIndependenceTest.cpp
  LINKS vx)
vx_valgrind_test(table_algebra_test)
