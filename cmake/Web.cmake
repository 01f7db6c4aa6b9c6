# Web: plinkstone.html (from web/shell.html) with its .js, .wasm and the fonts in .data.
set(web_dir "${CMAKE_SOURCE_DIR}/web")
set(web_fonts /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${web_fonts}/${font}")
    message(FATAL_ERROR "${web_fonts}/${font} is missing: install fonts-dejavu-core")
  endif()
endforeach()

set_target_properties(plinkstone PROPERTIES
  SUFFIX ".html"
  LINK_DEPENDS "${web_dir}/shell.html;${web_dir}/persist.js;${web_dir}/library-funcs.json")
target_link_options(plinkstone PRIVATE
  -fwasm-exceptions
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -lidbfs.js
  # The page and its browser test call into the game (engine/platform/web_page.cpp).
  -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--pre-js ${web_dir}/persist.js"
  "SHELL:--shell-file ${web_dir}/shell.html"
  # Debian's HTML minifier crashes; the page is small anyway.
  -sMINIFY_HTML=0
  # SDL's audio needs these JS helpers; a file keeps CMake from mangling the '$' in their names.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-funcs.json"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans.ttf@/assets/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans-Bold.ttf@/assets/DejaVuSans-Bold.ttf")
