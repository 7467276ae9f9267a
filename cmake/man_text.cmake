# The man pages rendered at build time as plain UTF-8 text, for a system
# without man: no bold or underlining, no hyphenation, installed in man/;
# the schemas named where the zip has them (cmake/man_page_for_zip.cmake).
find_program(GROFF groff REQUIRED)
foreach(program IN LISTS man_pages)
  set(page "${PROJECT_SOURCE_DIR}/man/${program}.1")
  set(zip_page "${PROJECT_BINARY_DIR}/man/${program}.1")
  set(text "${PROJECT_BINARY_DIR}/man/${program}.txt")
  add_custom_command(OUTPUT "${text}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND "${CMAKE_COMMAND}" -DPAGE=${page} -DOUTPUT=${zip_page}
            -P "${PROJECT_SOURCE_DIR}/cmake/man_page_for_zip.cmake"
    COMMAND "${GROFF}" -man -Tutf8 -P-cbu -rHY=0 "${zip_page}" > "${text}"
    DEPENDS "${page}" "${PROJECT_SOURCE_DIR}/cmake/man_page_for_zip.cmake"
    COMMENT "Rendering man/${program}.1 as text"
    VERBATIM)
  list(APPEND texts "${text}")
endforeach()
add_custom_target(man_text ALL DEPENDS ${texts})
install(FILES ${texts} DESTINATION man)
