# Schemas, data and Switch types nested far deeper than validation may recurse, in a process of their own.
vx_test(schemacatalog_depth_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ValidationDepthTest.cpp
  LINKS SchemaCatalog Environment vx Timestamp Base)
# A validation failing at far more places than its table holds, under a limit on the address space.
vx_test(schemacatalog_failures_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ValidationFailuresTest.cpp
  LINKS SchemaCatalog Environment vx Timestamp Base)
