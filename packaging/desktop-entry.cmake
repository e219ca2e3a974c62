# Installs the desktop entry, run by `cmake --install` once the launcher is in
# place. Its Exec lines name the launcher as `tarvelo` only where every
# desktop session's PATH has the launcher's folder; anywhere else (~/.local,
# /opt, ...) they give its full path, as GLib leaves out an entry whose
# program it cannot find on the PATH.
#
# Set by the caller: ENTRY (the entry as kept in the source), LAUNCHER_DIR
# (where the launcher went, relative to CMAKE_INSTALL_PREFIX or absolute),
# DATADIR, and OUT (a scratch folder of the build).

# The folders of Debian's default PATH (login.defs, the display managers' and
# systemd's), and so of every session a desktop starts.
set(system_path /usr/local/bin /usr/bin /bin /usr/local/games /usr/games)

cmake_path(ABSOLUTE_PATH LAUNCHER_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE launcher_dir)
string(REGEX REPLACE "(.)/$" "\\1" launcher_dir "${launcher_dir}")
list(FIND system_path "${launcher_dir}" on_path)
if(on_path GREATER_EQUAL 0)
    set(exec tarvelo)
else()
    set(launcher "${launcher_dir}/tarvelo")
    if(launcher MATCHES "[\n\r\t]")
        message(FATAL_ERROR "A desktop entry cannot name the launcher ${launcher}: "
                            "its path holds a control character.")
    endif()
    # One argument of Exec: quoted where the path holds a character that the
    # desktop entry reserves, with ", `, $ and \ escaped inside the quotes;
    # then, as every value of the file, with each \ doubled. A literal % is
    # written %%.
    set(exec "${launcher}")
    if(exec MATCHES "[] \"'\\\\><~|&;$*?#()`[]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
        set(exec "\"${exec}\"")
    endif()
    string(REPLACE "\\" "\\\\" exec "${exec}")
    if(exec MATCHES "%")
        message(WARNING "The launcher's path ${launcher} holds a %, which the desktop entry "
                        "writes as %%; GLib does not read that back and leaves the entry out.")
        string(REPLACE "%" "%%" exec "${exec}")
    endif()
endif()

file(READ "${ENTRY}" text)
# The game's entry and its action "computer" ("Exec=tarvelo --computer").
string(REPLACE "\nExec=tarvelo" "\nExec=${exec}" text "${text}")
# Written to a folder of this install's own, as installs into other places
# may run at the same time from the same build.
cmake_path(GET ENTRY FILENAME name)
string(MD5 own "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(scratch "${OUT}/desktop-entry-${own}")
file(MAKE_DIRECTORY "${scratch}")
file(WRITE "${scratch}/${name}" "${text}")
cmake_path(ABSOLUTE_PATH DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE datadir)
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${scratch}/${name}")
file(REMOVE_RECURSE "${scratch}")
