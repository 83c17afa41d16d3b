# velnor_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared utility library of the system; its directory's headers are installed under
# include/velnor/<path relative to the source root>.
function(velnor_add_library target)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} SHARED ${L_SOURCES})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${VELNOR_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC velnor-interfaces ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  # Hidden by default: what a library offers is marked with its export macro, so that
  # plug-ins (built hidden as well) link against it.
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${VELNOR_INSTALL_INCLUDEDIR}/${rel}
          FILES_MATCHING PATTERN "*.h" PATTERN "tests" EXCLUDE)
endfunction()

# velnor_add_plugin(<name> SOURCES ... [LIBS ...])
# Builds the plug-in module libvelnor_<name>.so into the build's plugins/bin. Only the
# plug-in exports stay visible.
function(velnor_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  set(target velnor_${name})
  add_library(${target} MODULE ${P_SOURCES})
  target_link_libraries(${target} PRIVATE velnor-interfaces ${P_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${VELNOR_PLUGIN_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "${VELNOR_PLUGIN_INSTALL_RPATH}")
  install(TARGETS ${target} LIBRARY DESTINATION ${VELNOR_INSTALL_PLUGINDIR})
endfunction()
