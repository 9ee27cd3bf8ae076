# Schemas, data and Switch types nested far deeper than validation may recurse, in a process of their own.
vx_test(schemacatalog_depth_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ValidationDepthTest.cpp
  LINKS SchemaCatalog Environment vx Timestamp Base)
