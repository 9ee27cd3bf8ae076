# Schema types, dictionary types, table validation and the catalogue's entry points, in one process.
vx_test(schemacatalog_catalog_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SchemaTypeTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SchemaSetTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/TableValidationTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CatalogTest.cpp
  LINKS SchemaCatalog Environment vx Timestamp Base)
vx_valgrind_test(schemacatalog_catalog_test)
