# Included by resources/CMakeLists.txt (the staged outputs must be made in
# the same directory as the target that depends on them).
#   ustawienia/pliki_kat.sqset <- ustawienia/pliki_kat.sql (the file catalogue)
#   Rudorareda.html            <- Rudorareda.html (the user's guide)
#   aktualizacja.pub           <- aktualizacja.pub (the publisher's public key)
set(WEL_CATALOGUE_SQL ${CMAKE_CURRENT_SOURCE_DIR}/ustawienia/pliki_kat.sql)
set(WEL_CATALOGUE_FILE ${WEL_STAGE_DIR}/ustawienia/pliki_kat.sqset)
add_custom_command(OUTPUT ${WEL_CATALOGUE_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEL_STAGE_DIR}/ustawienia
  COMMAND sqlgen ${WEL_CATALOGUE_FILE} ${WEL_CATALOGUE_SQL}
  DEPENDS sqlgen ${WEL_CATALOGUE_SQL}
  COMMENT "Generating ${WEL_CATALOGUE_FILE}")
set_property(GLOBAL APPEND PROPERTY WEL_STAGED_FILES ${WEL_CATALOGUE_FILE})

set(WEL_HELP_FILE ${WEL_STAGE_DIR}/Rudorareda.html)
add_custom_command(OUTPUT ${WEL_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/Rudorareda.html ${WEL_HELP_FILE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Rudorareda.html
  COMMENT "Staging ${WEL_HELP_FILE}")
set_property(GLOBAL APPEND PROPERTY WEL_STAGED_FILES ${WEL_HELP_FILE})

# The publisher's public key: a downloaded installer runs only with a valid
# signature made with its private key, which is not part of the sources.
set(WEL_UPDATE_KEY_FILE ${WEL_STAGE_DIR}/aktualizacja.pub)
add_custom_command(OUTPUT ${WEL_UPDATE_KEY_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/aktualizacja.pub ${WEL_UPDATE_KEY_FILE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/aktualizacja.pub
  COMMENT "Staging ${WEL_UPDATE_KEY_FILE}")
set_property(GLOBAL APPEND PROPERTY WEL_STAGED_FILES ${WEL_UPDATE_KEY_FILE})
