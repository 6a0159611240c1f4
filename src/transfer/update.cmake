# The download options, the local versions, the version check with the program update and its
# signature, and the update steps. Included from this folder's CMakeLists.txt.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

# The signature check alone, for the tools that sign updates.
add_library(tb_update_signature STATIC
    ${CMAKE_CURRENT_LIST_DIR}/updatesignature.cpp ${CMAKE_CURRENT_LIST_DIR}/updatesignature.h
)
target_link_libraries(tb_update_signature PUBLIC tornbelle_options Qt6::Core PRIVATE PkgConfig::SODIUM)

# The update phase of a transfer: its rules and steps, over the conversation it is given.
add_library(tb_transfer_update STATIC
    ${CMAKE_CURRENT_LIST_DIR}/versions.cpp ${CMAKE_CURRENT_LIST_DIR}/versions.h
    ${CMAKE_CURRENT_LIST_DIR}/downloadoptions.cpp ${CMAKE_CURRENT_LIST_DIR}/downloadoptions.h
    ${CMAKE_CURRENT_LIST_DIR}/setupenv.cpp ${CMAKE_CURRENT_LIST_DIR}/setupenv.h
    ${CMAKE_CURRENT_LIST_DIR}/qdappel.cpp ${CMAKE_CURRENT_LIST_DIR}/qdappel.h
    ${CMAKE_CURRENT_LIST_DIR}/download.cpp ${CMAKE_CURRENT_LIST_DIR}/download.h
)
# tb_startup for ShellWait's error numbers; it links widgets until the restructure lands, this
# library uses none.
target_link_libraries(tb_transfer_update PUBLIC tb_update_signature tb_startup tb_dbase tb_platform tb_resources
    Qt6::Core)

# The download options as widgets, for the download tab.
add_library(tb_transfer_update_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ui/downloadoptionsview.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/downloadoptionsview.h
)
target_link_libraries(tb_transfer_update_ui PUBLIC tb_transfer_update Qt6::Widgets)
