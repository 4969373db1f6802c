# Fails the configure step when one of the project's libraries or programs does not link
# vexalon_warnings, so a new target cannot quietly build without warnings as errors. Folders
# outside the source tree, or inside the build folder (libraries built from other sources),
# keep their own flags and are not checked.
function(vexalon_check_warnings dir)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE in_source)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE in_build)
    if(in_source AND NOT in_build)
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
                get_target_property(libs ${target} LINK_LIBRARIES)
                if(NOT "vexalon_warnings" IN_LIST libs)
                    message(FATAL_ERROR "${target} (in ${dir}) does not link vexalon_warnings")
                endif()
            endif()
        endforeach()
    endif()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        vexalon_check_warnings(${subdir})
    endforeach()
endfunction()
