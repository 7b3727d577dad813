# The steps that make Quillmere.app whole, run with `cmake -P` so that each step is one plain
# command that the build, the install and the tests call alike:
#
#   cmake -DSTEP=copy-framework -DFRAMEWORK=<App.framework> -DBUNDLE=<Quillmere.app> -P macos-bundle.cmake
#   cmake -DSTEP=deploy -DBUNDLE=<Quillmere.app> -DMACDEPLOYQT=<macdeployqt> -DQML_DIR=<folder> -P …
#   cmake -DSTEP=sign -DBUNDLE=<Quillmere.app> -DIDENTITY=<identity or -> -DENTITLEMENTS=<file>
#         [-DCODESIGN=<codesign>] -P …
#
# Nothing here depends on macOS itself: the tools are given by path, so a check on any system can
# run every step over a bundle laid out as the build lays it out.
cmake_minimum_required(VERSION 3.24)

function(require)
    foreach(name ${ARGN})
        if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
            message(FATAL_ERROR "macos-bundle: ${name} is not set for the step ${STEP}")
        endif()
    endforeach()
endfunction()

# Every framework in the bundle keeps the layout that codesign requires: Versions/A holds the
# binary and its resources once, and everything at the top beside Versions (Versions/Current
# included) is a symbolic link into it (Apple's "Bundle Programming Guide", Anatomy of Framework Bundles). A copy that follows the
# links makes two binaries, which codesign refuses ("bundle format is ambiguous").
function(check_framework framework)
    get_filename_component(name ${framework} NAME_WE)
    if(NOT IS_SYMLINK ${framework}/Versions/Current OR NOT IS_SYMLINK ${framework}/${name})
        message(FATAL_ERROR "macos-bundle: ${framework} lacks the links Versions/Current and ${name}")
    endif()
    file(GLOB top LIST_DIRECTORIES true ${framework}/*)
    foreach(entry ${top})
        get_filename_component(entry_name ${entry} NAME)
        if(NOT entry_name STREQUAL "Versions" AND NOT IS_SYMLINK ${entry})
            message(FATAL_ERROR "macos-bundle: ${entry} is a copy, not a symbolic link")
        endif()
    endforeach()
    if(NOT EXISTS ${framework}/Versions/Current/${name} OR IS_SYMLINK ${framework}/Versions/Current/${name})
        message(FATAL_ERROR "macos-bundle: ${framework} has no binary in Versions/Current")
    endif()
endfunction()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " shown "${ARGN}")
        message(FATAL_ERROR "macos-bundle: `${shown}` failed (${result})")
    endif()
endfunction()

if(STEP STREQUAL "copy-framework")
    # The App library goes into Contents/Frameworks at build time, so that the built bundle runs as
    # it is. file(COPY) copies symbolic links as links, where `cmake -E copy_directory` follows them.
    require(FRAMEWORK BUNDLE)
    get_filename_component(name ${FRAMEWORK} NAME)
    set(frameworks ${BUNDLE}/Contents/Frameworks)
    file(REMOVE_RECURSE ${frameworks}/${name})
    file(MAKE_DIRECTORY ${frameworks})
    file(COPY ${FRAMEWORK} DESTINATION ${frameworks})
    check_framework(${frameworks}/${name})

elseif(STEP STREQUAL "deploy")
    # Qt's own deployment tool copies what the program and App.framework link (the Qt frameworks,
    # QCoro), the platform and style plugins, and the QML modules that the App's QML imports into
    # the bundle, and writes Contents/Resources/qt.conf. The App's QML lies in ui/qml, not beside the
    # program, so the tool is told where to scan: without -qmldir it finds no imports and the
    # bundle would hold no QtQuick, Controls or Material ("Deploying Qt applications on macOS",
    # macdeployqt's -qmldir). The App's own module is compiled into the framework: the scan finds
    # no folder for it and leaves it out, as it should.
    require(BUNDLE MACDEPLOYQT QML_DIR)
    run(${MACDEPLOYQT} ${BUNDLE} -qmldir=${QML_DIR} -always-overwrite -verbose=1)
    foreach(needed
            Contents/Resources/qt.conf
            Contents/Resources/qml/QtQuick/Controls/Material/qmldir
            Contents/Resources/qml/QtQuick/Layouts/qmldir
            Contents/PlugIns/platforms/libqcocoa.dylib
            Contents/Frameworks/QtQuick.framework)
        if(NOT EXISTS ${BUNDLE}/${needed})
            message(FATAL_ERROR "macos-bundle: the deployed bundle has no ${needed}")
        endif()
    endforeach()

elseif(STEP STREQUAL "sign")
    # Signing from the inside out, as Apple's "Creating distribution-signed code for macOS" asks:
    # every nested library and framework first, each on its own and without entitlements, then the
    # bundle with its entitlements. Not --deep, which Apple's TN2206 keeps for emergency repairs and
    # which would put the sandbox entitlement on every nested binary. A real identity signs with
    # the hardened runtime and a secure timestamp, both of which notarization requires; an ad hoc
    # signature ("-") takes neither: it has no timestamp authority, and with the hardened runtime
    # library validation would refuse the bundle's own frameworks.
    #
    # The hardened runtime comes without com.apple.security.cs.allow-jit. The QML engine asks for
    # one page of writable, executable memory when it starts (OSAllocator::canAllocateExecutableMemory
    # in Qt's copy of the JavaScript assembler); the hardened runtime refuses it, and the engine
    # then runs JavaScript in its bytecode interpreter instead of compiling it. The App's bindings
    # and functions are compiled ahead of time by qmlcachegen, so the program loses little, and the
    # sandbox stays its one entitlement.
    require(BUNDLE IDENTITY ENTITLEMENTS)
    if(NOT DEFINED CODESIGN OR CODESIGN STREQUAL "")
        set(CODESIGN codesign)
    endif()
    set(common --force --sign ${IDENTITY})
    if(NOT IDENTITY STREQUAL "-")
        list(APPEND common --timestamp --options runtime)
    endif()

    set(contents ${BUNDLE}/Contents)
    file(GLOB frameworks LIST_DIRECTORIES true ${contents}/Frameworks/*.framework)
    foreach(framework ${frameworks})
        check_framework(${framework})
    endforeach()
    # Loose libraries: Qt's plugins in PlugIns and QML plugins under Resources/qml (links to them
    # are not code of their own), and any library beside the frameworks.
    file(GLOB_RECURSE libraries ${contents}/PlugIns/*.dylib ${contents}/Resources/qml/*.dylib
        ${contents}/Frameworks/*.dylib)
    set(nested "")
    foreach(library ${libraries})
        if(NOT IS_SYMLINK ${library})
            string(FIND "${library}" ".framework/" inside_framework)
            if(inside_framework EQUAL -1)
                list(APPEND nested ${library})
            endif()
        endif()
    endforeach()
    list(SORT nested)
    list(APPEND nested ${frameworks})
    foreach(code ${nested})
        run(${CODESIGN} ${common} ${code})
    endforeach()
    run(${CODESIGN} ${common} --entitlements ${ENTITLEMENTS} ${BUNDLE})
    run(${CODESIGN} --verify --strict --verbose=2 ${BUNDLE})

else()
    message(FATAL_ERROR "macos-bundle: STEP must be copy-framework, deploy or sign, not '${STEP}'")
endif()
