# Installing PawnForge: icons, desktop entry and AppStream metadata, the Debian package (CPack)
# and the relocatable archive. `make package` at the root builds both artifacts.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(PAWNFORGE_APP_ID "com.pawnforge.desktop")
set(PAWNFORGE_LONG_DESCRIPTION "PawnForge — Offline-first Chess Studio &amp; AI Lab")
string(TIMESTAMP PAWNFORGE_RELEASE_DATE "%Y-%m-%d" UTC)
set(PACKAGING_DIR "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(ICON_SVG "${PAWNFORGE_DATA_DIR}/icons/pawnforge.svg")
set(SHIPPED_DIR "${CMAKE_CURRENT_BINARY_DIR}/shipped")

# --- Icons: PNG sizes rendered from the one SVG --------------------------------------------------
set(ICON_SIZES 16 24 32 48 64 128 256 512)
set(WINDOW_ICON_SIZES 32 48 128 256)
set(ICON_PNGS "")
foreach(size IN LISTS ICON_SIZES)
  set(png "${SHIPPED_DIR}/icons/${size}.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${SHIPPED_DIR}/icons"
    COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${ICON_SVG}"
    DEPENDS "${ICON_SVG}"
    VERBATIM)
  list(APPEND ICON_PNGS "${png}")
endforeach()
add_custom_target(pawnforge_icons DEPENDS ${ICON_PNGS})

set(WINDOW_ICON_CPP "${CMAKE_CURRENT_BINARY_DIR}/window_icon_data.cpp")
add_custom_command(
  OUTPUT "${WINDOW_ICON_CPP}"
  COMMAND "${CMAKE_COMMAND}" -DOUT=${WINDOW_ICON_CPP} "-DSIZES=${WINDOW_ICON_SIZES}"
          -DDIR=${SHIPPED_DIR}/icons -P "${PACKAGING_DIR}/embed_icons.cmake"
  DEPENDS ${ICON_PNGS} "${PACKAGING_DIR}/embed_icons.cmake"
  COMMENT "Embedding the window icons"
  VERBATIM)
target_sources(pawnforge PRIVATE "${WINDOW_ICON_CPP}")

# --- Desktop entry and AppStream metadata, as shipped -------------------------------------------
configure_file("${PACKAGING_DIR}/${PAWNFORGE_APP_ID}.desktop" "${SHIPPED_DIR}/${PAWNFORGE_APP_ID}.desktop"
               COPYONLY)
configure_file("${PACKAGING_DIR}/${PAWNFORGE_APP_ID}.metainfo.xml.in"
               "${SHIPPED_DIR}/${PAWNFORGE_APP_ID}.metainfo.xml" @ONLY)

# --- Debian package layout: /usr/lib/pawnforge holds the program and its engine link ------------
file(CREATE_LINK "/usr/games/stockfish" "${SHIPPED_DIR}/stockfish" SYMBOLIC)
file(CREATE_LINK "../lib/pawnforge/pawnforge" "${SHIPPED_DIR}/pawnforge" SYMBOLIC)
install(TARGETS pawnforge RUNTIME DESTINATION lib/pawnforge COMPONENT desktop)
install(FILES "${SHIPPED_DIR}/stockfish" DESTINATION lib/pawnforge COMPONENT desktop)
install(FILES "${SHIPPED_DIR}/pawnforge" DESTINATION bin COMPONENT desktop)
install(FILES "${SHIPPED_DIR}/${PAWNFORGE_APP_ID}.desktop" DESTINATION share/applications
        COMPONENT desktop)
install(FILES "${SHIPPED_DIR}/${PAWNFORGE_APP_ID}.metainfo.xml" DESTINATION share/metainfo
        COMPONENT desktop)
install(FILES "${ICON_SVG}" DESTINATION share/icons/hicolor/scalable/apps
        RENAME "${PAWNFORGE_APP_ID}.svg" COMPONENT desktop)
foreach(size IN LISTS ICON_SIZES)
  install(FILES "${SHIPPED_DIR}/icons/${size}.png"
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME "${PAWNFORGE_APP_ID}.png" COMPONENT desktop)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pawnforge)
set(CPACK_PACKAGE_VENDOR "PawnForge")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Offline-first Chess Studio & AI Lab")
set(CPACK_PACKAGE_DESCRIPTION
    "PawnForge — Offline-first Chess Studio & AI Lab. A chess studio with a French interface: bots with an Elo and a playstyle, Stockfish analysis and game review, an AI coach.")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL desktop)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "PawnForge developers <dev@pawnforge.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pawnforge.app/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "stockfish")
include(CPack)

# --- Relocatable archive ------------------------------------------------------------------------
add_custom_target(release_archive
  COMMAND "${PACKAGING_DIR}/make-archive" "$<TARGET_FILE:pawnforge>" "${PROJECT_VERSION}"
          "${CMAKE_BINARY_DIR}/packages"
  DEPENDS pawnforge
  COMMENT "Building pawnforge-${PROJECT_VERSION}-linux-x86_64.tar.gz"
  VERBATIM)

# --- What is shipped passes the desktop's own validators ----------------------------------------
add_test(NAME host_shipped_metadata
  COMMAND "${PACKAGING_DIR}/check-shipped" "${SHIPPED_DIR}/${PAWNFORGE_APP_ID}.desktop"
          "${SHIPPED_DIR}/${PAWNFORGE_APP_ID}.metainfo.xml")

add_test(NAME host_release_archive
  COMMAND "${PACKAGING_DIR}/check-archive" "$<TARGET_FILE:pawnforge>" "${PROJECT_VERSION}")
set_tests_properties(host_release_archive PROPERTIES TIMEOUT 120)
