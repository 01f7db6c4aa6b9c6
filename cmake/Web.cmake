# Web: plinkstone.html (from web/shell.html) with its .js, .wasm and the fonts in .data.
set(web_dir "${CMAKE_SOURCE_DIR}/web")
set(web_fonts /usr/share/fonts/truetype/dejavu)
set(web_font_names DejaVuSans.ttf DejaVuSans-Bold.ttf)
foreach(font IN LISTS web_font_names)
  if(NOT EXISTS "${web_fonts}/${font}")
    message(FATAL_ERROR "${web_fonts}/${font} is missing: install fonts-dejavu-core")
  endif()
endforeach()

# The full fonts are most of the download; the game's texts need Latin, punctuation and a few
# symbol blocks, so a phone loads only those glyphs (fonttools' pyftsubset, from Debian).
find_program(PYFTSUBSET pyftsubset)
set(web_font_ranges "U+0020-007E,U+00A0-017F,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF,U+2200-22FF,U+25A0-25FF,U+2600-26FF,U+2700-27BF")
set(web_font_files)
foreach(font IN LISTS web_font_names)
  if(PYFTSUBSET)
    set(out "${CMAKE_BINARY_DIR}/web-fonts/${font}")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/web-fonts"
      COMMAND "${PYFTSUBSET}" "${web_fonts}/${font}" "--unicodes=${web_font_ranges}" "--layout-features=*" "--drop-tables+=FFTM"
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
add_dependencies(plinkstone plinkstone_web_fonts)

set_target_properties(plinkstone PROPERTIES
  SUFFIX ".html"
  LINK_DEPENDS "${web_dir}/shell.html;${web_dir}/persist.js;${web_dir}/library-funcs.json;${web_font_files}")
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
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-funcs.json")
