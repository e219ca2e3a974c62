# Installation: the binaries in libexec, the pictures and the catalogues in
# share/tarvelo, and the launcher as bin/tarvelo; the Debian package keeps it
# in games/, where Debian keeps games.
include(GNUInstallDirs)
install(TARGETS tarvelo tarvelo_notice RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarvelo)
install(FILES ${TARVELO_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvelo/translations)
list(TRANSFORM TARVELO_PICTURES PREPEND ${TARVELO_ASSETS_DIR}/ OUTPUT_VARIABLE picture_files)
install(FILES ${picture_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvelo)
foreach(launcher_dir IN ITEMS ${CMAKE_INSTALL_BINDIR} games)
    cmake_path(ABSOLUTE_PATH launcher_dir BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
               OUTPUT_VARIABLE full_launcher_dir)
    file(RELATIVE_PATH LAUNCHER_GAME ${full_launcher_dir}
         ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tarvelo/tarvelo)
    file(RELATIVE_PATH LAUNCHER_NOTICE ${full_launcher_dir}
         ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tarvelo/tarvelo-notice)
    file(RELATIVE_PATH LAUNCHER_PICTURES ${full_launcher_dir}
         ${CMAKE_INSTALL_FULL_DATADIR}/tarvelo)
    string(MAKE_C_IDENTIFIER ${launcher_dir} suffix)
    tarvelo_add_launcher(tarvelo_launcher_${suffix} ${CMAKE_BINARY_DIR}/install/${launcher_dir}
                         tarvelo)
endforeach()
install(CODE "
    if(TARVELO_DEBIAN_LAYOUT)
        set(launcher_dir games)
    else()
        set(launcher_dir ${CMAKE_INSTALL_BINDIR})
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${launcher_dir}\" TYPE EXECUTABLE
         FILES \"${CMAKE_BINARY_DIR}/install/\${launcher_dir}/tarvelo\")
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${launcher_dir}/tarvelo\")
    endif()")
install(CODE "
    if(TARVELO_DEBIAN_LAYOUT)
        set(LAUNCHER_DIR games)
    else()
        set(LAUNCHER_DIR ${CMAKE_INSTALL_BINDIR})
    endif()
    set(ENTRY \"${PROJECT_SOURCE_DIR}/packaging/org.tarvelo.Tarvelo.desktop\")
    set(DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(OUT \"${CMAKE_BINARY_DIR}/install\")
    include(\"${PROJECT_SOURCE_DIR}/packaging/desktop-entry.cmake\")")
install(FILES packaging/org.tarvelo.Tarvelo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The type of the match files, which the desktop entry opens.
install(FILES packaging/org.tarvelo.Tarvelo.mime.xml RENAME org.tarvelo.Tarvelo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# Installed where it is used, the desktop reads the type and the entry's
# types from caches of their folders: they are brought up to date, as a
# package's triggers do on its own install. A staged install (DESTDIR, and
# so the package) leaves them alone.
find_program(TARVELO_UPDATE_MIME update-mime-database)
find_program(TARVELO_UPDATE_DESKTOP update-desktop-database)
install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
        set(datadir \"${CMAKE_INSTALL_DATADIR}\")
        cmake_path(ABSOLUTE_PATH datadir BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\")
        foreach(update IN ITEMS \"${TARVELO_UPDATE_MIME}|mime\"
                                \"${TARVELO_UPDATE_DESKTOP}|applications\")
            string(REPLACE \"|\" \";\" update \"\${update}\")
            list(GET update 0 program)
            list(GET update 1 folder)
            if(EXISTS \"\${program}\")
                message(STATUS \"Updating: \${datadir}/\${folder}\")
                execute_process(COMMAND \"\${program}\" \"\${datadir}/\${folder}\"
                                RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                    message(WARNING \"\${program} \${datadir}/\${folder} failed: \${status}\")
                endif()
            endif()
        endforeach()
    endif()")
foreach(size 16 32 48 64 128 256)
    if(size EQUAL 64)
        set(icon ${TARVELO_ASSETS_DIR}/ikona.png)
    else()
        set(icon ${TARVELO_ASSETS_DIR}/ikona-${size}.png)
    endif()
    install(FILES ${icon} RENAME org.tarvelo.Tarvelo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
