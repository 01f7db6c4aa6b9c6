# All dependencies come from Debian packages (scripts/install-deps.sh).
add_library(plinkstone_deps INTERFACE)
if(EMSCRIPTEN)
  # The web build links libraries built from Debian sources into a prefix (scripts/web/).
  include(cmake/WebDependencies.cmake OPTIONAL)
else()
  find_package(SDL2 REQUIRED CONFIG)
  find_package(SDL2_ttf REQUIRED CONFIG)
  find_package(SDL2_mixer REQUIRED CONFIG)
  find_package(SDL2_image REQUIRED CONFIG)
  find_package(SQLite3 REQUIRED)
  find_package(Fontconfig REQUIRED)
  target_link_libraries(plinkstone_deps INTERFACE
    SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer SDL2_image::SDL2_image
    SQLite::SQLite3 Fontconfig::Fontconfig)
endif()
