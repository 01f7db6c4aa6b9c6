# Web: plinkstone.js and .wasm with the fonts in .data, then the page's folder (site/) made
# from them by scripts/web/package.mjs.
set(web_dir "${CMAKE_SOURCE_DIR}/web")
set(web_fonts /usr/share/fonts/truetype/dejavu)
set(web_font_names DejaVuSans.ttf DejaVuSans-Bold.ttf)
foreach(font IN LISTS web_font_names)
  if(NOT EXISTS "${web_fonts}/${font}")
    message(FATAL_ERROR "${web_fonts}/${font} is missing: install fonts-dejavu-core")
  endif()
endforeach()

# The full fonts would be most of the download; the game draws only the glyphs of its atlas
# (engine/render/glyph_atlas.h: printable ASCII), unhinted in the browser's FreeType, so a phone
# loads only those, without hinting instructions (fonttools' pyftsubset, from Debian).
find_program(PYFTSUBSET pyftsubset)
set(web_font_ranges "U+0020-007E")
set(web_font_files)
foreach(font IN LISTS web_font_names)
  if(PYFTSUBSET)
    set(out "${CMAKE_BINARY_DIR}/web-fonts/${font}")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/web-fonts"
      COMMAND "${PYFTSUBSET}" "${web_fonts}/${font}" "--unicodes=${web_font_ranges}" "--no-hinting" "--layout-features=" "--drop-tables+=FFTM,GSUB,GPOS,GDEF,MATH,kern"
              "--output-file=${out}"
      DEPENDS "${web_fonts}/${font}"
      COMMENT "Keeping the glyphs the game uses from ${font}")
  else()
    message(STATUS "pyftsubset not found (apt-get install fonttools): the page preloads the full fonts")
    set(out "${web_fonts}/${font}")
  endif()
  list(APPEND web_font_files "${out}")
  target_link_options(plinkstone PRIVATE "SHELL:--preload-file ${out}@/assets/${font}")
endforeach()
add_custom_target(plinkstone_web_fonts DEPENDS ${web_font_files})
if(PYFTSUBSET)
  # Cut without a kern table, every pair's kerning is 0: the atlases need not ask for 95 x 95.
  target_compile_definitions(plinkstone_render PRIVATE PLINKSTONE_FONTS_WITHOUT_KERNING)
endif()
add_dependencies(plinkstone plinkstone_web_fonts)

set_target_properties(plinkstone PROPERTIES
  SUFFIX ".js"
  LINK_DEPENDS "${web_dir}/persist.js;${web_dir}/library-funcs.json;${web_font_files}")
target_link_options(plinkstone PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -lidbfs.js
  # The page and its browser test call into the game (engine/platform/web_page.cpp).
  -sEXPORTED_RUNTIME_METHODS=ccall
  # SDL's GLES2 renderer uses WebGL 1 as it is, without extensions; enabling every extension
  # the browser has took a good part of making the GL context, at every start.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
  "SHELL:--pre-js ${web_dir}/persist.js"
  # SDL's audio needs these JS helpers; a file keeps CMake from mangling the '$' in their names.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-funcs.json")

# The link minifies the page's script with closure (scripts/web/build.sh installs the version
# this emscripten expects), which names in JS handed between the page and the game must survive:
# they are quoted there. Without it the page works the same, with a larger script.
set(web_closure "${CMAKE_SOURCE_DIR}/scripts/web/node_modules/.bin/google-closure-compiler")
if(EXISTS "${web_closure}")
  target_link_options(plinkstone PRIVATE "SHELL:--closure 1")
  set_property(TARGET plinkstone PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env EM_CLOSURE_COMPILER=${web_closure}")
else()
  message(STATUS "No ${web_closure} (npm ci --prefix scripts/web): the page's script stays unminified")
endif()

# The page's folder, deployable as it stands (see README.md, "Play in a browser").
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
file(GLOB web_icons "${web_dir}/icons/*.png")
set(web_site_sources "${web_dir}/index.html;${web_dir}/sw.js;${web_dir}/manifest.webmanifest;${web_icons};${CMAKE_SOURCE_DIR}/scripts/web/package.mjs")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/site/index.html"
  COMMAND "${NODE_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/web/package.mjs" "${CMAKE_BINARY_DIR}" "${web_dir}"
  DEPENDS plinkstone "$<TARGET_FILE:plinkstone>" ${web_site_sources}
  COMMENT "Packing the page's folder")
add_custom_target(plinkstone_site ALL DEPENDS "${CMAKE_BINARY_DIR}/site/index.html")
