# Included at the end of the library's project() by fuzz/run.sh: once the library's own
# targets exist, adds the fuzz targets.
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL include [[${CMAKE_CURRENT_LIST_DIR}/targets.cmake]])")
