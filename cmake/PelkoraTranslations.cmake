# The translations of the windows' texts: each .ts file (Qt Linguist's format,
# kept in the repository) is compiled by lrelease into a .qm file, which is
# built into the target as the resource ":/i18n/<name>.qm".
find_program(PELKORA_LRELEASE NAMES lrelease lrelease-qt6
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin
             DOC "Qt's lrelease (Debian: qt6-l10n-tools)" REQUIRED)

function(pelkora_translations target)
  set(qm_files)
  foreach(ts IN LISTS ARGN)
    get_filename_component(name ${ts} NAME_WE)
    set(qm ${CMAKE_BINARY_DIR}/translations/${name}.qm)
    add_custom_command(OUTPUT ${qm}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/translations
                       COMMAND ${PELKORA_LRELEASE} -silent -nounfinished ${CMAKE_SOURCE_DIR}/${ts} -qm ${qm}
                       DEPENDS ${CMAKE_SOURCE_DIR}/${ts}
                       COMMENT "Compiling the translation ${ts}"
                       VERBATIM)
    set_source_files_properties(${qm} PROPERTIES GENERATED TRUE)
    list(APPEND qm_files ${qm})
  endforeach()
  qt_add_resources(${target} pelkora_translations PREFIX "/i18n" BASE ${CMAKE_BINARY_DIR}/translations
                   FILES ${qm_files})
endfunction()
