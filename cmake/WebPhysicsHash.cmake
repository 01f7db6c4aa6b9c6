# The shared board run built for the browser as the game is (the same physics library and
# flags), so the browser test can hold its hash to the natively pinned one. A separate
# program, never part of the page; node runs it.
add_executable(physics_hash EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/tests/web/physics_hash.cpp")
target_link_libraries(physics_hash PRIVATE plinkstone_physics)
target_include_directories(physics_hash PRIVATE "${CMAKE_SOURCE_DIR}")
set_target_properties(physics_hash PROPERTIES SUFFIX ".js")
target_link_options(physics_hash PRIVATE -sENVIRONMENT=node)
