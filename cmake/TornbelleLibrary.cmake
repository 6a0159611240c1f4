# tornbelle_add_library(NAME <target> PREFIX <include prefix> SOURCES ... [LINKS ...])
#
# One static library (an interface library when SOURCES lists headers only) whose headers are
# reachable only as "<prefix>/<header>" and only from targets that link it: each listed header gets
# a link in an include tree of the library's own in the build folder, and that tree is the one
# include directory the library hands on. An include of a library the target does not link fails
# to build.
function(tornbelle_add_library)
    cmake_parse_arguments(ARG "" "NAME;PREFIX" "SOURCES;LINKS" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_PREFIX)
        message(FATAL_ERROR "tornbelle_add_library needs NAME and PREFIX")
    endif()
    set(root ${PROJECT_BINARY_DIR}/include/${ARG_NAME})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${ARG_PREFIX})

    set(compiled FALSE)
    foreach(source IN LISTS ARG_SOURCES)
        if(source MATCHES "\\.h$")
            get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            get_filename_component(name ${source} NAME)
            file(CREATE_LINK ${absolute} ${root}/${ARG_PREFIX}/${name} SYMBOLIC)
        else()
            set(compiled TRUE)
        endif()
    endforeach()

    if(compiled)
        add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
        target_include_directories(${ARG_NAME} PUBLIC ${root})
        target_link_libraries(${ARG_NAME} PUBLIC tornbelle_options ${ARG_LINKS})
    else()
        add_library(${ARG_NAME} INTERFACE ${ARG_SOURCES})
        target_include_directories(${ARG_NAME} INTERFACE ${root})
        target_link_libraries(${ARG_NAME} INTERFACE tornbelle_options ${ARG_LINKS})
    endif()
endfunction()
